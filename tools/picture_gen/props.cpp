/*
 * Builds scenery props from Canvas::Fill calls, each given a bounding box, a distance function
 * that is negative inside the shape and a colour for each point. Y grows downwards, so going up
 * means subtracting from the base. Later fills cover earlier ones, which makes the order of calls
 * the depth order within a prop. Random choices come from the caller's Rng, so adding or moving a
 * draw also changes whatever is painted afterwards with the same Rng.
 */
#include "props.h"

namespace picgen {

void DrawTree(Canvas& canvas, glm::vec2 base, float height, Color leaf, Color light, Rng& rng) {
  const uint32_t seed = rng.Seed();
  const float trunkW = height * 0.035f;
  const glm::vec2 top = base - glm::vec2(rng.Uniform(-0.05f, 0.05f) * height, height * 0.6f);
  const Color bark(0.3f, 0.2f, 0.12f);
  auto barkColour = [&](glm::vec2 p) {
    // X is scaled by about 57 / height but y by 25 / height, so the noise is stretched along the
    // trunk and reads as bark grain.
    const float grain = Noise(glm::vec2(p.x / trunkW * 2.0f, p.y / height * 25.0f), seed);
    return bark * (0.75f + 0.35f * grain);
  };
  canvas.Fill(
      {base.x - height * 0.2f, top.y, base.x + height * 0.2f, base.y},
      [&](glm::vec2 p) {
        // Runs from 0 at the foot to 1 at the top, so the trunk thins from 1.3 to 0.7 times
        // trunkW. The clamp holds those values for points beyond either end.
        const float up = std::clamp((base.y - p.y) / (base.y - top.y), 0.0f, 1.0f);
        return SdSegment(p, base, top, trunkW * (1.3f - 0.6f * up));
      },
      barkColour);
  // A couple of boughs reaching into the crown.
  for (int i = 0; i < 2; ++i) {
    const glm::vec2 from = glm::mix(base, top, rng.Uniform(0.4f, 0.7f));
    // The first bough goes left and the second right. Both rise, since the y offset is negative.
    const glm::vec2 to =
        from + glm::vec2((i == 0 ? -1.0f : 1.0f) * height * rng.Uniform(0.12f, 0.22f),
                         -height * rng.Uniform(0.1f, 0.2f));
    canvas.Fill(
        Around(glm::mix(from, to, 0.5f), height * 0.2f),
        [&](glm::vec2 p) { return SdSegment(p, from, to, trunkW * 0.45f); }, barkColour);
  }
  // The crown is a cluster of lumpy blobs, back ones darker, lit from the upper left.
  const glm::vec2 crown = top - glm::vec2(0.0f, height * 0.1f);
  const glm::vec2 spread(height * rng.Uniform(0.28f, 0.4f), height * rng.Uniform(0.22f, 0.3f));
  const int blobs = 12 + rng.Int(8);
  for (int i = 0; i < blobs; ++i) {
    const float order = float(i) / float(blobs);  // later blobs sit in front
    const float a = rng.Uniform(0.0f, 2.0f * kPi);
    // The square root spreads blobs evenly over the crown's area instead of bunching them in the
    // middle. The second factor pulls later blobs inwards: the first can reach the full spread,
    // the last just over 0.6 of it.
    const float dist = std::sqrt(rng.Uniform()) * (1.0f - 0.4f * order);
    const glm::vec2 c = crown + glm::vec2(std::cos(a), std::sin(a)) * spread * dist;
    const float r = height * rng.Uniform(0.1f, 0.17f);
    const uint32_t s = rng.Seed();
    const float shade = 0.6f + 0.45f * order;
    // Noise pushes the outline in and out by a quarter of r per unit, so the box is 1.3 r to leave
    // room for the bumps.
    canvas.Fill(
        Around(c, r * 1.3f),
        [&](glm::vec2 p) { return SdCircle(p, c, r) + r * 0.25f * Fbm((p - c) / r * 3.0f, s, 3); },
        [&](glm::vec2 p) {
          const glm::vec2 q = (p - crown) / spread;
          const glm::vec2 local = (p - c) / r;
          // Adds the point's place in the crown to its place in the blob, so both the whole tree
          // and each blob have a bright upper left. The centre of a blob at q = (-0.5, -0.5) gets
          // 0.45 + 0.35 = 0.8.
          const float lit =
              std::clamp(0.45f - 0.35f * (q.x + q.y) - 0.35f * (local.x + local.y), 0.0f, 1.0f);
          const float leaves = Fbm(p / r * 7.0f, s + 7u, 3);
          return Mix(leaf * shade, light, lit * 0.75f) * (0.8f + 0.45f * leaves);
        });
  }
}

void DrawPine(Canvas& canvas, glm::vec2 base, float height, Color leaf, Color light, Rng& rng) {
  const uint32_t seed = rng.Seed();
  const float w = height * rng.Uniform(0.26f, 0.36f);
  canvas.Fill(
      {base.x - w * 0.1f, base.y - height * 0.2f, base.x + w * 0.1f, base.y},
      [&](glm::vec2 p) {
        return SdBox(p, base - glm::vec2(0, height * 0.1f), glm::vec2(w * 0.06f, height * 0.1f));
      },
      [&](glm::vec2) { return Color(0.25f, 0.16f, 0.1f); });
  const int tiers = 3 + rng.Int(2);
  for (int t = 0; t < tiers; ++t) {
    const float f = float(t) / float(tiers);
    // Tiers are painted from the bottom up, each narrower and overlapping the one below. With
    // three tiers the lower edges lie 0.12, 0.32 and 0.52 of the height above the base, and the
    // last tip reaches about 0.9.
    const float bottom = base.y - height * (0.12f + 0.6f * f);
    const float top = bottom - height * (0.45f - 0.1f * f);
    const float half = w * (1.0f - 0.6f * f);
    const glm::vec2 a(base.x - half, bottom), b(base.x + half, bottom), c(base.x, top);
    canvas.Fill(
        {a.x, c.y, b.x, bottom},
        [&](glm::vec2 p) {
          // Added distance eats into the triangle where the noise is positive. The t * 3.1 term
          // takes another row of the noise for each tier, so their edges don't repeat.
          const float ragged = 0.15f * half * Noise(glm::vec2(p.x / half * 6.0f, t * 3.1f), seed);
          return SdTriangle(p, a, b, c) + ragged;
        },
        [&](glm::vec2 p) {
          // Goes from -1 at the left edge to 1 at the right, so the mix towards the light colour
          // is 0.8 on the left and clamps to 0 on the right.
          const float side = (p.x - base.x) / half;
          const float needles = Noise(glm::vec2(p.x / half * 14.0f, p.y / height * 40.0f), seed);
          return Mix(leaf, light, std::clamp(-side * 0.6f + 0.2f, 0.0f, 1.0f)) *
                 (0.85f + 0.25f * needles) * (0.8f + 0.3f * (p.y - top) / (bottom - top));
        });
  }
}

void DrawHouse(Canvas& canvas, glm::vec2 base, float width, Color wall, Color roof, Rng& rng,
               bool lit) {
  const uint32_t seed = rng.Seed();
  const float h = width * rng.Uniform(0.55f, 0.8f);
  const float roofH = width * rng.Uniform(0.35f, 0.55f);
  const glm::vec2 c = base - glm::vec2(0.0f, h * 0.5f);
  const float eave = width * 0.08f;
  // Chimney first, so the roof overlaps its foot.
  const float chx = base.x + width * rng.Uniform(-0.3f, 0.3f);
  canvas.Fill(
      {chx - width * 0.06f, base.y - h - roofH, chx + width * 0.06f, base.y - h},
      [&](glm::vec2 p) {
        // Covers 0.25 to 0.95 of the roof's height, so the chimney stays below the ridge line and
        // its foot is hidden except where the roof slopes away.
        return SdBox(p, glm::vec2(chx, base.y - h - roofH * 0.6f),
                     glm::vec2(width * 0.05f, roofH * 0.35f));
      },
      [&](glm::vec2) { return roof * 0.7f; });
  canvas.Fill(
      {base.x - width, base.y - h, base.x + width, base.y},
      [&](glm::vec2 p) { return SdBox(p, c, glm::vec2(width * 0.5f, h * 0.5f)); },
      [&](glm::vec2 p) {
        const float bricks = Noise(glm::vec2(p.x / width * 18.0f, p.y / h * 30.0f), seed);
        // The right quarter of the wall is darker, matching the shaded right half of the roof.
        const float side = p.x > base.x + width * 0.25f ? 0.8f : 1.0f;
        return wall * side * (0.9f + 0.15f * bricks);
      });
  // The roof's lower corners stick out past the walls by the eave on both sides.
  const glm::vec2 a(base.x - width * 0.5f - eave, base.y - h),
      b(base.x + width * 0.5f + eave, base.y - h);
  const glm::vec2 apex(base.x, base.y - h - roofH);
  canvas.Fill(
      {a.x, apex.y, b.x, a.y + eave}, [&](glm::vec2 p) { return SdTriangle(p, a, b, apex); },
      [&](glm::vec2 p) {
        const float tiles = std::sin((p.y - apex.y) / roofH * 22.0f) * 0.5f + 0.5f;
        const float side = p.x < apex.x ? 1.0f : 0.78f;
        return roof * side * (0.85f + 0.2f * tiles);
      });
  const Color glass = lit ? Color(1.0f, 0.85f, 0.45f) : Color(0.55f, 0.7f, 0.85f);
  const int windows = 2 + rng.Int(2);
  for (int i = 0; i < windows; ++i) {
    // Centres each window in an equal share of the middle 64% of the wall: two windows sit at
    // -0.16 and 0.16 of the width, three at about -0.21, 0 and 0.21.
    const float wx = base.x + width * (-0.32f + 0.64f * (float(i) + 0.5f) / float(windows));
    const glm::vec2 wc(wx, base.y - h * 0.62f);
    const glm::vec2 half(width * 0.07f, h * 0.12f);
    canvas.Fill(
        Around(wc, half.y * 1.5f), [&](glm::vec2 p) { return SdBox(p, wc, half); },
        [&](glm::vec2 p) {
          // A thin cross through the window's centre becomes the glazing bars.
          const bool bar =
              std::abs(p.x - wc.x) < half.x * 0.12f || std::abs(p.y - wc.y) < half.y * 0.1f;
          return bar ? wall * 0.5f : glass * (0.8f + 0.4f * (wc.y - p.y) / half.y * 0.5f);
        });
  }
  // The door's half height equals its centre's height above the ground, so it stands on the base
  // line. It ends near 0.4 h, below the window sills at 0.5 h.
  const glm::vec2 door(base.x + width * rng.Uniform(-0.2f, 0.2f), base.y - h * 0.2f);
  canvas.Fill(
      Around(door, h * 0.25f),
      [&](glm::vec2 p) {
        return SdBox(p, door, glm::vec2(width * 0.07f, h * 0.2f), width * 0.02f);
      },
      [&](glm::vec2) { return roof * 0.55f; });
}

void DrawBlossom(Canvas& canvas, glm::vec2 centre, float r, int petals, float angle, Color petal,
                 Color heart, float pointy) {
  const float n = float(petals);
  canvas.Fill(
      Around(centre, r * 1.05f),
      [&](glm::vec2 p) {
        const glm::vec2 q = p - centre;
        const float a = std::atan2(q.y, q.x) + angle;
        // Peaks once per petal, every 72 degrees for five. Where atan2 jumps by a full turn the
        // cosine can only change sign, which abs removes, so a whole number of petals leaves no
        // seam.
        const float lobe = std::abs(std::cos(a * n * 0.5f));
        // The radius varies from 0.45 r between petals to r at their tips. A larger pointy raises
        // the exponent and narrows the petals: 0 gives 0.5, the default 0.3 gives 1.1.
        const float edge = r * (0.45f + 0.55f * std::pow(lobe, 0.5f + pointy * 2.0f));
        return glm::length(q) - edge;
      },
      [&](glm::vec2 p) {
        const glm::vec2 q = p - centre;
        const float d = glm::length(q) / r;
        const float a = std::atan2(q.y, q.x) + angle;
        const float vein = std::abs(std::sin(a * n * 0.5f));
        return petal * (0.65f + 0.45f * d) * (0.9f + 0.15f * vein);
      });
  // Painted after the petals to cover the middle where they all meet.
  const float hr = r * 0.28f;
  canvas.Fill(
      Around(centre, hr * 1.2f), [&](glm::vec2 p) { return SdCircle(p, centre, hr); },
      [&](glm::vec2 p) {
        const float dots =
            std::sin((p.x - centre.x) / hr * 9.0f) * std::sin((p.y - centre.y) / hr * 9.0f);
        return heart * (0.85f + 0.2f * dots - 0.3f * glm::length(p - centre) / hr);
      });
}

// Draws two bent wings as four joined strokes. A positive flap lifts the wing tips above the
// centre and a negative one drops them.
void DrawBird(Canvas& canvas, glm::vec2 c, float span, float flap, Color ink) {
  const glm::vec2 l = c + glm::vec2(-span * 0.5f, -span * flap);
  const glm::vec2 r = c + glm::vec2(span * 0.5f, -span * flap);
  const glm::vec2 ml = c + glm::vec2(-span * 0.22f, -span * 0.08f);
  const glm::vec2 mr = c + glm::vec2(span * 0.22f, -span * 0.08f);
  // Keeps small, distant birds from getting thinner than the pixel grid can show.
  const float w = std::max(span * 0.035f, canvas.pixel() * 0.6f);
  canvas.Fill(
      Around(c, span),
      [&](glm::vec2 p) {
        return std::min(std::min(SdSegment(p, l, ml, w), SdSegment(p, ml, c, w)),
                        std::min(SdSegment(p, c, mr, w), SdSegment(p, mr, r, w)));
      },
      [&](glm::vec2) { return ink; });
}

void DrawSailboat(Canvas& canvas, glm::vec2 w, float size, Color hull, Color sail, Rng& rng) {
  const bool right = rng.Chance(0.5f);
  // Mirrors the rig: the large sail goes on side s and the small one on the other.
  const float s = right ? 1.0f : -1.0f;
  const std::vector<glm::vec2> body = {
      w + glm::vec2(-size * 0.5f, -size * 0.12f), w + glm::vec2(size * 0.5f, -size * 0.12f),
      w + glm::vec2(size * 0.36f, size * 0.02f), w + glm::vec2(-size * 0.36f, size * 0.02f)};
  const glm::vec2 mast0 = w + glm::vec2(0.0f, -size * 0.12f),
                  mast1 = w + glm::vec2(0.0f, -size * 0.95f);
  canvas.Fill(
      Around(w, size), [&](glm::vec2 p) { return SdSegment(p, mast0, mast1, size * 0.012f); },
      [&](glm::vec2) { return hull * 0.6f; });
  const glm::vec2 a = mast1 + glm::vec2(s * size * 0.02f, size * 0.02f);
  const glm::vec2 b = mast0 + glm::vec2(s * size * 0.02f, -size * 0.06f);
  const glm::vec2 c = mast0 + glm::vec2(s * size * 0.42f, -size * 0.06f);
  canvas.Fill(
      Around(w, size), [&](glm::vec2 p) { return SdTriangle(p, a, b, c); },
      [&](glm::vec2 p) { return sail * (0.85f + 0.2f * (p.x - w.x) * s / size); });
  const glm::vec2 d = mast1 + glm::vec2(-s * size * 0.02f, size * 0.1f);
  const glm::vec2 e = mast0 + glm::vec2(-s * size * 0.02f, -size * 0.06f);
  const glm::vec2 f = mast0 + glm::vec2(-s * size * 0.3f, -size * 0.06f);
  canvas.Fill(
      Around(w, size), [&](glm::vec2 p) { return SdTriangle(p, d, e, f); },
      [&](glm::vec2) { return sail * 0.8f; });
  // The hull comes last so that it covers the foot of the mast. It reaches 0.02 of the size below
  // the waterline.
  canvas.Fill(
      Around(w, size), [&](glm::vec2 p) { return SdPolygon(p, body); },
      [&](glm::vec2 p) {
        const bool stripe = std::abs(p.y - (w.y - size * 0.07f)) < size * 0.015f;
        return stripe ? sail : hull;
      });
}

}  // namespace picgen
