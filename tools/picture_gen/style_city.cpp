/*
 * Paints a city by day or night from back to front: sky and stars, four rows of towers, a river
 * mirroring them, boats, then a stone quay with railing, lamps and people. One Rng seeded at the
 * start makes every choice, so a new draw shifts everything after it. The order matters because
 * each layer covers the last and the river reads back what is already painted. Coordinates run
 * from 0 to 1 with y downwards, and the ground and quay heights tie the layers together.
 */
#include "paint.h"
#include "props.h"
#include "scenery.h"

namespace picgen {
namespace {

void PaintStars(Canvas& canvas, Rng& rng, int count, float maxY) {
  for (int i = 0; i < count; ++i) {
    const glm::vec2 c(rng.Uniform(), rng.Uniform() * maxY);
    // Most stars are sized in pixels, so they stay small points at any resolution. About one in
    // twenty gets a fixed extra radius and stands out.
    const float r = canvas.pixel() * rng.Uniform(0.4f, 1.4f) + (rng.Chance(0.05f) ? 0.002f : 0.0f);
    const Color tint = Mix(Color(1.0f), Hsv(rng.Uniform(), 0.5f, 1.0f), rng.Uniform(0.0f, 0.5f));
    const float bright = rng.Uniform(0.4f, 1.0f);
    canvas.Fill(
        Around(c, r * 4.0f), [&](glm::vec2 p) { return SdCircle(p, c, r * 3.0f); },
        [&](glm::vec2 p) {
          const float d = glm::length(p - c) / r;
          // The fourth component is opacity. It falls off as a bell curve and is about 1% of its
          // peak at the 3 r edge, so the cut doesn't show.
          return glm::vec4(tint, bright * std::exp(-d * d * 0.5f));
        });
  }
}

// Colours of one tower. litChance is the share of window cells, from 0 to 1, that use lit instead
// of glass.
struct Facade {
  Color wall, glass, lit;
  float litChance;
};

// One tower: a body with a window grid and an optional crown.
void DrawTower(Canvas& canvas, float x0, float x1, float top, float ground, const Facade& look,
               float haze, Color hazeColour, Rng& rng) {
  const uint32_t seed = rng.Seed();
  const float w = x1 - x0;
  // A whole number of columns, 3 to 10, makes the window grid fit the width exactly. Rows are not
  // fitted, so the lowest one may be cut off by the ground.
  const float cols = float(3 + rng.Int(8));
  const float colW = w / cols;
  const float rowH = colW * rng.Uniform(0.9f, 1.6f);
  const float winW = rng.Uniform(0.45f, 0.75f), winH = rng.Uniform(0.45f, 0.7f);
  const int style = rng.Int(3);  // 0 grid, 1 vertical strips, 2 horizontal bands
  const glm::vec2 centre((x0 + x1) * 0.5f, (top + ground) * 0.5f);
  const glm::vec2 half(w * 0.5f, (ground - top) * 0.5f);
  auto facade = [&](glm::vec2 p) {
    const float cx = (p.x - x0) / colW, cy = (p.y - top) / rowH;
    // The whole part of cx and cy names the window cell and the fraction gives the place inside
    // it, with 0.5 in the middle.
    const float fx = cx - std::floor(cx), fy = cy - std::floor(cy);
    bool window = false;
    if (style == 0) window = std::abs(fx - 0.5f) < winW * 0.5f && std::abs(fy - 0.5f) < winH * 0.5f;
    // Ignoring one axis joins the windows of a column or a row into an unbroken strip.
    if (style == 1) window = std::abs(fx - 0.5f) < winW * 0.5f;
    if (style == 2) window = std::abs(fy - 0.5f) < winH * 0.5f;
    const int ix = int(std::floor(cx)), iy = int(std::floor(cy));
    const float grain =
        Noise(glm::vec2(p.x * 600.0f, p.y * 600.0f), seed) + 0.6f * Fbm(p * 40.0f, seed + 1u, 3);
    const float side = (p.x - x0) / w;  // light falls from the left
    Color c = look.wall * (1.05f - 0.3f * side) * (0.92f + 0.12f * grain);
    if (window) {
      // Hashing the cell instead of drawing from rng gives every point of a pane the same answer,
      // whatever order points are visited in.
      const float h = Hash01(ix, iy, seed);
      const Color pane = h < look.litChance ? look.lit * (0.75f + 0.5f * Hash01(iy, ix, seed))
                                            : look.glass * (0.7f + 0.5f * h);
      c = pane * (0.95f + 0.1f * grain);
    }
    // Haze goes on last so that walls and windows fade alike.
    return Mix(c, hazeColour, haze);
  };
  canvas.Fill(
      {x0, top, x1, ground}, [&](glm::vec2 p) { return SdBox(p, centre, half); }, facade);
  // Crowns: a stepped top, an antenna or a spire.
  const int crown = rng.Int(4);
  const Color trim = Mix(look.wall * 0.7f, hazeColour, haze);
  if (crown == 1) {
    // Half as high as its offset would allow twice over, the block rests exactly on the roof.
    // Reusing facade continues the window grid upwards, since floor also works for the negative
    // rows above top.
    const glm::vec2 c(centre.x, top - w * 0.12f);
    canvas.Fill(
        Around(c, w), [&](glm::vec2 p) { return SdBox(p, c, glm::vec2(w * 0.35f, w * 0.12f)); },
        facade);
  } else if (crown == 2) {
    const glm::vec2 a(centre.x, top), b(centre.x, top - w * rng.Uniform(0.5f, 1.2f));
    canvas.Fill(
        {a.x - 0.01f, b.y - 0.01f, a.x + 0.01f, a.y},
        [&](glm::vec2 p) {
          // The mast is never thinner than about a pixel, even on narrow, distant towers.
          return SdSegment(p, a, b, std::max(w * 0.015f, canvas.pixel() * 0.6f));
        },
        [&](glm::vec2) { return trim; });
    canvas.Fill(
        Around(b, 0.006f), [&](glm::vec2 p) { return SdCircle(p, b, 0.002f); },
        [&](glm::vec2) { return Color(1.0f, 0.25f, 0.2f); });
  } else if (crown == 3) {
    const glm::vec2 l(x0 + w * 0.1f, top), r(x1 - w * 0.1f, top), apex(centre.x, top - w * 0.9f);
    canvas.Fill(
        {l.x, apex.y, r.x, top}, [&](glm::vec2 p) { return SdTriangle(p, l, r, apex); },
        [&](glm::vec2 p) { return trim * (1.1f - 0.4f * (p.x - l.x) / (r.x - l.x)); });
  }
}

}  // namespace

void PaintCity(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  const bool night = rng.Chance(0.45f);
  SkyLook sky = PickSky(rng);
  // Night replaces all five sky colours, but PickSky has already taken its draws from rng in both
  // cases.
  if (night) {
    sky.top = Color(0.02f, 0.03f, 0.12f) + Color(rng.Uniform(0.0f, 0.05f));
    sky.horizon = Hsv(rng.Uniform(0.55f, 0.8f), 0.6f, 0.35f);
    sky.sun = Color(0.9f, 0.9f, 0.8f);
    sky.cloudLit = Color(0.45f, 0.45f, 0.55f);
    sky.cloudShade = Color(0.12f, 0.12f, 0.2f);
  }
  const float ground = rng.Uniform(0.66f, 0.76f);
  const glm::vec2 sun(rng.Uniform(0.1f, 0.9f), rng.Uniform(0.08f, 0.25f));
  PaintSky(canvas, sky, sun, ground, rng.Uniform(0.0f, 0.2f), rng.Seed());
  // Must follow the sky, which would cover the stars, and precede the towers, which hide those
  // behind them.
  if (night) PaintStars(canvas, rng, 900, ground * 0.8f);

  const Color walls[] = {{0.62f, 0.6f, 0.58f}, {0.7f, 0.45f, 0.35f}, {0.35f, 0.45f, 0.6f},
                         {0.8f, 0.72f, 0.55f}, {0.45f, 0.5f, 0.48f}, {0.85f, 0.82f, 0.78f},
                         {0.55f, 0.35f, 0.4f}, {0.3f, 0.32f, 0.38f}};
  const Color lit = night ? Color(1.0f, 0.82f, 0.45f) : Color(0.95f, 0.95f, 0.85f);
  const int layers = 4;
  for (int layer = 0; layer < layers; ++layer) {
    const float f = float(layer) / float(layers - 1);  // 0 far .. 1 near
    // Haze falls from 0.55 in the farthest row to 0 in the nearest, while the height limit grows
    // from 0.22 to 0.5.
    const float haze = 0.55f * (1.0f - f);
    const float maxH = 0.22f + 0.28f * f;
    // Starts at or beyond the left edge and runs past the right one so the row has no bare ends.
    // The narrowest tower is 0.0245 wide and the largest overlap 0.01, so x advances on every
    // pass.
    float x = rng.Uniform(-0.08f, 0.0f);
    while (x < 1.02f) {
      const float w = rng.Uniform(0.035f, 0.09f) * (0.7f + 0.6f * f);
      const float h = rng.Uniform(0.25f, 1.0f) * maxH;
      Facade look;
      look.wall = walls[rng.Int(8)] * rng.Uniform(0.8f, 1.1f) * (night ? 0.55f : 1.0f);
      look.glass = night ? Color(0.12f, 0.14f, 0.24f) : Mix(sky.top, Color(0.2f, 0.3f, 0.4f), 0.4f);
      look.lit = lit * Mix(Color(1.0f), Hsv(rng.Uniform(), 0.4f, 1.0f), 0.3f);
      look.litChance = night ? rng.Uniform(0.3f, 0.7f) : rng.Uniform(0.05f, 0.2f);
      // Towers reach slightly below the ground line, and the river starts at ground + 0.005, so no
      // gap opens between them.
      DrawTower(canvas, x, x + w, ground - h, ground + 0.01f, look, haze, sky.horizon, rng);
      x += w + rng.Uniform(-0.01f, 0.015f);
    }
  }

  // River with the skyline mirrored in it, then the quay in front.
  const float quay = ground + rng.Uniform(0.14f, 0.2f);
  // The reflection reads from this copy, made after the towers and before the river, boats and
  // quay are painted.
  const Canvas above = canvas;
  const uint32_t ws = rng.Seed();
  const Color water = night ? Color(0.03f, 0.05f, 0.12f) : Color(0.15f, 0.3f, 0.38f);
  canvas.Shade(
      [&](glm::vec2 uv, Color& out) {
        // Runs from 0 at the far bank to 1 at the quay, so ripples grow and the water's own colour
        // takes over towards the viewer.
        const float depth = (uv.y - ground) / (quay - ground);
        const float wave = Noise(glm::vec2(uv.x * 30.0f, uv.y * 500.0f), ws);
        const float ripple = wave * 0.006f * (0.2f + depth);
        // Mirrors y about the ground line: with ground 0.7, a point at 0.75 reads 0.65.
        // Subtracting the ripple's size can only move the sample further up, so it never falls
        // back into the river.
        Color c = above.Sample(glm::vec2(uv.x + ripple, 2.0f * ground - uv.y - std::abs(ripple)));
        // Lights smear into vertical streaks on water.
        c = Mix(c, water, 0.3f + 0.3f * depth);
        c *= 0.85f +
             0.3f * Smooth(-0.3f, 0.6f, Noise(glm::vec2(uv.x * 12.0f, uv.y * 300.0f), ws + 1u));
        out = c;
      },
      ground + 0.005f, quay);
  const int boats = rng.Int(3);
  for (int i = 0; i < boats; ++i) {
    const float y = ground + rng.Uniform(0.3f, 0.9f) * (quay - ground);
    // Boats closer to the viewer lie lower in the picture and are drawn larger.
    DrawSailboat(canvas, {rng.Uniform(0.1f, 0.9f), y}, 0.03f + 0.2f * (y - ground),
                 Hsv(rng.Uniform(), 0.5f, 0.5f), Color(0.95f), rng);
  }
  const Color stone = night ? Color(0.22f, 0.2f, 0.22f) : Color(0.6f, 0.55f, 0.48f);
  const uint32_t qs = rng.Seed();
  canvas.Shade(
      [&](glm::vec2 uv, Color& out) {
        const float row = (uv.y - quay) * 45.0f;
        // Shifts every second row by half a block to form a bond. Rows start at 0 at the quay's
        // edge, so fmod gets no negative input.
        const float offset = std::fmod(std::floor(row), 2.0f) * 0.5f;
        const float col = uv.x * 14.0f + offset;
        const float fx = col - std::floor(col), fy = row - std::floor(row);
        // Distance to the nearest block edge. Blocks are about three times as wide as high, so
        // each axis has its own factor to keep upright and level joints similar in width.
        const float mortar =
            std::min(std::min(fx, 1.0f - fx) * 4.0f, std::min(fy, 1.0f - fy) * 2.0f);
        const float block = Hash01(int(std::floor(col)), int(std::floor(row)), qs);
        Color c = stone * (0.8f + 0.35f * block) * (0.9f + 0.2f * Fbm(uv * 200.0f, qs, 3));
        c = Mix(stone * 0.4f, c, Smooth(0.0f, 0.15f, mortar));
        if (uv.y < quay + 0.012f) c = stone * 1.2f;  // coping stones
        out = c;
      },
      quay, 1.0f);
  // Railing and lamps.
  const float rail = quay - 0.05f;
  canvas.Fill(
      {0.0f, rail - 0.004f, 1.0f, rail + 0.004f},
      [&](glm::vec2 p) { return std::abs(p.y - rail) - 0.0025f; },
      [&](glm::vec2) { return Color(0.1f, 0.1f, 0.12f); });
  for (float x = 0.02f; x < 1.0f; x += 0.03f) {
    const glm::vec2 a(x, rail), b(x, quay);
    canvas.Fill(
        {x - 0.003f, rail, x + 0.003f, quay},
        [&](glm::vec2 p) { return SdSegment(p, a, b, 0.0015f); },
        [&](glm::vec2) { return Color(0.1f, 0.1f, 0.12f); });
  }
  const int lamps = 3 + rng.Int(3);
  for (int i = 0; i < lamps; ++i) {
    // Each lamp stays in the middle 40% of its own equal slot, so lamps can't bunch up. With four
    // lamps, the second falls between 0.325 and 0.425.
    const float x = (float(i) + rng.Uniform(0.3f, 0.7f)) / float(lamps);
    const glm::vec2 foot(x, quay + 0.005f), head(x, quay - 0.16f);
    canvas.Fill(
        {x - 0.01f, head.y, x + 0.01f, foot.y},
        [&](glm::vec2 p) { return SdSegment(p, foot, head, 0.0035f); },
        [&](glm::vec2) { return Color(0.08f, 0.08f, 0.1f); });
    const Color glow = night ? Color(1.0f, 0.85f, 0.5f) : Color(0.95f, 0.95f, 0.85f);
    canvas.Fill(
        Around(head, 0.08f), [&](glm::vec2 p) { return SdCircle(p, head, 0.075f); },
        [&](glm::vec2 p) {
          const float d = glm::length(p - head) / 0.075f;
          // The glow fades to under 2% of its strength at the rim, and it is painted before the
          // solid bulb so that the bulb stays crisp.
          return glm::vec4(glow, (night ? 0.6f : 0.15f) * std::exp(-d * 4.0f));
        });
    canvas.Fill(
        Around(head, 0.02f), [&](glm::vec2 p) { return SdCircle(p, head, 0.011f); },
        [&](glm::vec2) { return glow; });
  }
  // People strolling on the quay.
  const int people = 4 + rng.Int(8);
  for (int i = 0; i < people; ++i) {
    const float x = rng.Uniform(0.03f, 0.97f), h = rng.Uniform(0.05f, 0.07f);
    const glm::vec2 feet(x, quay + rng.Uniform(0.03f, 0.2f));
    const Color coat =
        Hsv(rng.Uniform(), rng.Uniform(0.3f, 0.8f), night ? 0.4f : rng.Uniform(0.4f, 0.9f));
    // The head's centre at 0.9 h and radius of 0.1 h put its top at the full height h.
    const glm::vec2 head = feet - glm::vec2(0.0f, h * 0.9f);
    canvas.Fill(
        Around(feet - glm::vec2(0.0f, h * 0.5f), h),
        [&](glm::vec2 p) {
          const float body = SdBox(p, feet - glm::vec2(0.0f, h * 0.45f),
                                   glm::vec2(h * 0.14f, h * 0.3f), h * 0.08f);
          const float legs = std::min(SdSegment(p, feet - glm::vec2(h * 0.07f, h * 0.2f),
                                                feet - glm::vec2(h * 0.08f, 0.0f), h * 0.04f),
                                      SdSegment(p, feet - glm::vec2(-h * 0.07f, h * 0.2f),
                                                feet + glm::vec2(h * 0.08f, 0.0f), h * 0.04f));
          // Taking the smaller distance merges body and legs into one shape, and the colour
          // function then splits it into dark legs and coat at 0.18 h above the feet.
          return std::min(body, legs);
        },
        [&](glm::vec2 p) { return p.y > feet.y - h * 0.18f ? Color(0.12f) : coat; });
    canvas.Fill(
        Around(head, h * 0.2f), [&](glm::vec2 p) { return SdCircle(p, head, h * 0.1f); },
        [&](glm::vec2) { return Color(0.85f, 0.65f, 0.5f) * (night ? 0.5f : 1.0f); });
  }
}

}  // namespace picgen
