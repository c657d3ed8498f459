/*
 * Paints a space scene from back to front: nebula, stars, galaxies, planets and sometimes an
 * asteroid belt. The nebula covers the whole canvas through Shade; the rest are Fill calls laid
 * over it, so their order decides what hides what. One Rng feeds the scene and is passed by
 * reference to the planet and galaxy helpers, which advance it. A single light direction is shared
 * by planets and asteroids so that their shading agrees.
 */
#include "paint.h"

namespace picgen {
namespace {

// Draws the far half of the ring, then the globe, then the near half, which is what makes the ring
// pass around the planet. light is a direction in the picture plane.
void DrawPlanet(Canvas& canvas, glm::vec2 c, float r, glm::vec2 light, Rng& rng) {
  const uint32_t s = rng.Seed();
  const Color a = Hsv(rng.Uniform(), rng.Uniform(0.3f, 0.8f), rng.Uniform(0.6f, 1.0f));
  const Color b = Hsv(rng.Uniform(), rng.Uniform(0.3f, 0.8f), rng.Uniform(0.3f, 0.8f));
  const bool banded = rng.Chance(0.6f);
  const bool ringed = rng.Chance(0.4f);
  const float tilt = rng.Uniform(-0.5f, 0.5f);
  const glm::vec2 ringR(r * 2.1f, r * 0.45f);
  auto ring = [&](glm::vec2 p, bool back) {
    const glm::vec2 q = Rotate(p - c, -tilt);
    // Returns a positive distance, meaning outside, for the half not being drawn. Negative q.y is
    // the upper, far half.
    if (back != (q.y < 0.0f)) return 1.0f;
    // Dividing by the two radii turns the ellipse into a unit circle. The ring then spans 0.64 to
    // 0.96, or about 1.34 r to 2.02 r sideways, clear of the globe.
    const float d = glm::length(q / ringR);
    return std::abs(d - 0.8f) - 0.16f;  // in ring-radius units; scaled below
  };
  auto ringColour = [&](glm::vec2 p) {
    const glm::vec2 q = Rotate(p - c, -tilt);
    const float d = glm::length(q / ringR);
    const float bands = 0.6f + 0.4f * std::sin(d * 90.0f) * std::sin(d * 23.0f);
    return glm::vec4(Mix(a, Color(1.0f), 0.4f) * bands, 0.85f);
  };
  // At 2.3 r this holds the ring's reach of about 2.02 r at any tilt.
  const Box box = Around(c, r * 2.3f);
  if (ringed)
    canvas.Fill(
        box, [&](glm::vec2 p) { return ring(p, true) * ringR.y; }, ringColour);
  canvas.Fill(
      Around(c, r * 1.02f), [&](glm::vec2 p) { return SdCircle(p, c, r); },
      [&](glm::vec2 p) {
        const glm::vec2 q = (p - c) / r;
        // Recovers the height of a unit sphere: q = (0.6, 0) gives z = 0.8. The clamp avoids the
        // root of a negative number for edge pixels just outside the disc.
        const float z = std::sqrt(std::max(0.0f, 1.0f - glm::dot(q, q)));
        const glm::vec3 n(q.x, q.y, z);
        const float lit =
            std::clamp(glm::dot(n, glm::normalize(glm::vec3(light, 0.6f))), 0.0f, 1.0f);
        float t;
        if (banded) {
          t = 0.5f +
              0.5f * std::sin(q.y * 9.0f + 2.5f * Fbm(glm::vec2(q.x * 2.0f, q.y * 14.0f), s, 5));
        } else {
          // Dividing by 0.4 + z stretches the noise coordinates near the rim, so features shrink
          // there as on a real globe.
          t = Smooth(-0.2f, 0.3f, Fbm(q * 2.5f / (0.4f + z), s, 6));
        }
        Color col = Mix(a, b, t) *
                    (0.75f + 0.35f * Fbm(q * 10.0f, s + 2u, 4) + 0.2f * Fbm(q * 45.0f, s + 3u, 3));
        const Cell crater = Worley(q * 6.0f, s + 1u);
        if (!banded) {
          // Craters: a dark floor inside a bright rim.
          const float size = 0.25f + 0.2f * float(crater.id & 7u) / 7.0f;
          col *= 0.8f + 0.25f * Smooth(size * 0.6f, size, crater.f1) +
                 0.25f * Smooth(0.06f, 0.0f, std::abs(crater.f1 - size));
        }
        // The night side keeps a dim view of the surface (earthshine), so it is never a flat disc.
        return col * (0.32f + 0.85f * lit) +
               Color(0.25f, 0.35f, 0.5f) * std::pow(1.0f - z, 3.0f) * 0.6f;
      });
  if (ringed)
    canvas.Fill(
        box, [&](glm::vec2 p) { return ring(p, false) * ringR.y; }, ringColour);
}

void DrawGalaxy(Canvas& canvas, glm::vec2 c, float r, Rng& rng) {
  const uint32_t s = rng.Seed();
  const float tilt = rng.Uniform(0.0f, kPi), squash = rng.Uniform(0.35f, 1.0f);
  const float arms = float(2 + rng.Int(3)), twist = rng.Uniform(3.0f, 6.0f);
  const Color core = Hsv(rng.Uniform(0.05f, 0.15f), 0.4f, 1.0f);
  const Color arm = Hsv(rng.Uniform(0.55f, 0.75f), 0.5f, 1.0f);
  canvas.Fill(
      Around(c, r), [&](glm::vec2 p) { return SdCircle(p, c, r); },
      [&](glm::vec2 p) {
        // Undoes the tilt and scales the radius to 1; dividing y by squash afterwards makes the
        // galaxy look like a disc seen at a slant.
        glm::vec2 q = Rotate(p - c, -tilt) / r;
        q.y /= squash;
        const float d = glm::length(q);
        const float a = std::atan2(q.y, q.x);
        // The phase is constant along a logarithmic spiral. A whole number of arms hides the atan2
        // cut, and the 0.05 keeps the logarithm finite at the centre.
        const float spiral = std::cos(arms * (a - twist * std::log(d + 0.05f)));
        const float dust = Fbm(q * 8.0f, s, 4);
        const float density =
            std::exp(-d * 3.0f) * (0.5f + 0.5f * Smooth(-0.2f, 1.0f, spiral + dust));
        const Color col = Mix(arm, core, std::exp(-d * 6.0f));
        // Fading to nothing between 0.7 and 1 hides the edge of the filled disc.
        return glm::vec4(col, std::clamp(density * 1.6f, 0.0f, 1.0f) * Smooth(1.0f, 0.7f, d));
      });
}

}  // namespace

void PaintSpace(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  // Nebula: warped noise mapped through a three-colour ramp, with dark dust lanes.
  const float hue = rng.Uniform();
  const Color c1 = Hsv(hue, rng.Uniform(0.6f, 0.9f), rng.Uniform(0.45f, 0.7f));
  const Color c2 =
      Hsv(hue + rng.Uniform(0.1f, 0.4f), rng.Uniform(0.5f, 0.9f), rng.Uniform(0.6f, 0.9f));
  const Color c3 = Hsv(hue - rng.Uniform(0.05f, 0.2f), rng.Uniform(0.2f, 0.5f), 1.0f);
  const Color voidColour = Hsv(rng.Uniform(0.55f, 0.8f), 0.7f, rng.Uniform(0.04f, 0.1f));
  const uint32_t s = rng.Seed();
  const float scale = rng.Uniform(1.5f, 3.0f);
  const float amount = rng.Uniform(-0.1f, 0.15f);
  canvas.Shade([&](glm::vec2 uv, Color& out) {
    const glm::vec2 p = uv * scale;
    const glm::vec2 w1(Fbm(p, s, 4), Fbm(p + glm::vec2(5.2f, 1.3f), s + 1u, 4));
    const glm::vec2 w2(Fbm(p + 1.8f * w1 + glm::vec2(1.7f, 9.2f), s + 2u, 4),
                       Fbm(p + 1.8f * w1 + glm::vec2(8.3f, 2.8f), s + 3u, 4));
    const float n = Fbm(p + 1.5f * w2, s + 4u, 7);
    // A higher amount moves the threshold up and leaves less of the sky filled with gas.
    const float glow = Smooth(-0.3f + amount, 0.5f + amount, n) *
                       (0.6f + 0.4f * Smooth(-0.3f, 0.3f, Fbm(uv * 1.3f, s + 7u, 3)));
    Color c = Mix(voidColour, c1, glow);
    c = Mix(c, c2, Smooth(0.2f, 0.9f, glm::length(w2)) * glow);
    c = Mix(c, c3, Smooth(0.55f, 0.95f, glow + 0.3f * w1.x) * 0.7f);
    const float dust = Smooth(0.15f, 0.45f, Ridged(p * 2.0f + w1, s + 5u, 5));
    // Scaling the dust by glow limits the dark lanes to places where there is gas to block.
    c *= 1.0f - 0.55f * dust * glow;
    c *= 0.9f + 0.2f * Fbm(uv * 120.0f, s + 6u, 3);
    // Even the darkest gaps hold faint gas and unresolved stars.
    c += c2 * 0.1f * Smooth(-0.3f, 0.5f, Fbm(uv * 14.0f + w1, s + 8u, 5));
    c += Color(0.7f, 0.75f, 0.9f) * 0.12f * Smooth(0.6f, 0.9f, Noise(uv * 420.0f, s + 9u));
    out = c;
  });
  // Star field: many faint stars, a few bright ones with diffraction spikes.
  const int stars = 1800 + rng.Int(1200);
  for (int i = 0; i < stars; ++i) {
    const glm::vec2 c(rng.Uniform(), rng.Uniform());
    // Cubing makes most stars faint. Passing 0.9 takes a draw above about 0.965, so roughly 3.5
    // percent of them get spikes.
    const float bright = std::pow(rng.Uniform(), 3.0f);
    // The pixel term gives even the faintest star a radius of half a pixel, while the second term
    // grows with the picture.
    const float r = canvas.pixel() * (0.5f + 1.5f * bright) + bright * 0.0015f;
    const Color tint =
        Mix(Color(1.0f), Hsv(rng.Uniform(0.0f, 0.7f), 0.5f, 1.0f), rng.Uniform(0.0f, 0.6f));
    const bool spikes = bright > 0.9f;
    // Spikes fall off far more slowly than the round core, so they need a wider disc to avoid a
    // visible cut.
    const float reach = spikes ? r * 9.0f : r * 3.0f;
    canvas.Fill(
        Around(c, reach), [&](glm::vec2 p) { return SdCircle(p, c, reach); },
        [&](glm::vec2 p) {
          const glm::vec2 q = (p - c) / r;
          float a = std::exp(-glm::dot(q, q) * 0.5f);
          if (spikes)
            a += 0.6f * std::exp(-std::abs(q.x) * 2.0f - std::abs(q.y) * 0.25f) +
                 0.6f * std::exp(-std::abs(q.y) * 2.0f - std::abs(q.x) * 0.25f);
          // The core and both spikes can sum to 2.2 at the centre, hence the cap.
          return glm::vec4(tint, std::min(a * (0.4f + 0.6f * bright), 1.0f));
        });
  }
  const int galaxies = rng.Int(3);
  for (int i = 0; i < galaxies; ++i) {
    DrawGalaxy(canvas, {rng.Uniform(0.1f, 0.9f), rng.Uniform(0.1f, 0.9f)},
               rng.Uniform(0.06f, 0.18f), rng);
  }
  // Planets, largest last so it sits in front.
  const glm::vec2 light =
      glm::normalize(glm::vec2(rng.Uniform(-1.0f, 1.0f), rng.Uniform(-1.0f, 0.5f)));
  const int planets = 1 + rng.Int(3);
  std::vector<float> radii;
  for (int i = 0; i < planets; ++i) radii.push_back(rng.Uniform(0.03f, 0.12f));
  std::sort(radii.begin(), radii.end());
  // Enlarging after the sort keeps the order, as 0.2 exceeds the earlier maximum of 0.12. There is
  // at least one planet, so back() is valid.
  if (rng.Chance(0.5f)) radii.back() = rng.Uniform(0.2f, 0.35f);
  for (float r : radii) {
    DrawPlanet(canvas, {rng.Uniform(0.1f, 0.9f), rng.Uniform(0.1f, 0.9f)}, r, light, rng);
  }
  // An asteroid belt of lumpy rocks.
  if (rng.Chance(0.5f)) {
    const float y0 = rng.Uniform(0.2f, 0.8f), slope = rng.Uniform(-0.3f, 0.3f);
    for (int i = 0; i < 70; ++i) {
      const float x = rng.Uniform();
      const glm::vec2 c(x, y0 + slope * (x - 0.5f) + rng.Uniform(-0.05f, 0.05f));
      // Squaring favours small rocks between 0.002 and 0.014.
      const float r = 0.002f + 0.012f * std::pow(rng.Uniform(), 2.0f);
      const uint32_t as = rng.Seed();
      // The noise is scaled by r, so lumps keep their proportion at any size, and the 1.5 r box
      // leaves room for bulges of 0.4 r.
      canvas.Fill(
          Around(c, r * 1.5f),
          [&](glm::vec2 p) { return SdCircle(p, c, r) + r * 0.4f * Fbm((p - c) / r, as, 3); },
          [&](glm::vec2 p) {
            const glm::vec2 q = (p - c) / r;
            // Brightness follows the offset towards the light, with a floor of 0.05 so the dark
            // side does not turn fully black.
            const float lit = std::clamp(0.5f + 0.6f * glm::dot(q, light), 0.05f, 1.0f);
            return Color(0.55f, 0.5f, 0.45f) * lit * (0.8f + 0.3f * Noise(q * 4.0f, as + 1u));
          });
    }
  }
}

}  // namespace picgen
