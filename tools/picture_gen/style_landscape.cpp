/*
 * Paints a landscape from back to front on one shared canvas: sky, birds, mountains, hills, lake,
 * then the near meadow and its plants. The order matters, because nearer layers cover farther ones
 * and the lake reflects what has been painted before it. One SkyLook, sun position and horizon run
 * through the passes, so haze, lighting and water agree in colour and direction. Ridges and hills
 * are stored as one y value per pixel column, with y growing downward, and their passes blend in
 * by how far a pixel lies below that line.
 */
#include "paint.h"
#include "props.h"
#include "scenery.h"

namespace picgen {

// Copies a random table entry and varies its colours, leaving the table itself unchanged. The
// index range comes from std::size, so an added entry is picked up without further edits.
SkyLook PickSky(Rng& rng) {
  // Times of day; the jitter keeps two skies of the same kind from matching.
  static const SkyLook kSkies[] = {
      {{0.16f, 0.36f, 0.72f},
       {0.68f, 0.84f, 0.95f},
       {1.0f, 0.95f, 0.8f},
       {1.0f, 1.0f, 0.98f},
       {0.62f, 0.68f, 0.8f}},
      {{0.22f, 0.42f, 0.7f},
       {1.0f, 0.78f, 0.5f},
       {1.0f, 0.8f, 0.45f},
       {1.0f, 0.9f, 0.72f},
       {0.55f, 0.5f, 0.58f}},
      {{0.2f, 0.45f, 0.78f},
       {0.85f, 0.9f, 0.92f},
       {1.0f, 0.97f, 0.85f},
       {1.0f, 1.0f, 1.0f},
       {0.66f, 0.7f, 0.78f}},
      {{0.22f, 0.16f, 0.45f},
       {0.98f, 0.48f, 0.35f},
       {1.0f, 0.6f, 0.3f},
       {1.0f, 0.7f, 0.55f},
       {0.42f, 0.26f, 0.42f}},
      {{0.1f, 0.5f, 0.8f},
       {0.75f, 0.92f, 0.98f},
       {1.0f, 1.0f, 0.9f},
       {1.0f, 1.0f, 1.0f},
       {0.7f, 0.78f, 0.88f}},
      {{0.35f, 0.25f, 0.6f},
       {0.98f, 0.7f, 0.75f},
       {1.0f, 0.85f, 0.7f},
       {1.0f, 0.9f, 0.92f},
       {0.6f, 0.5f, 0.68f}},
  };
  SkyLook sky = kSkies[rng.Int(int(std::size(kSkies)))];
  const Color tint(rng.Uniform(0.9f, 1.1f), rng.Uniform(0.9f, 1.1f), rng.Uniform(0.9f, 1.1f));
  // The clamp is needed because a tint of 1.1 would lift a channel of 0.98 to 1.078. Both colours
  // share one tint, so the gradient shifts as a whole.
  sky.top = glm::clamp(sky.top * tint, 0.0f, 1.0f);
  sky.horizon = glm::clamp(sky.horizon * tint, 0.0f, 1.0f);
  return sky;
}

// Fills the rows from the top to just below horizon, replacing what was there. The horizon must be
// above 0, since the gradient divides by it. The sun is a position in the same unit square, and a
// higher cloudiness gives more cloud.
void PaintSky(Canvas& canvas, const SkyLook& sky, glm::vec2 sun, float horizon, float cloudiness,
              uint32_t seed) {
  const uint32_t s1 = Hash(seed + 1), s2 = Hash(seed + 2), s3 = Hash(seed + 3), s4 = Hash(seed + 4);
  const float sunR = 0.045f;
  canvas.Shade(
      [&](glm::vec2 uv, Color& out) {
        const float t = std::clamp(uv.y / horizon, 0.0f, 1.0f);
        Color c = Mix(sky.top, sky.horizon, std::pow(t, 1.3f));
        const glm::vec2 toSun = sun - uv;
        // Weighting y by 1.15 flattens the glow and the disc slightly: the disc reaches 0.045
        // sideways but about 0.039 up and down.
        const float d = glm::length(toSun * glm::vec2(1.0f, 1.15f));
        c += sky.sun * (0.35f * std::exp(-d * 5.0f) + 0.35f * std::exp(-d * 22.0f));
        const float ray = Noise1(std::atan2(toSun.y, toSun.x) * 7.0f, s4);
        c += sky.sun * 0.08f * std::max(ray, 0.0f) * std::exp(-d * 3.0f);

        // Clouds flatten towards the horizon; the offset sample towards the sun lights their
        // sunward edges.
        const glm::vec2 q(uv.x * 2.4f, uv.y * (5.0f + 9.0f * t));
        const glm::vec2 warp(Fbm(q * 0.6f, s1, 3), Fbm(q * 0.6f + 5.2f, s2, 3));
        const glm::vec2 w = q + warp * 0.9f;
        const float n = Fbm(w, s3, 6);
        // Cloudiness lowers both thresholds. At 0.05 clouds build up while n goes from 0.0 to 0.3;
        // at 0.25 they already do so from -0.2 to 0.1.
        const float density = Smooth(0.15f - cloudiness, 0.45f - cloudiness, n + 0.1f);
        if (density > 0.001f) {
          // The tiny offset keeps normalize from dividing by zero at a pixel exactly on the sun.
          const glm::vec2 dir = glm::normalize(toSun + glm::vec2(1e-4f)) * 0.18f;
          const float n2 = Fbm(w + dir * glm::vec2(2.4f, 6.0f), s3, 5);
          // When the noise drops towards the sun, this side of the cloud faces it and is lit.
          // Equal samples give 0.45, and a drop of 0.1 gives 0.8.
          const float lit = std::clamp((n - n2) * 3.5f + 0.45f, 0.0f, 1.0f);
          Color cloud = Mix(sky.cloudShade, sky.cloudLit, lit);
          cloud += sky.sun * 0.12f * std::exp(-d * 4.0f);
          cloud *= 0.84f + 0.3f * Fbm(w * 6.0f, s4, 4);
          c = Mix(c, cloud, std::min(density, 0.96f));
        }
        const float cirrus = Fbm(glm::vec2(uv.x * 2.5f + warp.x, uv.y * 38.0f), s4 + 9u, 5);
        c += sky.cloudLit * 0.12f * Smooth(0.1f, 0.5f, cirrus) * (1.0f - density);
        // Faint high wisps and brush texture keep even clear sky from being flat.
        c += sky.cloudLit * 0.06f *
             Smooth(-0.2f, 0.5f, Fbm(glm::vec2(uv.x * 9.0f, uv.y * 30.0f) + warp, s4 + 5u, 5));
        c *= 0.95f + 0.1f * Fbm(uv * glm::vec2(60.0f, 90.0f), s2 + 7u, 3);
        // Measures the distance to the disc's edge in pixels, so the edge fades over one pixel at
        // any canvas size.
        const float disc = std::clamp((sunR - d) * float(canvas.size()) + 0.5f, 0.0f, 1.0f);
        out = Mix(c, sky.sun * 1.05f + Color(0.05f), disc * (1.0f - 0.7f * density));
      },
      0.0f, horizon + 0.01f);
}

// Returns the y of a skyline for each pixel column. Height is subtracted because y grows downward:
// with base 0.5 and height 0.2, r = 0 gives 0.45 and r = 1 gives 0.3, so the line keeps a quarter
// of the height even in its dips. The sharp form uses ridged noise for peaks, the other one soft
// noise for hills.
std::vector<float> RidgeLine(const Canvas& canvas, float base, float height, float freq, bool sharp,
                             uint32_t seed) {
  std::vector<float> line(size_t(canvas.size()));
  for (int x = 0; x < canvas.size(); ++x) {
    const float u = canvas.Uv(x, 0).x;
    const float r =
        sharp ? Ridged(glm::vec2(u * freq, 0.5f), seed, 7) : 0.5f + 0.5f * Fbm1(u * freq, seed, 5);
    line[size_t(x)] = base - height * (0.25f + 0.75f * r);
  }
  return line;
}

// Looks up the column under u. The clamp handles u = 1, which at 512 pixels would give index 512,
// and positions off the sides. The line must come from a canvas of the same size.
float LineAt(const std::vector<float>& line, const Canvas& canvas, float u) {
  const int x = std::clamp(int(u * float(canvas.size())), 0, canvas.size() - 1);
  return line[size_t(x)];
}

// Paints the ranges from far to near, each covering the one behind it. Distance f sets the height,
// the haze, and whether a range carries snow or forest.
void PaintMountains(Canvas& canvas, const SkyLook& sky, glm::vec2 sun, float horizon, int layers,
                    uint32_t seed) {
  Rng rng(seed);
  const Color rockPalette[] = {
      {0.45f, 0.42f, 0.46f}, {0.52f, 0.44f, 0.38f}, {0.38f, 0.4f, 0.42f}, {0.5f, 0.46f, 0.42f}};
  const Color rock = rockPalette[rng.Int(4)];
  const Color forest(0.16f, 0.3f, 0.16f);
  const int n = canvas.size();
  for (int i = 0; i < layers; ++i) {
    // With a single layer the max avoids dividing by zero, and that layer counts as far.
    const float f = float(i) / float(std::max(layers - 1, 1));  // 0 far .. 1 near
    const float height = rng.Uniform(0.2f, 0.3f) * (1.0f - 0.35f * f);
    const float base = horizon + 0.01f;
    const float freq = rng.Uniform(2.0f, 3.5f) + 1.5f * f;
    const uint32_t s = rng.Seed();
    const std::vector<float> ridge = RidgeLine(canvas, base, height, freq, true, s);
    // Slopes come from a smoothed ridge so faces are lit as wholes, not column by column.
    std::vector<float> slope(static_cast<size_t>(n));
    for (int x = 0; x < n; ++x) {
      // Must use the same seed, frequency and 0.5 slice as the sharp branch of RidgeLine, or the
      // light would not match the drawn peaks.
      auto smooth = [&](float u) { return Ridged(glm::vec2(u * freq, 0.5f), s, 3); };
      const float u = canvas.Uv(x, 0).x;
      // A central difference over 0.03, scaled by the same height * 0.75 as RidgeLine and negated
      // because y grows downward. A flank that falls to the right gets a positive slope, so
      // multiplying by sunSide below lights it when the sun is on the right.
      slope[size_t(x)] = -(smooth(u + 0.015f) - smooth(u - 0.015f)) / 0.03f * height * 0.75f;
    }
    const float haze = 0.38f - 0.28f * f;
    const float top = *std::min_element(ridge.begin(), ridge.end());
    // With three layers f is 0, 0.5 and 1, so the first two can have snow and only the last has
    // forest. A snowAlt of 2.0 lies above any altitude reached, and a negative forestAlt switches
    // the forest off.
    const float snowAlt = f < 0.6f ? rng.Uniform(0.62f, 0.85f) : 2.0f;  // near hills stay green
    const float forestAlt = f > 0.5f ? rng.Uniform(0.4f, 0.7f) : -1.0f;
    const Color tone = rock * (0.85f + 0.3f * rng.Uniform());
    canvas.Shade(
        [&](glm::vec2 uv, Color& out) {
          const int x = std::clamp(int(uv.x * float(n)), 0, n - 1);
          const float edge = ridge[size_t(x)];
          const float cover = std::clamp((uv.y - edge) * float(n) + 0.5f, 0.0f, 1.0f);
          if (cover <= 0.0f) return;
          const float alt = (base - uv.y) / height;
          const glm::vec2 p(uv.x * freq * 4.0f, uv.y * freq * 7.0f);
          const float gully = Ridged(p, s + 11u, 5);
          const float gx = Ridged(p + glm::vec2(0.04f, 0.0f), s + 11u, 5) - gully;
          const float sunSide = sun.x > uv.x ? 1.0f : -1.0f;
          const float facing = std::clamp(slope[size_t(x)] * sunSide * 0.8f, -1.0f, 1.0f);
          const float light = std::clamp(0.8f + 0.22f * facing + gx * 3.0f, 0.35f, 1.35f);
          const float detail = Fbm(p * 2.0f, s + 5u, 4);
          Color c = tone * light * (0.75f + 0.4f * gully) * (0.9f + 0.2f * detail);
          const float snow =
              Smooth(snowAlt - 0.04f, snowAlt + 0.04f, alt + 0.12f * detail + 0.15f * gully);
          c = Mix(c, Color(0.93f, 0.95f, 1.0f) * light, snow);
          if (forestAlt > 0.0f) {
            const float wood = Smooth(forestAlt + 0.05f, forestAlt - 0.05f, alt + 0.1f * detail);
            const float crowns = Noise(glm::vec2(uv.x * 500.0f, uv.y * 350.0f), s + 6u);
            c = Mix(c, forest * light * (0.8f + 0.4f * crowns), wood);
          }
          const float mist = Smooth(base - height * 0.35f, base, uv.y) * 0.45f;
          // Mist takes its share of what haze leaves, so the sum cannot pass 1 on its own: haze
          // 0.38 with mist 0.45 gives about 0.66.
          c = Mix(c, sky.horizon, std::clamp(haze + mist * (1.0f - haze), 0.0f, 0.9f));
          out = Mix(out, c, cover);
        },
        top - 0.01f, base + 0.02f);
  }
}

// Composes the whole picture from one seed. The passes draw from a single rng in sequence, and the
// bigger ones get their own seed from it, so changes inside PaintSky or PaintMountains leave the
// later draws here alone.
void PaintLandscape(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  const SkyLook sky = PickSky(rng);
  const float horizon = rng.Uniform(0.5f, 0.6f);
  const glm::vec2 sun(rng.Uniform(0.15f, 0.85f), rng.Uniform(0.1f, horizon - 0.25f));
  PaintSky(canvas, sky, sun, horizon, rng.Uniform(0.05f, 0.25f), rng.Seed());
  const int birds = 3 + rng.Int(7);
  const glm::vec2 flock(rng.Uniform(0.2f, 0.8f), rng.Uniform(0.1f, horizon - 0.25f));
  for (int i = 0; i < birds; ++i) {
    const glm::vec2 at = flock + glm::vec2(rng.Uniform(-0.15f, 0.15f), rng.Uniform(-0.06f, 0.06f));
    DrawBird(canvas, at, rng.Uniform(0.012f, 0.025f), rng.Uniform(-0.1f, 0.25f),
             Mix(sky.top, Color(0.05f), 0.7f));
  }
  PaintMountains(canvas, sky, sun, horizon - 0.06f, 2 + rng.Int(2), rng.Seed());

  // Rolling hills with a patchwork of fields, fading into the haze.
  const Color grassPalette[] = {
      {0.3f, 0.55f, 0.2f}, {0.42f, 0.6f, 0.22f}, {0.25f, 0.48f, 0.25f}, {0.5f, 0.58f, 0.25f}};
  const Color fieldPalette[] = {{0.85f, 0.75f, 0.3f}, {0.6f, 0.7f, 0.25f}, {0.75f, 0.55f, 0.3f},
                                {0.35f, 0.6f, 0.3f},  {0.7f, 0.5f, 0.65f}, {0.9f, 0.85f, 0.5f}};
  const int hills = 2;
  std::vector<std::vector<float>> hillLines;
  for (int i = 0; i < hills; ++i) {
    // Divides by hills - 1, so hills has to stay at 2 or more.
    const float f = float(i) / float(hills - 1);
    const float height = rng.Uniform(0.05f, 0.1f) * (1.0f + 0.3f * f);
    const uint32_t s = rng.Seed();
    const float freq = rng.Uniform(2.0f, 4.0f);
    hillLines.push_back(RidgeLine(canvas, horizon, height, freq, false, s));
    // The reference points into hillLines and is used only within this pass, before the next
    // push_back can move the elements.
    const std::vector<float>& line = hillLines.back();
    const Color grass = grassPalette[rng.Int(4)];
    const float haze = 0.35f - 0.3f * f;
    const float top = *std::min_element(line.begin(), line.end());
    const float fieldScale = rng.Uniform(10.0f, 16.0f);
    canvas.Shade(
        [&](glm::vec2 uv, Color& out) {
          const float edge = LineAt(line, canvas, uv.x);
          const float cover = std::clamp((uv.y - edge) * float(canvas.size()) + 0.5f, 0.0f, 1.0f);
          if (cover <= 0.0f) return;
          const float depth = (uv.y - edge) / std::max(horizon - edge, 1e-3f);
          // Measuring y from the crest makes the fields follow the hill, and the factor of 3.5
          // squashes them as if seen at a low angle.
          const glm::vec2 fp(uv.x * fieldScale, (uv.y - edge) * fieldScale * 3.5f + uv.x * 2.0f);
          const glm::vec2 warped =
              fp + 0.3f * glm::vec2(Fbm(fp, s + 3u, 3), Fbm(fp + 4.0f, s + 4u, 3));
          const Cell cell = Worley(warped, s + 7u);
          Color c = grass;
          // Three of the four values of the low two bits give a crop, the fourth stays grass. Bits
          // from 4 up choose the colour, where 6 must match the palette length, and bits 8 to 15
          // the direction of the rows.
          if ((cell.id & 3u) != 0u) {
            const Color crop = fieldPalette[(cell.id >> 4) % 6];
            const float angle = float((cell.id >> 8) & 255u) / 255.0f * kPi;
            const float rows =
                std::sin(glm::dot(warped, glm::vec2(std::cos(angle), std::sin(angle))) * 40.0f);
            c = crop * (0.88f + 0.12f * rows);
          }
          // The two nearest sites are equally far along a cell border, so a small f2 - f1 marks
          // the hedges.
          const float hedge = Smooth(0.0f, 0.06f, cell.f2 - cell.f1);
          c = Mix(grass * 0.45f, c, hedge);
          c *= 0.85f + 0.3f * Fbm(uv * 90.0f, s + 9u, 3);
          c *= 0.8f + 0.25f * (1.0f - depth);
          out = Mix(out, Mix(c, sky.horizon, haze), cover);
        },
        top - 0.005f, horizon + 0.005f);

    // Trees and cottages along the hill.
    const int trees = 30 + rng.Int(30);
    for (int k = 0; k < trees; ++k) {
      const float x = rng.Uniform(0.0f, 1.0f);
      const float edge = LineAt(line, canvas, x);
      // The max keeps the upper limit above 0.003 where the crest almost touches the horizon.
      const float y = edge + rng.Uniform(0.003f, std::max(horizon - edge, 0.006f));
      const float h = rng.Uniform(0.018f, 0.035f) * (0.8f + 0.6f * f);
      const Color leaf = Mix(grassPalette[rng.Int(4)] * 0.55f, sky.horizon, haze * 0.8f);
      if (rng.Chance(0.5f)) {
        DrawPine(canvas, {x, y}, h * 1.3f, leaf, leaf * 1.5f, rng);
      } else {
        DrawTree(canvas, {x, y}, h, leaf, leaf * 1.6f, rng);
      }
    }
    if (i == hills - 1) {
      const int houses = 2 + rng.Int(4);
      for (int k = 0; k < houses; ++k) {
        const float x = rng.Uniform(0.05f, 0.95f);
        const float edge = LineAt(line, canvas, x);
        const float y = edge + rng.Uniform(0.3f, 0.9f) * (horizon - edge);
        const Color wall =
            Hsv(rng.Uniform(0.0f, 0.15f), rng.Uniform(0.1f, 0.4f), rng.Uniform(0.75f, 0.95f));
        const Color roof =
            Hsv(rng.Uniform(-0.05f, 0.08f), rng.Uniform(0.5f, 0.8f), rng.Uniform(0.45f, 0.7f));
        DrawHouse(canvas, {x, y}, rng.Uniform(0.025f, 0.04f), wall, roof, rng);
      }
    }
  }

  // The lake mirrors everything above it.
  const float shoreBase = horizon + rng.Uniform(0.14f, 0.22f);
  const uint32_t ws = rng.Seed(), shoreSeed = rng.Seed();
  auto shore = [&](float u) { return shoreBase + 0.035f * Fbm1(u * 3.0f, shoreSeed, 4); };
  // The copy gives the water pass a picture to read while it writes. Taken after the hills and
  // before the boats, it reflects trees and houses but no boats.
  const Canvas above = canvas;
  const Color waterTint = Mix(sky.top, Color(0.1f, 0.3f, 0.35f), 0.5f);
  canvas.Shade(
      [&](glm::vec2 uv, Color& out) {
        const float depth = std::clamp((uv.y - horizon) / (shoreBase - horizon), 0.0f, 1.0f);
        const float wave = Noise(glm::vec2(uv.x * 40.0f, uv.y * 420.0f), ws);
        const float ripple = wave * 0.004f * (0.3f + depth);
        // Mirrors y about the horizon: with the horizon at 0.55, a pixel at 0.65 reads from 0.45,
        // shifted by the ripple.
        Color c = above.Sample(glm::vec2(uv.x + ripple * 0.4f, 2.0f * horizon - uv.y + ripple));
        c = Mix(c, waterTint, 0.25f + 0.35f * depth);
        c *= 0.92f + 0.16f * Noise(glm::vec2(uv.x * 7.0f, uv.y * 260.0f), ws + 1u);
        // Sparkles gather in a column below the sun. The falloff drops from 14 at the horizon to 6
        // at the shore, so the column widens towards the viewer.
        const float glitter =
            std::exp(-std::abs(uv.x - sun.x) * (14.0f - 8.0f * depth)) *
            Smooth(0.35f, 0.8f, Noise(glm::vec2(uv.x * 160.0f, uv.y * 700.0f), ws + 2u));
        c += sky.sun * glitter * 0.8f;
        out = c;
      },
      horizon, shoreBase + 0.05f);
  const int boats = rng.Int(3);
  for (int i = 0; i < boats; ++i) {
    const float y = horizon + rng.Uniform(0.2f, 0.7f) * (shoreBase - horizon);
    DrawSailboat(canvas, {rng.Uniform(0.1f, 0.9f), y}, 0.02f + 0.08f * (y - horizon),
                 Hsv(rng.Uniform(), 0.6f, 0.5f), Color(0.97f, 0.95f, 0.9f), rng);
  }

  // Foreground meadow, optionally with a winding path, then flowers and big trees.
  const Color meadow = grassPalette[rng.Int(4)];
  const Color dry(0.7f, 0.68f, 0.3f);
  const uint32_t ms = rng.Seed();
  const bool path = rng.Chance(0.6f);
  const float pathX = rng.Uniform(0.3f, 0.7f), pathPhase = rng.Uniform(0.0f, 6.0f);
  canvas.Shade(
      [&](glm::vec2 uv, Color& out) {
        const float edge = shore(uv.x);
        const float cover = std::clamp((uv.y - edge) * float(canvas.size()) + 0.5f, 0.0f, 1.0f);
        if (cover <= 0.0f) return;
        const float near = std::clamp((uv.y - edge) / (1.0f - edge), 0.0f, 1.0f);
        // Dividing coordinates by persp makes grass and stones up to four times finer at the shore
        // than at the bottom edge.
        const float persp = 0.25f + 0.75f * near;
        const float blades = Noise(glm::vec2(uv.x * 300.0f / persp, uv.y * 45.0f / persp), ms) +
                             0.5f * Noise(glm::vec2(uv.x * 700.0f, uv.y * 90.0f), ms + 1u);
        const float clumps = Fbm(uv * glm::vec2(8.0f, 16.0f), ms + 2u, 5);
        Color c = Mix(meadow * 1.15f, meadow * 0.7f, near);
        c = Mix(c, dry, Smooth(0.1f, 0.5f, Fbm(uv * 3.0f, ms + 3u, 3)) * 0.5f);
        c *= 0.8f + 0.22f * blades + 0.3f * clumps;
        if (path) {
          const float centre = pathX + 0.12f * std::sin(uv.y * 9.0f + pathPhase) * near;
          const float half = 0.004f + 0.09f * near * near;
          // Negative inside the path. Its half-width grows with the square of near, from 0.004 at
          // the shore to 0.094 at the bottom, and noise frays the edge.
          const float d =
              std::abs(uv.x - centre) - half * (1.0f + 0.15f * Noise(uv * 60.0f, ms + 4u));
          const float inPath = std::clamp(-d * float(canvas.size()) + 0.5f, 0.0f, 1.0f);
          const Cell stones =
              Worley(glm::vec2(uv.x * 180.0f / persp, uv.y * 260.0f / persp), ms + 5u);
          const Color dirt = Color(0.62f, 0.5f, 0.36f) *
                             (0.8f + 0.35f * Smooth(0.0f, 0.4f, stones.f1)) *
                             (0.9f + 0.2f * Hash01(int(stones.id), 0, ms));
          c = Mix(c, dirt, inPath);
        }
        c = Mix(c, sky.horizon, 0.25f * (1.0f - near) * (1.0f - near));
        out = Mix(out, c, cover);
      },
      shoreBase - 0.05f, 1.0f);
  // Tufts of grass blades, longer towards the viewer.
  const int blades = 5000;
  for (int i = 0; i < blades; ++i) {
    const float x = rng.Uniform(0.0f, 1.0f);
    // A power below 1 pushes values up, 0.5 becoming about 0.62, so more blades stand near the
    // viewer.
    const float t = std::pow(rng.Uniform(), 0.7f);
    const glm::vec2 foot(x, shore(x) + 0.005f + t * (1.01f - shore(x)));
    const float len = 0.004f + 0.03f * t * t;
    const glm::vec2 tip = foot + glm::vec2(rng.Uniform(-0.4f, 0.4f) * len, -len);
    const Color blade = meadow * rng.Uniform(0.55f, 1.3f);
    // At least half a pixel, so that thin blades do not vanish on a small canvas.
    const float w = std::max(0.0006f + 0.0012f * t, canvas.pixel() * 0.5f);
    canvas.Fill(
        {std::min(foot.x, tip.x) - w, tip.y - w, std::max(foot.x, tip.x) + w, foot.y + w},
        [&](glm::vec2 p) {
          const float along = std::clamp((foot.y - p.y) / len, 0.0f, 1.0f);
          return SdSegment(p, foot, tip, w * (1.0f - 0.8f * along));
        },
        [&](glm::vec2) { return blade; });
  }
  // Bushes hugging the shore.
  const int bushes = 10 + rng.Int(14);
  for (int i = 0; i < bushes; ++i) {
    const float x = rng.Uniform(0.0f, 1.0f);
    const glm::vec2 at(x, shore(x) + rng.Uniform(0.0f, 0.02f));
    const float size = rng.Uniform(0.015f, 0.035f);
    const Color leaf = grassPalette[rng.Int(4)] * rng.Uniform(0.5f, 0.75f);
    const Color bloom = rng.Chance(0.4f) ? Hsv(rng.Uniform(), 0.6f, 1.0f) : leaf;
    for (int b = 0; b < 7; ++b) {
      const glm::vec2 c =
          at + glm::vec2(rng.Uniform(-1.0f, 1.0f) * size, -rng.Uniform(0.2f, 0.8f) * size);
      const float r = size * rng.Uniform(0.4f, 0.6f);
      const uint32_t bs = rng.Seed();
      canvas.Fill(
          Around(c, r * 1.3f),
          [&](glm::vec2 p) {
            return SdCircle(p, c, r) + r * 0.3f * Fbm((p - c) / r * 3.0f, bs, 3);
          },
          [&](glm::vec2 p) {
            const glm::vec2 q = (p - c) / r;
            const float leaves = Noise(q * 6.0f, bs + 1u);
            // In bushes without flowers bloom equals leaf, so this choice then changes nothing.
            const Color base = leaves > 0.45f ? bloom : leaf;
            return base * (0.8f - 0.3f * (q.x + q.y) * 0.5f + 0.3f * leaves);
          });
    }
  }
  // Reeds along the water's edge.
  const int reeds = 120 + rng.Int(120);
  for (int i = 0; i < reeds; ++i) {
    const float x = rng.Uniform(0.0f, 1.0f);
    // The feet stand on the shore or just below it, and the tips rise over the water painted
    // earlier.
    const glm::vec2 foot(x, shore(x) + rng.Uniform(0.0f, 0.01f));
    const glm::vec2 tip =
        foot + glm::vec2(rng.Uniform(-0.006f, 0.006f), -rng.Uniform(0.012f, 0.035f));
    const Color reed = meadow * rng.Uniform(0.5f, 0.9f);
    canvas.Fill(
        {std::min(foot.x, tip.x) - 0.003f, tip.y - 0.003f, std::max(foot.x, tip.x) + 0.003f,
         foot.y},
        [&](glm::vec2 p) { return SdSegment(p, foot, tip, 0.0009f); },
        [&](glm::vec2) { return reed; });
  }
  const Color petals[] = {Hsv(rng.Uniform(), 0.7f, 0.95f), Hsv(rng.Uniform(), 0.6f, 1.0f),
                          Color(1.0f, 0.97f, 0.9f), Hsv(rng.Uniform(0.1f, 0.17f), 0.8f, 1.0f)};
  const uint32_t drift = rng.Seed();
  const int flowers = 2200;
  for (int i = 0; i < flowers; ++i) {
    const float x = rng.Uniform(-0.02f, 1.02f);
    const float t = std::pow(rng.Uniform(), 0.6f);
    const float y = shore(x) + 0.01f + t * (1.02f - shore(x));
    // Drops about four in five flowers where the noise is low, which leaves sparse patches in the
    // meadow.
    if (Fbm(glm::vec2(x, y) * 5.0f, drift, 3) < -0.05f && rng.Chance(0.8f)) continue;
    const float r = 0.002f + 0.017f * t * t;
    // Colours come in drifts, as in a real meadow.
    const float patch = Fbm(glm::vec2(x, y) * 4.0f, drift + 1u, 2) * 3.0f + 1.5f;
    const int kind = rng.Chance(0.75f) ? std::clamp(int(patch), 0, 3) : rng.Int(4);
    const Color petal = petals[kind] * rng.Uniform(0.85f, 1.05f);
    if (r > 0.006f) {
      // Only heads above 0.006 get a stem. It goes first, so that the blossom covers its top.
      const glm::vec2 top(x, y), foot(x + rng.Uniform(-0.01f, 0.01f), y + r * 4.0f);
      canvas.Fill(
          {x - 0.02f, y, x + 0.02f, foot.y},
          [&](glm::vec2 p) { return SdSegment(p, top, foot, r * 0.08f); },
          [&](glm::vec2) { return meadow * 0.6f; });
    }
    DrawBlossom(canvas, {x, y}, r, 5 + rng.Int(3), rng.Uniform(0.0f, kPi), petal,
                Color(1.0f, 0.8f, 0.2f) * rng.Uniform(0.8f, 1.0f), rng.Uniform(0.0f, 0.5f));
  }
  const int bigTrees = 1 + rng.Int(2);
  for (int i = 0; i < bigTrees; ++i) {
    // Either tree is equally likely to stand left or right, so two may share a side, but the
    // middle stays open.
    const float x =
        (i == 0) == rng.Chance(0.5f) ? rng.Uniform(0.0f, 0.18f) : rng.Uniform(0.82f, 1.0f);
    const Color leaf = grassPalette[rng.Int(4)] * 0.75f;
    DrawTree(canvas, {x, rng.Uniform(0.92f, 1.0f)}, rng.Uniform(0.3f, 0.42f), leaf,
             Mix(leaf * 1.5f, sky.sun, 0.25f), rng);
  }
}

}  // namespace picgen
