/*
 * Paints two sea pictures, a surface view with optional beach and an underwater reef, by layering
 * from back to front. Later Shade and Fill calls cover earlier ones, so the order of the blocks is
 * the depth order. y grows downwards, which is why heights are subtracted. Random draws come from
 * one Rng that is also passed by reference to the prop helpers, so a change in how many values one
 * object takes alters the objects after it. Curves such as the shoreline and the dune line are
 * computed once and reused to place objects on them.
 */
#include "paint.h"
#include "props.h"
#include "scenery.h"

namespace picgen {
namespace {

// Builds a trunk from two straight segments and fans fronds out from its top. lean is the sideways
// shift as a fraction of height, positive to the right. The helper takes its values from the
// caller's rng, so it advances the caller's sequence.
void DrawPalm(Canvas& canvas, glm::vec2 foot, float height, float lean, Rng& rng) {
  const uint32_t s = rng.Seed();
  const glm::vec2 top = foot + glm::vec2(lean * height, -height);
  // Pushing the midpoint against the lean makes the trunk bow. For foot (0.1, 1.0), height 0.4 and
  // lean 0.25 the top is (0.2, 0.6) and the midpoint moves from x = 0.15 to 0.135.
  const glm::vec2 mid = glm::mix(foot, top, 0.5f) + glm::vec2(-lean * height * 0.15f, 0.0f);
  const Color bark(0.45f, 0.32f, 0.2f);
  for (int k = 0; k < 2; ++k) {
    const glm::vec2 a = k == 0 ? foot : mid, b = k == 0 ? mid : top;
    // The box takes b.y as its upper edge and a.y as its lower one, which holds because both
    // segments run upwards from a to b.
    canvas.Fill(
        {std::min(a.x, b.x) - 0.02f, b.y - 0.01f, std::max(a.x, b.x) + 0.02f, a.y + 0.01f},
        [&](glm::vec2 p) { return SdSegment(p, a, b, height * (0.025f - 0.008f * float(k))); },
        [&](glm::vec2 p) {
          const float rings = std::sin(p.y / height * 90.0f);
          return bark * (0.8f + 0.2f * rings + 0.1f * Noise(p * 300.0f, s));
        });
  }
  const int fronds = 7 + rng.Int(3);
  // Fronds spread evenly over 1.6 pi centred on straight up, plus a little jitter, so the outer
  // ones point below the horizontal. There are at least seven, so dividing by fronds - 1 is fine.
  for (int i = 0; i < fronds; ++i) {
    const float a =
        -kPi * 0.5f + (float(i) / float(fronds - 1) - 0.5f) * kPi * 1.6f + rng.Uniform(-0.2f, 0.2f);
    const float len = height * rng.Uniform(0.4f, 0.55f);
    const glm::vec2 dir(std::cos(a), std::sin(a));
    // The tip sinks by 0.35 len while the control point below is lifted by 0.1 len; together they
    // give the droop.
    const glm::vec2 tip = top + dir * len + glm::vec2(0.0f, len * 0.35f);
    const glm::vec2 ctrl = top + dir * len * 0.5f - glm::vec2(0.0f, len * 0.1f);
    const Color leaf = Color(0.15f, 0.45f, 0.15f) * rng.Uniform(0.8f, 1.2f);
    canvas.Fill(
        Around(top, len * 1.2f),
        [&](glm::vec2 p) {
          // Two segments approximate the drooping curve; leaflets are a sawtooth.
          const float d = std::min(SdSegment(p, top, ctrl, 0.0f), SdSegment(p, ctrl, tip, 0.0f));
          // Roughly 0 at the crown and 1 near the tip. It narrows the leaf outwards and also
          // drives the sawtooth, so the leaflets are spaced along the frond.
          const float along = glm::length(p - top) / len;
          const float saw = std::abs(std::fmod(along * 14.0f, 1.0f) - 0.5f);
          return d - len * (0.09f * (1.0f - along) + 0.02f) * (0.6f + saw);
        },
        [&](glm::vec2 p) { return leaf * (0.8f + 0.4f * Noise(p * 200.0f, s + 3u)); });
  }
}

}  // namespace

void PaintOcean(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  const SkyLook sky = PickSky(rng);
  const float horizon = rng.Uniform(0.38f, 0.5f);
  // The lower limit of the horizon is 0.38, so the range for the sun's height stays valid and the
  // sun keeps at least 0.12 above the sea.
  const glm::vec2 sun(rng.Uniform(0.15f, 0.85f), rng.Uniform(0.08f, horizon - 0.12f));
  PaintSky(canvas, sky, sun, horizon, rng.Uniform(0.05f, 0.25f), rng.Seed());

  // Distant islands on the horizon.
  const std::vector<float> isles = RidgeLine(canvas, horizon + 0.004f, rng.Uniform(0.03f, 0.08f),
                                             rng.Uniform(3.0f, 6.0f), false, rng.Seed());
  const float isleCut = rng.Uniform(-0.1f, 0.2f);
  const uint32_t is = rng.Seed();
  canvas.Shade(
      [&](glm::vec2 uv, Color& out) {
        const float edge = LineAt(isles, canvas, uv.x);
        const float land = Fbm1(uv.x * 4.0f, is, 3);
        // Leaving out untouched keeps the sky that was painted before, which separates the islands
        // from each other.
        if (land < isleCut) return;
        // Turns the distance below the ridge into pixel coverage: 0.5 on the line and 1 half a
        // pixel below it, which smooths the edge.
        const float cover = std::clamp((uv.y - edge) * float(canvas.size()) + 0.5f, 0.0f, 1.0f);
        const Color green = Color(0.2f, 0.4f, 0.25f) * (0.8f + 0.4f * Fbm(uv * 120.0f, is + 1u, 3));
        // Mixing in 45 percent of the horizon colour adds haze. The Smooth factor starts at 0
        // where land equals isleCut, so island ends fade out instead of stopping at a vertical
        // wall.
        out = Mix(out, Mix(green, sky.horizon, 0.45f),
                  cover * Smooth(isleCut, isleCut + 0.03f, land));
      },
      horizon - 0.1f, horizon + 0.005f);

  // The sea: waves shrink towards the horizon; crests catch foam, troughs the sky.
  const Color deep =
      Hsv(rng.Uniform(0.52f, 0.6f), rng.Uniform(0.6f, 0.9f), rng.Uniform(0.3f, 0.5f));
  const Color shallow =
      Hsv(rng.Uniform(0.45f, 0.52f), rng.Uniform(0.5f, 0.8f), rng.Uniform(0.6f, 0.8f));
  const uint32_t ws = rng.Seed();
  // 2.0 stands for no beach. It lies below the picture, so the beach < 1 tests fail and the boats
  // clamp it to 1.
  const float beach = rng.Chance(0.65f) ? rng.Uniform(0.78f, 0.88f) : 2.0f;
  const uint32_t bs = rng.Seed();
  // Shared by the sand pass and the shells, so both follow the same wobbling waterline.
  auto shoreline = [&](float u) { return beach + 0.03f * Fbm1(u * 3.0f, bs, 4); };
  canvas.Shade(
      [&](glm::vec2 uv, Color& out) {
        // The floor keeps the divisions by z finite at the horizon itself.
        const float z = std::max(uv.y - horizon, 0.0015f);
        // Dividing by the depth below the horizon gives the perspective. At z = 0.5, q.y is 0.24
        // and at z = 0.05 it is 2.4, so waves crowd together with distance.
        const glm::vec2 q(uv.x * 0.35f / z, 0.12f / z);
        // Near the viewer the perspective waves get large, so screen-space chop adds detail.
        const float chop = Fbm(uv * glm::vec2(25.0f, 70.0f) / (0.3f + z), ws + 4u, 4) *
                           (0.4f + Smooth(0.05f, 0.4f, z));
        const float waves = 0.6f * std::sin(q.y * 6.0f + Fbm(q * 0.5f, ws, 3) * 4.0f) +
                            0.4f * Fbm(q * glm::vec2(1.0f, 2.5f), ws + 1u, 5) + 0.8f * chop;
        // Equals 1 at the horizon and about 0.1 at z = 0.25. It pulls distant water towards the
        // sky colour and also flattens the wave shading there.
        const float fresnel = std::exp(-z * 9.0f);
        Color c = Mix(shallow, deep, Smooth(-0.6f, 0.6f, waves));
        c = Mix(c, sky.horizon, fresnel * 0.6f);
        c *= 0.88f + 0.3f * waves * (1.0f - 0.7f * fresnel);
        const float foam = Smooth(0.6f, 0.85f, waves + 0.25f * Noise(q * 4.0f, ws + 2u));
        c = Mix(c, Color(0.95f, 0.97f, 1.0f), foam * 0.8f);
        // The glitter path sits under the sun and widens towards the viewer, from a falloff of
        // 0.02 at the horizon to 0.12 at z = 0.5. The noise breaks it into sparkles.
        const float glitter =
            std::exp(-std::abs(uv.x - sun.x) / (0.02f + z * 0.2f)) *
            Smooth(0.3f, 0.9f, Noise(glm::vec2(uv.x * 200.0f, uv.y * 500.0f), ws + 3u));
        c += sky.sun * glitter;
        out = c;
      },
      horizon, 1.0f);
  if (beach < 1.0f) {
    const Color sand =
        Hsv(rng.Uniform(0.09f, 0.13f), rng.Uniform(0.25f, 0.45f), rng.Uniform(0.8f, 0.95f));
    // The band begins 0.05 above the mean beach line, which leaves room for the 0.03 shoreline
    // wobble and the 0.02 margin used for surf.
    canvas.Shade(
        [&](glm::vec2 uv, Color& out) {
          const float edge = shoreline(uv.x);
          const float d = uv.y - edge;
          // Stopping slightly above the waterline rather than on it leaves space for the foam,
          // which reaches up to 0.008 to either side of the edge.
          if (d < -0.02f) return;
          const float surf = std::abs(d + 0.004f * std::sin(uv.x * 60.0f)) < 0.004f ? 1.0f : 0.0f;
          // Sand is fully wet at the waterline and dry 0.04 below it.
          const float wet = Smooth(0.04f, 0.0f, d);
          Color c = sand * (0.85f + 0.15f * Fbm(uv * glm::vec2(300.0f, 500.0f), bs + 2u, 3));
          c *= 0.9f +
               0.1f * std::sin((uv.x + 0.2f * Fbm(uv * 4.0f, bs + 3u, 3)) * 120.0f);  // ripples
          c = Mix(c, c * 0.7f, wet);
          const float cover = std::clamp(d * float(canvas.size()) + 0.5f, 0.0f, 1.0f);
          out = Mix(out, c, cover);
          out =
              Mix(out, Color(1.0f), surf * 0.8f * Smooth(-0.2f, 0.4f, Noise(uv * 80.0f, bs + 4u)));
        },
        beach - 0.05f, 1.0f);
    // Shells and starfish on the sand.
    for (int i = 0; i < 40; ++i) {
      const float x = rng.Uniform();
      // Places the item between 0.02 below the waterline and the bottom edge. With the shoreline
      // at 0.85 the offset runs from 0.02 to 0.15, so y runs from 0.87 to 1.
      const glm::vec2 c(x, shoreline(x) + rng.Uniform(0.02f, 1.0f - shoreline(x)));
      const float r = rng.Uniform(0.005f, 0.013f);
      if (rng.Chance(0.4f)) {
        // A five-petalled blossom serves as the starfish.
        DrawBlossom(canvas, c, r * 1.4f, 5, rng.Uniform(0.0f, kPi),
                    Hsv(rng.Uniform(0.0f, 0.08f), 0.7f, 0.9f), Color(0.95f, 0.6f, 0.4f), 0.9f);
      } else {
        const Color shell =
            Hsv(rng.Uniform(0.0f, 0.12f), rng.Uniform(0.1f, 0.4f), rng.Uniform(0.8f, 1.0f));
        canvas.Fill(
            Around(c, r * 1.3f),
            [&](glm::vec2 p) { return SdEllipse(p, c, glm::vec2(r, r * 0.8f)); },
            [&](glm::vec2 p) {
              // Angles are measured from a point r below the centre, just under the shell's lower
              // rim, so the ribs fan out from the bottom.
              const float a = std::atan2(p.y - c.y - r, p.x - c.x);
              return shell * (0.8f + 0.2f * std::sin(a * 24.0f));
            });
      }
    }
  }
  const int boats = 1 + rng.Int(4);
  for (int i = 0; i < boats; ++i) {
    // Keeps boats between 5 and 50 percent of the way from the horizon to the shore, or to the
    // bottom edge without a beach. With the horizon at 0.4 and no beach, y runs from 0.43 to 0.7.
    const float y = horizon + rng.Uniform(0.05f, 0.5f) * (std::min(beach, 1.0f) - horizon);
    // Size grows with the distance below the horizon to match the perspective of the sea.
    DrawSailboat(canvas, {rng.Uniform(0.08f, 0.92f), y}, 0.02f + 0.25f * (y - horizon),
                 Hsv(rng.Uniform(), 0.6f, 0.55f), Hsv(rng.Uniform(), rng.Uniform(0.0f, 0.6f), 1.0f),
                 rng);
  }
  // A lighthouse on a rock, or palms leaning over the beach.
  if (rng.Chance(0.5f)) {
    const float x = rng.Chance(0.5f) ? rng.Uniform(0.08f, 0.25f) : rng.Uniform(0.75f, 0.92f);
    const float base = horizon + rng.Uniform(0.06f, 0.12f);
    const glm::vec2 rock(x, base);
    const uint32_t rs = rng.Seed();
    canvas.Fill(
        Around(rock, 0.14f),
        [&](glm::vec2 p) {
          // Adding noise to the ellipse distance roughens its outline into rock.
          return SdEllipse(p, rock, glm::vec2(0.12f, 0.05f)) + 0.02f * Fbm(p * 30.0f, rs, 4);
        },
        [&](glm::vec2 p) {
          return Color(0.35f, 0.3f, 0.28f) * (0.7f + 0.5f * Ridged(p * 60.0f, rs + 1u, 4));
        });
    const float h = 0.2f;
    const float top = base - 0.03f - h;
    canvas.Fill(
        {x - 0.04f, top, x + 0.04f, base},
        [&](glm::vec2 p) {
          const float t = (p.y - top) / h;
          // Taking the maximum intersects the tapering sides with the top and bottom limits. The
          // half-width grows from 0.014 at the top to 0.026 at the foot, which ends 0.03 above
          // base, inside the rock.
          return std::max(std::abs(p.x - x) - (0.014f + 0.012f * t),
                          std::max(top - p.y, p.y - base + 0.03f));
        },
        [&](glm::vec2 p) {
          // Six bands over the tower's height, starting with red at the top.
          const bool band = int(std::floor((p.y - top) / h * 6.0f)) % 2 == 0;
          const Color c = band ? Color(0.85f, 0.15f, 0.12f) : Color(0.95f);
          return c * (1.1f - 0.5f * std::abs(p.x - x) / 0.03f);
        });
    const glm::vec2 lamp(x, top - 0.012f);
    canvas.Fill(
        Around(lamp, 0.1f), [&](glm::vec2 p) { return SdCircle(p, lamp, 0.09f); },
        [&](glm::vec2 p) {
          // By the disc's edge at 0.09 the opacity has dropped to about 0.016, so the halo shows
          // no visible rim. The lamp is filled afterwards to stay crisp on top of it.
          return glm::vec4(1.0f, 0.95f, 0.6f, 0.6f * std::exp(-glm::length(p - lamp) * 40.0f));
        });
    canvas.Fill(
        Around(lamp, 0.02f),
        [&](glm::vec2 p) { return SdBox(p, lamp, glm::vec2(0.012f, 0.012f), 0.004f); },
        [&](glm::vec2) { return Color(1.0f, 0.95f, 0.6f); });
  }
  // Palms depend on the beach alone and not on the lighthouse draw, so a picture can hold both or
  // neither.
  if (beach < 1.0f) {
    const int palms = 1 + rng.Int(3);
    for (int i = 0; i < palms; ++i) {
      const float x = rng.Chance(0.5f) ? rng.Uniform(0.0f, 0.2f) : rng.Uniform(0.8f, 1.0f);
      // The sign makes palms on either side lean towards the middle. A foot below 1 puts the base
      // of the trunk off the canvas.
      DrawPalm(canvas, {x, rng.Uniform(0.95f, 1.02f)}, rng.Uniform(0.35f, 0.5f),
               (x < 0.5f ? 1.0f : -1.0f) * rng.Uniform(0.15f, 0.35f), rng);
    }
  }
  const int gulls = 3 + rng.Int(8);
  for (int i = 0; i < gulls; ++i) {
    DrawBird(canvas, {rng.Uniform(0.05f, 0.95f), rng.Uniform(0.05f, horizon - 0.05f)},
             rng.Uniform(0.015f, 0.04f), rng.Uniform(-0.1f, 0.25f), Color(0.97f));
  }
}

void PaintUnderwater(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  const Color top = Hsv(rng.Uniform(0.45f, 0.55f), rng.Uniform(0.4f, 0.7f), 0.9f);
  const Color bottom = Hsv(rng.Uniform(0.58f, 0.66f), 0.85f, rng.Uniform(0.25f, 0.4f));
  const uint32_t s = rng.Seed();
  const float sunX = rng.Uniform(0.2f, 0.8f);
  canvas.Shade([&](glm::vec2 uv, Color& out) {
    // The exponent below 1 darkens the water a little sooner than a linear blend: halfway down,
    // the mix is already about 0.57.
    Color c = Mix(top, bottom, std::pow(uv.y, 0.8f));
    // Shafts of light fanning from the surface, and caustic ripples near it.
    const float a = std::atan2(uv.x - sunX, uv.y + 0.3f);
    const float rays = Smooth(0.2f, 0.9f, Noise1(a * 18.0f, s)) * (1.0f - uv.y);
    c += Color(0.6f, 0.9f, 0.9f) * rays * 0.25f;
    // The larger vertical scale flattens the cells. Their borders, where f2 - f1 nears 0, become
    // the bright caustic lines, which fade out by 0.7 of the depth.
    const Cell cell = Worley(
        glm::vec2(uv.x * 14.0f, uv.y * 22.0f) + 0.4f * glm::vec2(Fbm(uv * 6.0f, s + 1u, 2), 0.0f),
        s + 2u);
    c += Color(0.7f, 1.0f, 1.0f) * Smooth(0.1f, 0.0f, cell.f2 - cell.f1) * 0.2f *
         Smooth(0.7f, 0.0f, uv.y);
    c *= 0.9f + 0.2f * Fbm(uv * 40.0f, s + 3u, 4);
    // Drifting specks of plankton catch the light.
    c += Color(0.5f, 0.7f, 0.7f) * 0.25f * Smooth(0.55f, 0.8f, Noise(uv * 260.0f, s + 7u));
    out = c;
  });
  // Distant reef silhouettes, then sand dunes with ripples.
  const std::vector<float> reef =
      RidgeLine(canvas, 0.78f, 0.18f, rng.Uniform(4.0f, 7.0f), true, rng.Seed());
  const std::vector<float> dune =
      RidgeLine(canvas, 0.95f, 0.12f, rng.Uniform(1.5f, 3.0f), false, rng.Seed());
  const Color sand = Hsv(rng.Uniform(0.08f, 0.14f), 0.35f, 0.85f);
  canvas.Shade(
      [&](glm::vec2 uv, Color& out) {
        // The reef is blended at 0.7 so water shows through it. The dune test comes second and
        // overwrites the pixel, which keeps the sand in front.
        if (uv.y > LineAt(reef, canvas, uv.x)) {
          const Color r = Mix(Color(0.3f, 0.3f, 0.45f), bottom, 0.5f);
          out = Mix(out, r * (0.75f + 0.5f * Ridged(uv * 40.0f, s + 4u, 4)), 0.7f);
        }
        if (uv.y > LineAt(dune, canvas, uv.x)) {
          const float ripples = std::sin((uv.y + 0.03f * Fbm(uv * 8.0f, s + 5u, 3)) * 260.0f);
          Color c = sand * (0.8f + 0.1f * ripples + 0.15f * Fbm(uv * 200.0f, s + 6u, 3));
          // Higher sand counts as farther away and takes on more of the water colour.
          out = Mix(c, bottom, 0.35f * (1.0f - uv.y));
        }
      },
      0.5f, 1.0f);

  // Seaweed swaying from the floor.
  const int weeds = 14 + rng.Int(12);
  for (int i = 0; i < weeds; ++i) {
    const float x = rng.Uniform(), h = rng.Uniform(0.2f, 0.55f);
    // Rooted 0.02 below the dune line so that no gap shows under the plant.
    const float foot = LineAt(dune, canvas, x) + 0.02f;
    const float phase = rng.Uniform(0.0f, 6.0f), w = rng.Uniform(0.008f, 0.016f);
    const Color kelp = Hsv(rng.Uniform(0.22f, 0.35f), 0.7f, rng.Uniform(0.35f, 0.65f));
    // The box half-width of 0.08 holds the largest sway of 0.04 plus the widest stem of 0.016.
    canvas.Fill(
        {x - 0.08f, foot - h, x + 0.08f, foot},
        [&](glm::vec2 p) {
          const float t = (foot - p.y) / h;
          // Multiplying by t pins the root and lets the sway grow towards the tip. The colour
          // lambda repeats this centreline, so both must change together.
          const float cx = x + 0.04f * std::sin(t * 5.0f + phase) * t;
          // The stem narrows to 40 percent of w at the tip. The second term cuts it off at both
          // ends and is scaled by h to be a canvas distance.
          return std::max(std::abs(p.x - cx) - w * (1.0f - 0.6f * t), std::max(-t, t - 1.0f) * h);
        },
        [&](glm::vec2 p) {
          const float t = (foot - p.y) / h;
          const float cx = x + 0.04f * std::sin(t * 5.0f + phase) * t;
          return kelp * (0.8f + 0.5f * (p.x - cx) / w * 0.3f + 0.2f * std::sin(t * 60.0f));
        });
  }
  // Corals: branching fans and round brain corals.
  const int corals = 8 + rng.Int(8);
  for (int i = 0; i < corals; ++i) {
    const float x = rng.Uniform();
    const glm::vec2 foot(x, LineAt(dune, canvas, x) + rng.Uniform(0.0f, 0.06f));
    const Color coral =
        Hsv(rng.Uniform(-0.1f, 0.15f), rng.Uniform(0.5f, 0.85f), rng.Uniform(0.75f, 1.0f));
    const float size = rng.Uniform(0.06f, 0.14f);
    if (rng.Chance(0.5f)) {
      // The centre is raised by 0.35 size while the half-height is 0.4 size, so the coral's base
      // sinks slightly into the sand.
      const glm::vec2 c = foot - glm::vec2(0.0f, size * 0.35f);
      const uint32_t cs = rng.Seed();
      canvas.Fill(
          Around(c, size),
          [&](glm::vec2 p) { return SdEllipse(p, c, glm::vec2(size * 0.6f, size * 0.4f)); },
          [&](glm::vec2 p) {
            const float maze = Ridged((p - c) / size * 9.0f, cs, 2);
            return coral * (0.55f + 0.5f * maze) * (1.1f - 0.4f * (p.y - c.y + size * 0.4f) / size);
          });
    } else {
      struct Branch {
        glm::vec2 a, b;
        float w;
      };
      std::vector<Branch> branches;
      // Work stack for growing the fan; finished segments move to branches and are drawn once
      // growth has ended.
      std::vector<Branch> open = {{foot, foot - glm::vec2(0.0f, size * 0.4f), size * 0.06f}};
      while (!open.empty()) {
        // Copied rather than referenced, because the pop and the later pushes would invalidate a
        // reference into the vector.
        const Branch br = open.back();
        open.pop_back();
        branches.push_back(br);
        // Width shrinks by 0.72 per fork, from 0.06 to about 0.016 of size after four forks, which
        // ends growth. That gives 1 + 2 + 4 + 8 + 16 = 31 segments, so the limit of 60 matters
        // only if these constants change.
        if (br.w < size * 0.02f || branches.size() > 60) continue;
        const glm::vec2 dir = br.b - br.a;
        for (float turn : {-0.5f, 0.45f}) {
          const glm::vec2 nd =
              Rotate(dir, turn + rng.Uniform(-0.2f, 0.2f)) * rng.Uniform(0.6f, 0.8f);
          open.push_back({br.b, br.b + nd, br.w * 0.72f});
        }
      }
      for (const Branch& br : branches) {
        canvas.Fill(
            {std::min(br.a.x, br.b.x) - br.w, std::min(br.a.y, br.b.y) - br.w,
             std::max(br.a.x, br.b.x) + br.w, std::max(br.a.y, br.b.y) + br.w},
            [&](glm::vec2 p) { return SdSegment(p, br.a, br.b, br.w); },
            [&](glm::vec2 p) { return coral * (0.75f + 0.3f * (p.x - br.a.x) / br.w * 0.3f); });
      }
    }
  }
  // Fish of many kinds, with stripes or spots.
  const int fish = 14 + rng.Int(16);
  for (int i = 0; i < fish; ++i) {
    const glm::vec2 c(rng.Uniform(0.05f, 0.95f), rng.Uniform(0.08f, 0.8f));
    const float len = rng.Uniform(0.03f, 0.11f);
    const float dir = rng.Chance(0.5f) ? 1.0f : -1.0f;
    const float tall = rng.Uniform(0.3f, 0.6f);
    const Color body = Hsv(rng.Uniform(), rng.Uniform(0.6f, 1.0f), rng.Uniform(0.7f, 1.0f));
    const Color mark = rng.Chance(0.5f) ? Color(0.05f) : Color(1.0f);
    const int pattern = rng.Int(3);
    const float freq = rng.Uniform(4.0f, 9.0f);
    const uint32_t fs = rng.Seed();
    // Maps a canvas point into a frame where the fish has unit body length and faces +x, whichever
    // way it swims.
    auto local = [&](glm::vec2 p) { return glm::vec2((p.x - c.x) * dir, p.y - c.y) / len; };
    canvas.Fill(
        Around(c, len),
        [&](glm::vec2 p) {
          const glm::vec2 q = local(p);
          const float trunk = SdEllipse(q, glm::vec2(0.0f), glm::vec2(0.5f, 0.5f * tall));
          const float tail =
              SdTriangle(q, glm::vec2(-0.4f, 0.0f), glm::vec2(-0.75f, -0.3f * tall - 0.1f),
                         glm::vec2(-0.75f, 0.3f * tall + 0.1f));
          const float fin =
              SdTriangle(q, glm::vec2(-0.1f, -0.4f * tall), glm::vec2(0.15f, -0.45f * tall),
                         glm::vec2(-0.25f, -0.75f * tall));
          // The minimum joins the three parts into one outline, and multiplying by len turns fish
          // units back into canvas distance.
          return std::min(std::min(trunk, tail), fin) * len;
        },
        [&](glm::vec2 p) {
          const glm::vec2 q = local(p);
          float m = 0.0f;
          // Pattern 0 gives stripes and 1 gives spots; 2 matches neither test, so m stays 0 and
          // the fish is plain.
          if (pattern == 0) m = Smooth(0.55f, 0.7f, std::sin(q.x * freq * 3.0f) * 0.5f + 0.5f);
          if (pattern == 1) m = Smooth(0.3f, 0.25f, Worley(q * freq, fs).f1);
          Color col = Mix(body, mark, m * 0.8f);
          col *= 1.15f - 0.5f * (q.y / tall + 0.5f);  // darker belly shadow, light back
          const float eye = glm::length(q - glm::vec2(0.3f, -0.08f * tall));
          if (eye < 0.06f)
            col = Color(0.02f);
          else if (eye < 0.09f)
            col = Color(1.0f);
          return col;
        });
  }
  // Bubbles rising.
  const int bubbles = 60 + rng.Int(60);
  for (int i = 0; i < bubbles; ++i) {
    const glm::vec2 c(rng.Uniform(), rng.Uniform(0.0f, 0.9f));
    const float r = rng.Uniform(0.003f, 0.012f);
    canvas.Fill(
        Around(c, r * 1.2f), [&](glm::vec2 p) { return SdCircle(p, c, r); },
        [&](glm::vec2 p) {
          const float d = glm::length(p - c) / r;
          const float hl = glm::length(p - c + glm::vec2(r * 0.35f)) / r;
          // Faint in the middle at 0.15, denser towards the rim, with a small highlight up and to
          // the left.
          return glm::vec4(Color(0.9f, 1.0f, 1.0f),
                           0.15f + 0.6f * Smooth(0.7f, 1.0f, d) + Smooth(0.3f, 0.1f, hl));
        });
  }
}

}  // namespace picgen
