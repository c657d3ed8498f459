/*
 * Paints four full-canvas abstract styles from a seed. Each painter draws a palette and its
 * parameters from one Rng first, then passes Canvas::Shade a per-pixel lambda that reads those
 * values. The draws form one sequence, so adding, removing or reordering one changes what follows
 * for the same seed. Noise layers take s plus a small offset, which keeps them from lining up. The
 * mosaic and quilt sample a shared motif once per tile or patch, so the large design shows through
 * flat pieces.
 */
#include "paint.h"

namespace picgen {
namespace {

// A looping ramp through a handful of harmonious colours (analogous, complementary or triadic
// hues), so pictures stay colourful without turning garish.
struct Palette {
  std::vector<Color> stops;
  // Accepts any t, negative included, because only its fractional part counts. With six stops, t =
  // 0.25 gives x = 1.5, so i = 1 and k = 0.5, halfway between stops 1 and 2. The last stop blends
  // back into the first. The stops must not be empty, as the modulo would divide by zero.
  Color At(float t) const {
    const float n = float(stops.size());
    float x = (t - std::floor(t)) * n;
    // For a tiny negative t the fraction can round up to exactly 1, making x equal to the stop
    // count; the modulo brings that back to stop 0.
    const int i = int(x) % int(stops.size());
    x -= std::floor(x);
    // Smoothstep easing flattens the ramp at each stop, so no crease shows where two blends meet.
    const float k = x * x * (3.0f - 2.0f * x);
    return Mix(stops[size_t(i)], stops[(size_t(i) + 1) % stops.size()], k);
  }
};

// Rotates one of four hue schemes by a random base and returns six stops, the five scheme colours
// plus a pale one at index 2. Hue sums can pass 1 or dip below 0, so this relies on Hsv treating
// hue as cyclic.
Palette PickPalette(Rng& rng) {
  static const float kSchemes[][5] = {{0.0f, 0.06f, 0.12f, 0.5f, 0.56f},
                                      {0.0f, 0.33f, 0.66f, 0.1f, 0.45f},
                                      {0.0f, 0.08f, 0.16f, 0.24f, 0.6f},
                                      {0.0f, 0.5f, 0.05f, 0.55f, 0.25f}};
  const float* scheme = kSchemes[rng.Int(4)];
  const float base = rng.Uniform();
  Palette p;
  for (int i = 0; i < 5; ++i) {
    // The last scheme colour is kept dark to give the ramp a shadow tone.
    const float v = i == 4 ? rng.Uniform(0.3f, 0.45f) : rng.Uniform(0.6f, 1.0f);
    p.stops.push_back(
        Hsv(base + scheme[i] + rng.Uniform(-0.02f, 0.02f), rng.Uniform(0.35f, 0.85f), v));
  }
  // A pale stop for highlights.
  p.stops.insert(p.stops.begin() + 2, Hsv(base + rng.Uniform(), rng.Uniform(0.05f, 0.25f), 0.97f));
  return p;
}

// A picture-wide motif the mosaic and quilt sample their colours from.
Color Motif(glm::vec2 uv, int kind, const Palette& pal, uint32_t seed) {
  const glm::vec2 q = uv - 0.5f;
  const float r = glm::length(q), a = std::atan2(q.y, q.x);
  switch (kind) {
    case 0:  // sunburst
      // A whole number of sine periods per turn hides the jump of atan2 between -pi and pi.
      return pal.At(r * 2.0f + 0.1f * std::sin(a * 12.0f));
    case 1:  // waves
      return pal.At(uv.y * 1.5f + 0.15f * std::sin(uv.x * 12.0f + Fbm(uv * 3.0f, seed, 3) * 3.0f));
    case 2:  // spiral
      // The angle term jumps by exactly 1 at the atan2 cut, which is one full palette loop, so no
      // seam appears.
      return pal.At(a / (2.0f * kPi) + r * 3.0f);
    default:  // marbled clouds
      return pal.At(Fbm(uv * 3.0f + Fbm(uv * 2.0f, seed + 1u, 4), seed, 5) * 1.5f);
  }
}

}  // namespace

void PaintAbstract(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  const Palette pal = PickPalette(rng);
  const uint32_t s = rng.Seed();
  const float scale = rng.Uniform(1.2f, 2.5f), warp = rng.Uniform(1.0f, 2.5f);
  const float bands = rng.Uniform(0.6f, 1.5f);
  canvas.Shade([&](glm::vec2 uv, Color& out) {
    const glm::vec2 p = uv * scale;
    // First of two warp stages: w1 displaces the lookup for w2, and w2 displaces the final noise
    // n. The constant offsets move the two components of each vector to different parts of the
    // noise field.
    const glm::vec2 w1(Fbm(p, s, 5), Fbm(p + glm::vec2(5.2f, 1.3f), s + 1u, 5));
    const glm::vec2 w2(Fbm(p + warp * w1 + glm::vec2(1.7f, 9.2f), s + 2u, 4),
                       Fbm(p + warp * w1 + glm::vec2(8.3f, 2.8f), s + 3u, 4));
    const float n = Fbm(p + warp * w2, s + 4u, 6);
    Color c = pal.At(n * bands + glm::length(w1));
    c *= 0.75f + 0.45f * Smooth(-0.4f, 0.6f, w2.x);
    // Fine marbling veins.
    c = Mix(c, Color(1.0f), 0.35f * Smooth(0.85f, 0.98f, Ridged(p * 3.0f + w2 * 2.0f, s + 5u, 4)));
    out = c;
  });
  // Floating geometric shapes in contrasting colours.
  const int shapes = 18 + rng.Int(25);
  for (int i = 0; i < shapes; ++i) {
    const glm::vec2 c(rng.Uniform(), rng.Uniform());
    const float r = rng.Uniform(0.02f, 0.14f);
    const Color col = pal.At(rng.Uniform() * 3.0f);
    const int kind = rng.Int(4);
    const float angle = rng.Uniform(0.0f, kPi);
    const float alpha = rng.Uniform(0.8f, 1.0f);
    const float rings = rng.Uniform(5.0f, 14.0f);
    // The box must hold the shape at any angle. The farthest point is a corner of the bar, about
    // 1.04 r from the centre, so 1.5 r leaves room for soft edges.
    canvas.Fill(
        Around(c, r * 1.5f),
        [&](glm::vec2 p) {
          const glm::vec2 q = Rotate(p - c, angle);
          switch (kind) {
            case 0:
              return glm::length(q) - r;
            case 1:
              // A ring from 0.65 r to 0.95 r.
              return std::abs(glm::length(q) - r * 0.8f) - r * 0.15f;
            case 2:
              return SdBox(q, glm::vec2(0.0f), glm::vec2(r, r * 0.3f));
            default:
              return SdTriangle(q, glm::vec2(0.0f, -r), glm::vec2(0.87f * r, 0.5f * r),
                                glm::vec2(-0.87f * r, 0.5f * r));
          }
        },
        [&](glm::vec2 p) {
          const float d = glm::length(p - c) / r;
          return glm::vec4(col * (0.85f + 0.2f * std::sin(d * rings)), alpha);
        });
  }
}

void PaintMosaic(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  const Palette pal = PickPalette(rng);
  const int motif = rng.Int(4);
  const uint32_t s = rng.Seed();
  const float cells = rng.Uniform(24.0f, 45.0f);
  const bool glass = rng.Chance(0.35f);  // stained glass: big panes, dark leading, backlit
  const float scale = glass ? cells * 0.45f : cells;
  const Color grout = glass ? Color(0.06f) : Color(0.82f, 0.8f, 0.75f) * rng.Uniform(0.5f, 1.0f);
  canvas.Shade([&](glm::vec2 uv, Color& out) {
    const Cell cell = Worley(uv * scale, s, 0.85f);
    // Worley worked in scaled space, so the site is divided back to uv before the motif is
    // sampled. Every pixel of a tile shares that site and thus one base colour.
    const glm::vec2 centre = cell.site / scale;
    Color c = Motif(centre, motif, pal, s + 1u);
    const float jitter = Hash01(int(cell.id & 0xFFFF), int(cell.id >> 16), s);
    c *= 0.8f + 0.35f * jitter;
    // The two nearest sites are equally far away on a border, so this is 0 there and grows towards
    // the tile's middle.
    const float edge = cell.f2 - cell.f1;
    if (glass) {
      c *= 0.75f + 0.5f * Fbm(uv * scale * 2.0f, s + 2u, 3);
      c += Color(0.15f) * Smooth(0.5f, 0.0f, cell.f1);  // light pooling in each pane
    } else {
      c *= 0.9f + 0.15f * Noise(uv * scale * 6.0f, s + 3u);
      c += Color(0.25f) *
           Smooth(0.25f, 0.0f, glm::length(uv * scale - cell.site + glm::vec2(0.18f)));
    }
    const float line = glass ? 0.12f : 0.07f;
    // Pure grout below half the line width, pure tile above the full width. For glass that means
    // 0.06 and 0.12.
    out = Mix(grout * (0.85f + 0.2f * Noise(uv * 500.0f, s + 4u)), c,
              Smooth(line * 0.5f, line, edge));
  });
}

void PaintKaleidoscope(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  const Palette pal = PickPalette(rng);
  const uint32_t s = rng.Seed();
  const float folds = float(5 + rng.Int(8));
  const float zoom = rng.Uniform(2.0f, 5.0f);
  const float twist = rng.Uniform(-1.5f, 1.5f);
  canvas.Shade([&](glm::vec2 uv, Color& out) {
    const glm::vec2 q = uv - 0.5f;
    const float r = glm::length(q);
    float a = std::atan2(q.y, q.x) + twist * r;
    const float sector = 2.0f * kPi / folds;
    // Adding 100 sectors makes the angle positive before fmod, which would otherwise keep a
    // negative sign. It does not change the result, being a whole number of sectors.
    a = std::fmod(a + 100.0f * sector, sector);
    // With six folds a sector is 60 degrees, so 50 degrees folds to 10. Both wedge edges map to 0,
    // which makes neighbouring wedges meet without a break.
    a = std::min(a, sector - a);  // mirror inside each wedge
    const glm::vec2 p = glm::vec2(std::cos(a), std::sin(a)) * r * zoom;
    const glm::vec2 w(Fbm(p, s, 4), Fbm(p + glm::vec2(3.3f, 7.1f), s + 1u, 4));
    const float n = Fbm(p * 1.5f + 2.5f * w, s + 2u, 6);
    Color c = pal.At(n * 2.0f + r * 1.5f);
    const float rings = std::sin(r * 80.0f + n * 10.0f);
    c *= 0.8f + 0.25f * rings;
    c = Mix(c, Color(1.0f), 0.5f * Smooth(0.9f, 0.98f, Ridged(p * 2.0f + w, s + 3u, 4)));
    c *= Smooth(0.8f, 0.3f, r) * 0.4f + 0.6f;
    out = c;
  });
}

void PaintQuilt(Canvas& canvas, uint32_t seed) {
  Rng rng(seed);
  const Palette pal = PickPalette(rng);
  const int n = 8 + rng.Int(6);
  const uint32_t s = rng.Seed();
  const int motif = rng.Int(4);
  canvas.Shade([&](glm::vec2 uv, Color& out) {
    const glm::vec2 g = uv * float(n);
    const int ix = int(std::floor(g.x)), iy = int(std::floor(g.y));
    const glm::vec2 f = g - glm::floor(g);
    const uint32_t h = Hash(ix, iy, s);
    const Color base = Motif((glm::vec2(ix, iy) + 0.5f) / float(n), motif, pal, s + 1u);
    // The low ten hash bits pick the second colour and the bits above them pick the print, so the
    // two choices do not follow each other.
    const Color other = pal.At(float(h & 1023u) / 1023.0f * 3.0f);
    // Each patch has its own fabric print.
    float m = 0.0f;
    switch ((h >> 10) % 6) {
      case 0:
        m = std::sin((f.x + f.y) * 30.0f) > 0.0f ? 1.0f : 0.0f;
        break;  // stripes
      case 1:
        m = glm::length(glm::fract(f * 6.0f) - 0.5f) < 0.22f ? 1.0f : 0.0f;
        break;  // dots
      case 2:
        m = (int(f.x * 8.0f) + int(f.y * 8.0f)) % 2 == 0 ? 1.0f : 0.0f;
        break;  // checks
      case 3:
        m = f.y > f.x ? 1.0f : 0.0f;
        break;  // half squares
      case 4:
        m = std::abs(glm::length(f - 0.5f) - 0.3f) < 0.07f ? 1.0f : 0.0f;
        break;  // ring
      default:
        m = Smooth(0.0f, 0.2f, Fbm(f * 4.0f + float(ix * 7 + iy), s + 2u, 3));
        break;  // paisley-ish
    }
    Color c = Mix(base, other, m * 0.7f);
    // Every fabric also carries a faint sprig print, so no patch is plain.
    const float sprigs = Smooth(0.35f, 0.6f, Noise(g * 9.0f, s + 4u));
    c = Mix(c, Mix(c, Color(1.0f), 0.5f), sprigs * 0.35f);
    const float weave = std::sin(uv.x * 1800.0f) * std::sin(uv.y * 1800.0f);
    c *= 0.88f + 0.06f * weave + 0.14f * Fbm(uv * 40.0f, s + 3u, 3);
    // Seams and running stitches.
    const float seam = std::min(std::min(f.x, 1.0f - f.x), std::min(f.y, 1.0f - f.y));
    c *= 0.7f + 0.3f * Smooth(0.0f, 0.05f, seam);
    // Stitches lie 0.08 inside the seam. Along any side one of f.x and f.y is nearly constant, so
    // their sum can dash horizontal and vertical runs alike, 20 periods per patch with thread on
    // 55 percent of each.
    const float stitch =
        std::abs(seam - 0.08f) < 0.008f && std::fmod((f.x + f.y) * 20.0f, 1.0f) < 0.55f ? 1.0f
                                                                                        : 0.0f;
    out = Mix(c, Color(0.98f, 0.95f, 0.85f), stitch * 0.85f);
  });
}

}  // namespace picgen
