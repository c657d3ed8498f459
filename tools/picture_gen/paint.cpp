/*
 * Supplies the maths that the picture styles draw with: hashes, noise, colour mapping and signed
 * distances, plus the threaded row loop and final conversion behind Canvas. Randomness comes from
 * hashing lattice coordinates with a seed and no state is kept between calls, so pixels can be
 * computed in any order on any thread with the same result. Fbm and Ridged stack Noise, which
 * takes its corner gradients from Hash and Corner. Canvas::ToImage runs last, turning float
 * colours into bytes.
 */
#include "paint.h"

#include <thread>

namespace picgen {

// Each step can be undone (xor-shifts and odd multipliers), so different inputs never share a
// result. Zero maps to zero.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// Hashing y with the seed before x is mixed in keeps (x, y) and (y, x) apart. Negative coordinates
// wrap to unsigned, which is well defined.
uint32_t Hash(int x, int y, uint32_t seed) {
  return Hash(uint32_t(x) * 0x8DA6B343u ^ Hash(uint32_t(y) * 0xD8163841u ^ seed));
}

namespace {

// Runs from 0 to 1 with Fade(0.5) = 0.5. Its first and second derivatives vanish at both ends, so
// no creases show along lattice lines.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Eight gradient directions are plenty for noise that is always summed in octaves.
constexpr float kGradX[8] = {1.0f, 1.0f, -1.0f, -1.0f, 1.41421f, -1.41421f, 0.0f, 0.0f};
// The diagonals have length 1.414, so the axis directions are scaled to match and no direction is
// stronger.
constexpr float kGradY[8] = {1.0f, -1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.41421f, -1.41421f};

// One full hash per lattice row, then a cheap multiply per corner: noise is the hot spot.
inline uint32_t Corner(uint32_t row, int x) {
  // Shifting by 29 leaves the top three bits, an index from 0 to 7 into the gradient tables.
  return ((row ^ (uint32_t(x) * 0x8DA6B343u)) * 0x9E3779B1u) >> 29;
}

}  // namespace

float Noise(glm::vec2 p, uint32_t seed) {
  // Floor, not truncation, keeps cells even across zero: -0.25 falls in cell -1 at offset 0.75.
  const float fx = std::floor(p.x), fy = std::floor(p.y);
  const int ix = int(fx), iy = int(fy);
  const float dx = p.x - fx, dy = p.y - fy;
  const float u = Fade(dx), v = Fade(dy);
  const uint32_t row0 = Hash(uint32_t(iy) * 0xD8163841u ^ seed);
  const uint32_t row1 = Hash(uint32_t(iy + 1) * 0xD8163841u ^ seed);
  const uint32_t g00 = Corner(row0, ix), g10 = Corner(row0, ix + 1);
  const uint32_t g01 = Corner(row1, ix), g11 = Corner(row1, ix + 1);
  const float a = kGradX[g00] * dx + kGradY[g00] * dy;
  const float b = kGradX[g10] * (dx - 1.0f) + kGradY[g10] * dy;
  const float c = kGradX[g01] * dx + kGradY[g01] * (dy - 1.0f);
  const float d = kGradX[g11] * (dx - 1.0f) + kGradY[g11] * (dy - 1.0f);
  // Bilinear blend written out: u = v = 0 leaves a, and u = v = 1 leaves d.
  return 1.2f * (a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v);
}

// Dividing by the summed amplitudes (0.875 for three octaves at gain 0.5) keeps the range of one
// Noise call. At least one octave is needed, or this is 0 / 0. The rotation also doubles the
// frequency, as (1.6, 1.2) has length 2.
float Fbm(glm::vec2 p, uint32_t seed, int octaves, float gain) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise(p, seed + uint32_t(i) * 1013u);
    norm += amp;
    amp *= gain;
    // Rotate between octaves so lattice artefacts do not line up.
    p = glm::vec2(1.6f * p.x - 1.2f * p.y, 1.2f * p.x + 1.6f * p.y) + glm::vec2(3.1f, 1.7f);
  }
  return sum / norm;
}

float Ridged(glm::vec2 p, uint32_t seed, int octaves) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f, weight = 1.0f;
  for (int i = 0; i < octaves; ++i) {
    // Zero crossings of the noise become crests at 1, and squaring sharpens them. The weight
    // carries over, so low ground damps the next octave: noise 0.5 gives n = 0.25 and a weight of
    // 0.375.
    float n = 1.0f - std::abs(Noise(p, seed + uint32_t(i) * 7919u));
    n *= n * weight;
    weight = std::clamp(n * 1.5f, 0.0f, 1.0f);
    sum += amp * n;
    norm += amp;
    amp *= 0.5f;
    p = glm::vec2(1.6f * p.x - 1.2f * p.y, 1.2f * p.x + 1.6f * p.y) + glm::vec2(5.3f, 2.9f);
  }
  return sum / norm;
}

// Samples along a row between lattice lines, so whole-number x does not always give zero.
float Noise1(float x, uint32_t seed) { return Noise(glm::vec2(x, 0.37f), seed); }

float Fbm1(float x, uint32_t seed, int octaves, float gain) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise1(x, seed + uint32_t(i) * 613u);
    norm += amp;
    amp *= gain;
    x = x * 2.03f + 1.7f;
  }
  return sum / norm;
}

Cell Worley(glm::vec2 p, uint32_t seed, float jitter) {
  const int ix = int(std::floor(p.x)), iy = int(std::floor(p.y));
  Cell best;
  for (int y = iy - 1; y <= iy + 1; ++y) {
    for (int x = ix - 1; x <= ix + 1; ++x) {
      const uint32_t h = Hash(x, y, seed);
      // The two halves of one hash place the site. With jitter 0.9 it lies 0.05 to 0.95 of the way
      // across its own cell on each axis.
      const glm::vec2 site(float(x) + 0.5f + jitter * (float(h & 0xFFFF) / 65535.0f - 0.5f),
                           float(y) + 0.5f + jitter * (float(h >> 16) / 65535.0f - 0.5f));
      const float d = glm::length(p - site);
      if (d < best.f1) {
        // The old nearest distance must move down to second place before it is overwritten.
        best.f2 = best.f1;
        best.f1 = d;
        best.site = site;
        best.id = Hash(h);
      } else if (d < best.f2) {
        best.f2 = d;
      }
    }
  }
  return best;
}

Color Hsv(float h, float s, float v) {
  // Wraps the hue and scales it to six sectors: -0.25 becomes 0.75, then 4.5.
  h = (h - std::floor(h)) * 6.0f;
  const Color k =
      glm::clamp(glm::abs(glm::mod(Color(h) + Color(0, 4, 2), 6.0f) - 3.0f) - 1.0f, 0.0f, 1.0f);
  return v * Mix(Color(1.0f), k, s);
}

Color CosPalette(float t, Color a, Color b, Color c, Color d) {
  return a + b * glm::cos(2.0f * kPi * (c * t + d));
}

float Luma(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

float SdBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float round) {
  // The box is shrunk by the radius and grown back at the end, so rounding the corners leaves its
  // outer size unchanged.
  const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(round);
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

float SdSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
  const glm::vec2 pa = p - a, ba = b - a;
  // The clamp holds the nearest point between the ends. The small floor covers a == b, where the
  // shape becomes a circle around a.
  const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-12f), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

float SdEllipse(glm::vec2 p, glm::vec2 c, glm::vec2 radii) {
  const glm::vec2 q = (p - c) / radii;
  const float k = glm::length(q);
  // First-order correction keeps the distance close to true near the outline.
  const glm::vec2 grad = q / (radii * std::max(k, 1e-6f));
  // At the exact centre both k and the gradient are 0, and the floors give a large negative
  // distance instead of a division by zero.
  return (k - 1.0f) / std::max(glm::length(grad), 1e-6f);
}

float SdPolygon(glm::vec2 p, const std::vector<glm::vec2>& poly) {
  float d = 1e9f;
  bool inside = false;
  // j trails i, starting at the last vertex, so the outline closes itself. An empty list skips the
  // loop and returns 1e9, far outside.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const glm::vec2 a = poly[i], b = poly[j];
    d = std::min(d, SdSegment(p, a, b, 0.0f));
    // Counts edges crossed to the right of p; an odd count means inside. Testing > on both ends
    // counts a shared vertex once and skips horizontal edges, so the division is never by zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside ? -d : d;
}

float SdTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return SdPolygon(p, {a, b, c});
}

// Returns only when the whole range is done. The job may run on several threads at once, on ranges
// that do not overlap.
void ParallelFor(int n, const std::function<void(int, int)>& job) {
  if (n <= 0) return;
  // hardware_concurrency may report 0, hence the lower bound of 1.
  const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 16);
  // Aims for at least 8 items a chunk, so small work starts few threads: n = 20 gives at most 2.
  const int chunks = std::min(threads, std::max(1, n / 8));
  if (chunks == 1) {
    job(0, n);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(size_t(chunks - 1));
  for (int i = 1; i < chunks; ++i) {
    // Neighbouring chunks share the same formula for their common edge, so nothing is skipped or
    // repeated: 100 over 3 splits at 33 and 66. The 64-bit product cannot overflow.
    pool.emplace_back(job, int(int64_t(n) * i / chunks), int(int64_t(n) * (i + 1) / chunks));
  }
  job(0, int(int64_t(n) / chunks));
  for (std::thread& t : pool) t.join();
}

Color Canvas::Sample(glm::vec2 uv) const {
  // Pixel centres sit at half steps, hence the 0.5: uv.x = 0.5 on a 4-pixel canvas gives 1.5,
  // midway between pixels 1 and 2.
  const float fx = std::clamp(uv.x * float(size_) - 0.5f, 0.0f, float(size_ - 1));
  const float fy = std::clamp(uv.y * float(size_) - 0.5f, 0.0f, float(size_ - 1));
  const int x0 = int(fx), y0 = int(fy);
  const int x1 = std::min(x0 + 1, size_ - 1), y1 = std::min(y0 + 1, size_ - 1);
  const float tx = fx - float(x0), ty = fy - float(y0);
  return Mix(Mix(at(x0, y0), at(x1, y0), tx), Mix(at(x0, y1), at(x1, y1), tx), ty);
}

Image Canvas::ToImage(uint32_t seed, float grain) const {
  Image image;
  image.width = image.height = size_;
  image.rgb.resize(size_t(size_) * size_ * 3);
  ParallelFor(size_, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      for (int x = 0; x < size_; ++x) {
        // Two uniform values less 1 give grain centred on zero, with small amounts more common
        // than large.
        const float g = (Hash01(x, y, seed) + Hash01(x, y, seed ^ 0x5bd1e995u) - 1.0f) * grain;
        // A canvas-like texture at the scale of a few jigsaw pieces, then a soft shoulder so
        // bright skies and glints keep their detail instead of clipping to flat white.
        const float weave = Fbm(Uv(x, y) * 45.0f, seed ^ 0x68E31DA4u, 3);
        Color c = at(x, y) * (1.0f + g + 0.08f * weave);
        for (int k = 0; k < 3; ++k) {
          // The curve leaves 0.8 with slope 1, so no edge shows, and approaches 1 without passing
          // it: 1.0 becomes about 0.926.
          if (c[k] > 0.8f) c[k] = 0.8f + 0.2f * (1.0f - std::exp((0.8f - c[k]) * 5.0f));
        }
        uint8_t* out = &image.rgb[(size_t(y) * size_ + x) * 3];
        for (int k = 0; k < 3; ++k) {
          out[k] = uint8_t(std::clamp(int(std::lround(c[k] * 255.0f)), 0, 255));
        }
      }
    }
  });
  return image;
}

}  // namespace picgen
