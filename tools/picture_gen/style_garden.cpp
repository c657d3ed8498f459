/*
 * Paints three seeded pictures: massed flowers, butterflies over foliage, and a table of food.
 * Each painter builds one Rng from its seed and shares it with its helpers by reference, so adding
 * or removing a draw changes what follows. A Shade pass lays the base coat, then Fill calls stack
 * shapes in painter's order, with later items tending to be larger. Fill takes a bounding box, a
 * signed distance that is negative inside, and a colour function, all in a unit square whose y
 * grows downward.
 */
#include <array>

#include "paint.h"
#include "props.h"

namespace picgen {
namespace {

// Dense foliage backdrop: overlapping leaves in several greens.
void PaintFoliage(Canvas& canvas, Rng& rng, Color green, int leaves) {
  const uint32_t s = rng.Seed();
  canvas.Shade([&](glm::vec2 uv, Color& out) {
    out = green * (0.45f + 0.35f * Fbm(uv * 6.0f, s, 5) + 0.2f * Fbm(uv * 60.0f, s + 1u, 3));
  });
  for (int i = 0; i < leaves; ++i) {
    const glm::vec2 c(rng.Uniform(-0.05f, 1.05f), rng.Uniform(-0.05f, 1.05f));
    const float len = rng.Uniform(0.03f, 0.09f), angle = rng.Uniform(0.0f, 2.0f * kPi);
    const Color leaf =
        green * rng.Uniform(0.45f, 1.15f) + Color(rng.Uniform(-0.05f, 0.08f), 0.0f, 0.0f);
    canvas.Fill(
        Around(c, len),
        [&](glm::vec2 p) {
          const glm::vec2 q = Rotate(p - c, -angle);
          // Two circle arcs meeting at points: the classic leaf.
          const float w = len * 0.38f;
          // The arc centres sit at y = -off and +off, and rr = off + w makes the arcs cross at x =
          // -len / 2 and +len / 2. For len 0.1, w is 0.038, off about 0.0139 and rr about 0.0519,
          // and sqrt(rr * rr - off * off) gives back 0.05.
          const float off = (len * len * 0.25f - w * w) / (2.0f * w);
          const float rr = off + w;
          return std::max(glm::length(q - glm::vec2(0.0f, off)),
                          glm::length(q + glm::vec2(0.0f, off))) -
                 rr;
        },
        [&](glm::vec2 p) {
          const glm::vec2 q = Rotate(p - c, -angle) / len;
          // The first term is the midrib along y = 0. The second peaks where abs(q.x) + 1.2 *
          // abs(q.y) is 0.09, 0.27, 0.45 and so on, which gives slanted side veins at half
          // strength.
          const float vein =
              Smooth(0.03f, 0.0f, std::abs(q.y)) +
              0.5f *
                  Smooth(0.05f, 0.0f,
                         std::abs(std::fmod(std::abs(q.x) + std::abs(q.y) * 1.2f, 0.18f) - 0.09f));
          return leaf * (0.8f + 0.25f * q.y * 2.0f) * (1.0f + 0.35f * vein);
        });
  }
}

// Draws one flower of a random kind, centred on c and sized by r. The branches take different
// numbers of values from rng, so the caller's later flowers depend on which kind came up here.
void DrawFlowerHead(Canvas& canvas, glm::vec2 c, float r, Color petal, Color heart, Rng& rng) {
  const int kind = rng.Int(4);
  const float angle = rng.Uniform(0.0f, kPi);
  if (kind == 0) {  // daisy: many thin petals
    DrawBlossom(canvas, c, r, 14 + rng.Int(10), angle, petal, heart, 0.9f);
  } else if (kind == 1) {  // layered bloom: two rings of round petals
    DrawBlossom(canvas, c, r, 5 + rng.Int(3), angle, petal * 0.8f, petal, 0.1f);
    DrawBlossom(canvas, c, r * 0.65f, 5 + rng.Int(3), angle + 0.5f, petal * 1.1f, heart, 0.2f);
  } else if (kind == 2) {  // rose: a spiral of shaded rings
    canvas.Fill(
        Around(c, r * 1.05f),
        [&](glm::vec2 p) {
          return SdCircle(p, c, r) + r * 0.1f * std::sin(std::atan2(p.y - c.y, p.x - c.x) * 5.0f);
        },
        [&](glm::vec2 p) {
          const glm::vec2 q = (p - c) / r;
          const float a = std::atan2(q.y, q.x), d = glm::length(q);
          // Subtracting the angle once turns concentric rings into a spiral: the pattern moves
          // outward by 2 * pi / 26, about 0.24 of the radius, for each full turn, and closes where
          // atan2 wraps.
          const float spiral = std::sin(d * 26.0f - a + angle);
          return petal * (0.7f + 0.15f * spiral + 0.3f * d);
        });
  } else {  // star flower with pointed petals and a ring of stamens
    DrawBlossom(canvas, c, r, 5 + rng.Int(2), angle, petal, heart, 1.0f);
    for (int k = 0; k < 8; ++k) {
      const glm::vec2 d =
          c + glm::vec2(std::cos(k * 0.785f + angle), std::sin(k * 0.785f + angle)) * r * 0.35f;
      canvas.Fill(
          Around(d, r * 0.1f), [&](glm::vec2 p) { return SdCircle(p, d, r * 0.05f); },
          [&](glm::vec2) { return heart * 0.6f; });
    }
  }
}

}  // namespace

void PaintFlowers(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  const Color green =
      Hsv(rng.Uniform(0.22f, 0.38f), rng.Uniform(0.5f, 0.8f), rng.Uniform(0.4f, 0.65f));
  PaintFoliage(canvas, rng, green, 500);
  // A palette of three to five hues, so each picture has its own character.
  const int hues = 3 + rng.Int(3);
  std::vector<Color> palette;
  const float baseHue = rng.Uniform();
  const float spread = rng.Uniform(0.08f, 0.5f);
  for (int i = 0; i < hues; ++i) {
    // The hue can leave the range 0 to 1: a spread of 0.5 at i = 4 adds 2.0 to baseHue, and the
    // jitter can push a small baseHue below 0. Hsv has to accept such values.
    palette.push_back(Hsv(baseHue + spread * float(i) + rng.Uniform(-0.03f, 0.03f),
                          rng.Uniform(0.35f, 0.95f), rng.Uniform(0.8f, 1.0f)));
  }
  const Color hearts[] = {{1.0f, 0.8f, 0.15f}, {0.45f, 0.25f, 0.1f}, {1.0f, 0.95f, 0.7f}};
  const int flowers = 260 + rng.Int(200);
  for (int i = 0; i < flowers; ++i) {
    const float t = float(i) / float(flowers);  // grow towards the end so big heads sit on top
    const glm::vec2 c(rng.Uniform(-0.03f, 1.03f), rng.Uniform(-0.03f, 1.03f));
    // The radius is 0.012 for the first head and between about 0.042 and 0.072 for the last ones.
    const float r = 0.012f + 0.06f * t * rng.Uniform(0.5f, 1.0f);
    DrawFlowerHead(canvas, c, r, palette[size_t(rng.Int(hues))] * rng.Uniform(0.8f, 1.05f),
                   hearts[rng.Int(3)], rng);
  }
}

// Builds three layers: 800 leaves, 120 small blossoms, then 30 to 59 butterflies. A butterfly's
// wings and body are separate fills in the same local frame, so they tilt and scale together.
void PaintButterflies(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  const Color green =
      Hsv(rng.Uniform(0.2f, 0.45f), rng.Uniform(0.3f, 0.7f), rng.Uniform(0.45f, 0.7f));
  PaintFoliage(canvas, rng, green, 800);
  for (int i = 0; i < 120; ++i) {
    DrawBlossom(canvas, {rng.Uniform(), rng.Uniform()}, rng.Uniform(0.008f, 0.02f), 5,
                rng.Uniform(0.0f, kPi), Hsv(rng.Uniform(), 0.3f, 1.0f), Color(1.0f, 0.85f, 0.3f),
                0.2f);
  }
  const int count = 30 + rng.Int(30);
  for (int i = 0; i < count; ++i) {
    const float t = float(i) / float(count);
    const glm::vec2 c(rng.Uniform(0.03f, 0.97f), rng.Uniform(0.03f, 0.97f));
    const float size = 0.035f + 0.07f * t * rng.Uniform(0.5f, 1.0f);
    const float angle = rng.Uniform(-0.6f, 0.6f);
    const Color wing = Hsv(rng.Uniform(), rng.Uniform(0.6f, 1.0f), rng.Uniform(0.75f, 1.0f));
    const Color edge = rng.Chance(0.6f) ? Color(0.06f) : Hsv(rng.Uniform(), 0.8f, 0.5f);
    const Color spot = Hsv(rng.Uniform(), rng.Uniform(0.0f, 0.8f), 1.0f);
    const float upper = rng.Uniform(0.9f, 1.2f), lower = rng.Uniform(0.55f, 0.8f);
    const uint32_t s = rng.Seed();
    // Undoes the tilt and divides by size, so the shapes below describe an upright butterfly at
    // unit scale. Distances measured in this frame must be multiplied by size again before Fill
    // gets them.
    auto local = [&](glm::vec2 p) { return Rotate(p - c, -angle) / size; };
    auto wings = [&](glm::vec2 q) {
      const glm::vec2 m(std::abs(q.x), q.y);  // mirror symmetry
      // Negative y is up, so the ellipse at -0.28 is the upper wing and the one at 0.3 the lower.
      // Taking the smaller distance joins them into one shape.
      const float fore = SdEllipse(Rotate(m - glm::vec2(0.45f, -0.28f), 0.5f), glm::vec2(0.0f),
                                   glm::vec2(0.5f * upper, 0.3f));
      const float hind = SdEllipse(Rotate(m - glm::vec2(0.32f, 0.3f), -0.4f), glm::vec2(0.0f),
                                   glm::vec2(0.36f * lower, 0.26f));
      return std::min(fore, hind);
    };
    canvas.Fill(
        Around(c, size * 1.1f), [&](glm::vec2 p) { return wings(local(p)) * size; },
        [&](glm::vec2 p) {
          const glm::vec2 q = local(p);
          const glm::vec2 m(std::abs(q.x), q.y);
          const float border = Smooth(-0.09f, -0.04f, wings(q));
          // The sine is zero along rays from the body. Multiplying by the distance from the centre
          // turns the angle into roughly a sideways offset, which keeps the veins equally thin out
          // to the wing tip.
          const float veins =
              Smooth(0.04f, 0.0f, std::abs(std::sin(std::atan2(m.y, m.x) * 7.0f)) * glm::length(m));
          const float eye = glm::length(m - glm::vec2(0.55f, -0.3f));
          Color col = wing * (0.8f + 0.3f * Fbm(m * 6.0f, s, 3));
          col = Mix(col, spot, Smooth(0.12f, 0.09f, eye));
          // The two Smooth factors overlap only between 0.03 and 0.06 from the eye's centre, which
          // leaves a thin ring inside the spot.
          col =
              Mix(col, edge, Smooth(0.06f, 0.04f, eye) * Smooth(0.03f, 0.05f, eye) + veins * 0.6f);
          col = Mix(col, edge, border);
          // White dots along the border, as on many swallowtails.
          const float dots =
              Smooth(0.45f, 0.3f, std::abs(std::sin(std::atan2(m.y - 0.0f, m.x - 0.1f) * 16.0f)));
          col = Mix(col, Color(1.0f), border * dots * 0.8f);
          return col;
        });
    // Filled after the wings to cover the seam between the mirrored halves. The antennae start at
    // y = -0.4, inside the body, which ends at -0.45.
    canvas.Fill(
        Around(c, size * 0.6f),
        [&](glm::vec2 p) {
          const glm::vec2 q = local(p);
          const float body = SdEllipse(q, glm::vec2(0.0f), glm::vec2(0.06f, 0.45f));
          const float antennae =
              std::min(SdSegment(q, glm::vec2(0.0f, -0.4f), glm::vec2(0.2f, -0.75f), 0.012f),
                       SdSegment(q, glm::vec2(0.0f, -0.4f), glm::vec2(-0.2f, -0.75f), 0.012f));
          return std::min(body, antennae) * size;
        },
        [&](glm::vec2 p) { return Color(0.08f) + Color(0.1f) * Noise(local(p) * 20.0f, s + 1u); });
  }
}

// Paints the table, then 80 to 119 items, each a shadow followed by one of five foods. A later
// item and its shadow lie over earlier ones.
void PaintFood(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  // Gingham or wood-plank table.
  const Color cloth = Hsv(rng.Uniform(), rng.Uniform(0.5f, 0.8f), rng.Uniform(0.65f, 0.9f));
  const bool gingham = rng.Chance(0.6f);
  const float check = rng.Uniform(18.0f, 30.0f);
  const uint32_t s = rng.Seed();
  canvas.Shade([&](glm::vec2 uv, Color& out) {
    Color c;
    if (gingham) {
      const float a = std::sin(uv.x * check * kPi) > 0.0f ? 1.0f : 0.0f;
      const float b = std::sin(uv.y * check * kPi) > 0.0f ? 1.0f : 0.0f;
      // The sum a + b is 0, 1 or 2, giving cloth shares of 0, 0.45 and 0.9 for plain squares,
      // single stripes and crossings.
      c = Mix(Color(0.97f), cloth, 0.45f * (a + b));
      const float weave = std::sin(uv.x * 1400.0f) * std::sin(uv.y * 1400.0f);
      c *=
          0.85f + 0.05f * weave + 0.08f * Fbm(uv * 30.0f, s, 3) + 0.12f * Fbm(uv * 4.0f, s + 1u, 3);
    } else {
      // Seven planks run down the picture. Adding plank * 7.0f moves each to another part of the
      // noise, so grain does not continue across a seam, and the 40 to 3 stretch draws it out
      // along the board.
      const float plank = std::floor(uv.x * 7.0f);
      const float grain = Fbm(glm::vec2(uv.x * 40.0f, uv.y * 3.0f + plank * 7.0f), s, 5);
      c = Color(0.6f, 0.4f, 0.25f) *
          (0.75f + 0.35f * std::sin(grain * 25.0f) * 0.5f + 0.1f * Hash01(int(plank), 0, s));
      if (std::abs(uv.x * 7.0f - plank - 0.5f) > 0.48f) c *= 0.5f;
    }
    out = c;
  });
  const uint32_t sprinkleSeed = rng.Seed();
  const int items = 80 + rng.Int(40);
  for (int i = 0; i < items; ++i) {
    const float t = float(i) / float(items);
    const glm::vec2 c(rng.Uniform(-0.02f, 1.02f), rng.Uniform(-0.02f, 1.02f));
    const float r = rng.Uniform(0.035f, 0.08f) * (0.8f + 0.4f * t);
    const int kind = rng.Int(5);
    const float angle = rng.Uniform(0.0f, 2.0f * kPi);
    // Soft shadow under every item.
    canvas.Fill(
        Around(c + glm::vec2(r * 0.12f), r * 1.3f),
        [&](glm::vec2 p) { return SdCircle(p, c + glm::vec2(r * 0.12f), r * 1.1f); },
        [&](glm::vec2 p) {
          // The fourth component acts as opacity. It falls from 0.3 to 0 exactly at the circle's
          // radius of 1.1 r, so the shadow has no hard rim.
          return glm::vec4(
              0.0f, 0.0f, 0.0f,
              0.3f * Smooth(r * 1.1f, r * 0.7f, glm::length(p - c - glm::vec2(r * 0.12f))));
        });
    if (kind == 0) {  // citrus slice
      const Color fruit = std::array<Color, 4>{Color(1.0f, 0.6f, 0.1f), Color(1.0f, 0.9f, 0.2f),
                                               Color(0.55f, 0.85f, 0.2f),
                                               Color(0.95f, 0.35f, 0.35f)}[size_t(rng.Int(4))];
      const float segs = float(8 + rng.Int(5));
      canvas.Fill(
          Around(c, r), [&](glm::vec2 p) { return SdCircle(p, c, r); },
          [&](glm::vec2 p) {
            const glm::vec2 q = Rotate(p - c, angle) / r;
            const float d = glm::length(q), a = std::atan2(q.y, q.x);
            if (d > 0.9f) return fruit * 0.85f;
            if (d > 0.84f) return Color(1.0f, 0.97f, 0.9f);
            // Adding 100 keeps the value positive, because fmod keeps the sign of its first
            // argument and a can be negative. The result is 0 in the middle of a segment and 0.5
            // at a wall.
            const float seg = std::abs(std::fmod(a / (2.0f * kPi) * segs + 100.0f, 1.0f) - 0.5f);
            const float pulp = 0.8f + 0.25f * Noise(glm::vec2(d * 30.0f, a * 20.0f), sprinkleSeed);
            const Color c1 = fruit * pulp * (0.85f + 0.3f * d);
            return Mix(Color(1.0f, 0.97f, 0.9f), c1,
                       Smooth(0.44f, 0.38f, seg) * Smooth(0.06f, 0.12f, d));
          });
    } else if (kind == 1) {  // donut with icing and sprinkles
      const Color icing = Hsv(rng.Uniform(), rng.Uniform(0.3f, 0.7f), rng.Uniform(0.6f, 1.0f));
      canvas.Fill(
          Around(c, r),
          [&](glm::vec2 p) { return std::max(SdCircle(p, c, r), -SdCircle(p, c, r * 0.3f)); },
          [&](glm::vec2 p) {
            const glm::vec2 q = (p - c) / r;
            const float d = glm::length(q), a = std::atan2(q.y, q.x);
            const float rim =
                0.82f + 0.06f * std::sin(a * 7.0f + angle) + 0.03f * std::sin(a * 17.0f);
            if (d > rim || d < 0.4f)
              return Color(0.8f, 0.55f, 0.3f) * (0.8f + 0.3f * (1.0f - std::abs(d - 0.65f) * 3.0f));
            // The cell id decides the sprinkle: the low 8 bits give a direction in radians, the
            // bits from 8 up keep about one cell in three, and bits 12 to 19 pick the hue. A pixel
            // tests only its own cell's site, so a sprinkle cannot run into the next cell.
            const Cell cell = Worley(q * 7.0f, sprinkleSeed + uint32_t(i));
            const glm::vec2 dir(std::cos(float(cell.id & 255u)), std::sin(float(cell.id & 255u)));
            const float along = std::abs(glm::dot(q * 7.0f - cell.site, dir));
            const float across = std::abs(glm::dot(q * 7.0f - cell.site, glm::vec2(-dir.y, dir.x)));
            if ((cell.id >> 8) % 3 == 0 && along < 0.28f && across < 0.08f) {
              return Hsv(float((cell.id >> 12) & 255u) / 255.0f, 0.8f, 1.0f);
            }
            return icing * (0.9f + 0.2f * (0.7f - d));
          });
    } else if (kind == 2) {  // cookie with chocolate chips
      const uint32_t cs = rng.Seed();
      canvas.Fill(
          Around(c, r * 1.1f),
          [&](glm::vec2 p) {
            return SdCircle(p, c, r * 0.9f) + r * 0.08f * Fbm((p - c) / r * 3.0f, cs, 3);
          },
          [&](glm::vec2 p) {
            const glm::vec2 q = (p - c) / r;
            const Cell chip = Worley(q * 4.5f, cs + 1u);
            Color dough = Color(0.85f, 0.62f, 0.35f) * (0.8f + 0.3f * Fbm(q * 12.0f, cs + 2u, 3));
            // Only odd ids hold a chip. The chocolate darkens from a factor of 1.2 at the site to
            // 0.76 at the rim.
            if (chip.f1 < 0.22f && (chip.id & 1u))
              dough = Color(0.25f, 0.13f, 0.07f) * (1.2f - chip.f1 * 2.0f);
            return dough;
          });
    } else if (kind == 3) {  // cherries or berries
      const int n = 2 + rng.Int(3);
      const Color berry = rng.Chance(0.5f) ? Color(0.75f, 0.05f, 0.1f) : Color(0.2f, 0.15f, 0.5f);
      for (int k = 0; k < n; ++k) {
        const glm::vec2 b =
            c + glm::vec2(std::cos(angle + k * 2.1f), std::sin(angle + k * 2.1f)) * r * 0.4f;
        const float br = r * 0.35f;
        // All stems of a cluster meet at this point above it. Each stem is filled before its
        // berry, which then hides the lower end.
        const glm::vec2 stemEnd = c + glm::vec2(0.0f, -r * 0.9f);
        // The berry may lie on either side of stemEnd, so the box sorts the coordinates. Its 0.01
        // margin exceeds the stem's half-width, which stays below 0.003.
        canvas.Fill(
            {std::min(b.x, stemEnd.x) - 0.01f, std::min(b.y, stemEnd.y) - 0.01f,
             std::max(b.x, stemEnd.x) + 0.01f, std::max(b.y, stemEnd.y) + 0.01f},
            [&](glm::vec2 p) { return SdSegment(p, b, stemEnd, r * 0.03f); },
            [&](glm::vec2) { return Color(0.3f, 0.45f, 0.15f); });
        canvas.Fill(
            Around(b, br * 1.1f), [&](glm::vec2 p) { return SdCircle(p, b, br); },
            [&](glm::vec2 p) {
              const glm::vec2 q = (p - b) / br;
              const float hl = Smooth(0.35f, 0.1f, glm::length(q + glm::vec2(0.35f, 0.35f)));
              return Mix(berry * (1.0f - 0.5f * glm::length(q)), Color(1.0f), hl * 0.8f);
            });
      }
    } else {  // macaron seen from above
      const Color shell = Hsv(rng.Uniform(), rng.Uniform(0.25f, 0.6f), rng.Uniform(0.75f, 1.0f));
      canvas.Fill(
          Around(c, r * 0.8f), [&](glm::vec2 p) { return SdCircle(p, c, r * 0.7f); },
          [&](glm::vec2 p) {
            // Dividing by the drawn radius puts the outline at d = 1, so the ridged feet take up
            // the outer 0.12.
            const glm::vec2 q = (p - c) / (r * 0.7f);
            const float d = glm::length(q);
            const float feet =
                d > 0.88f ? 0.75f + 0.25f * std::sin(std::atan2(q.y, q.x) * 40.0f) : 1.0f;
            const float dome = 1.05f - 0.35f * glm::length(q + glm::vec2(0.3f, 0.3f));
            return shell * dome * feet * (0.95f + 0.08f * Noise(q * 12.0f, sprinkleSeed + 9u));
          });
    }
  }
}

}  // namespace picgen
