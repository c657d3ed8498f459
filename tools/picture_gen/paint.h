#pragma once

// Painting toolkit shared by the picture styles: seeded randomness, noise, colour helpers and a
// float canvas with anti-aliased shape filling. Coordinates are in picture units: (0, 0) is the
// top-left corner, (1, 1) the bottom-right, whatever the pixel size.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "picture_gen.h"

namespace picgen {

using Color = glm::vec3;
constexpr float kPi = 3.14159265358979f;

// Small, fast and the same on every platform (std distributions are not).
class Rng {
 public:
  // The seed is scrambled first so that nearby seeds do not give shifted copies of one stream.
  explicit Rng(uint64_t seed) : state_(Mix(seed ^ 0x632BE59BD9B4E019ull)) {}
  uint64_t Next() { return Mix(state_ += 0x9E3779B97F4A7C15ull); }
  float Uniform() { return float(Next() >> 40) * (1.0f / 16777216.0f); }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
  int Int(int n) { return int(Next() % uint64_t(n)); }  // 0..n-1
  bool Chance(float p) { return Uniform() < p; }
  uint32_t Seed() { return uint32_t(Next()); }

 private:
  static uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t state_;
};

uint32_t Hash(uint32_t x);
uint32_t Hash(int x, int y, uint32_t seed);
inline float Hash01(int x, int y, uint32_t seed) {
  return float(Hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

// Gradient noise in about [-1, 1], and sums of octaves of it.
float Noise(glm::vec2 p, uint32_t seed);
float Fbm(glm::vec2 p, uint32_t seed, int octaves, float gain = 0.5f);
// Sharp-crested noise in [0, 1] for mountain ridges and veins.
float Ridged(glm::vec2 p, uint32_t seed, int octaves);
float Noise1(float x, uint32_t seed);
float Fbm1(float x, uint32_t seed, int octaves, float gain = 0.5f);

// Nearest and second-nearest feature points of a jittered grid.
struct Cell {
  float f1 = 1e9f, f2 = 1e9f;
  glm::vec2 site{0.0f};
  uint32_t id = 0;
};
Cell Worley(glm::vec2 p, uint32_t seed, float jitter = 0.9f);

inline float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
Color Hsv(float h, float s, float v);  // h in turns (wraps)
// Cosine palette: a + b * cos(2 pi (c t + d)).
Color CosPalette(float t, Color a, Color b, Color c, Color d);
inline Color Mix(Color a, Color b, float t) { return a + (b - a) * t; }
float Luma(Color c);

// Signed distances (negative inside), in picture units.
inline float SdCircle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }
float SdBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float round = 0.0f);
float SdSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r);
float SdEllipse(glm::vec2 p, glm::vec2 c, glm::vec2 radii);  // approximate, fine for shading
float SdTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c);
float SdPolygon(glm::vec2 p, const std::vector<glm::vec2>& poly);
inline glm::vec2 Rotate(glm::vec2 p, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// Splits [0, n) into chunks over the machine's cores.
void ParallelFor(int n, const std::function<void(int begin, int end)>& job);

struct Box {
  float x0, y0, x1, y1;
};
inline Box Around(glm::vec2 c, float r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }

class Canvas {
 public:
  explicit Canvas(int size) : size_(size), px_(size_t(size) * size, Color(0.0f)) {}
  int size() const { return size_; }
  float pixel() const { return 1.0f / float(size_); }
  Color& at(int x, int y) { return px_[size_t(y) * size_ + x]; }
  const Color& at(int x, int y) const { return px_[size_t(y) * size_ + x]; }
  glm::vec2 Uv(int x, int y) const {
    return {(float(x) + 0.5f) / float(size_), (float(y) + 0.5f) / float(size_)};
  }
  Color Sample(glm::vec2 uv) const;  // bilinear, clamped to the edges

  // f(uv, colour&) for every pixel whose centre has y0 <= uv.y < y1, in parallel.
  template <class F>
  void Shade(F&& f, float y0 = 0.0f, float y1 = 1.0f) {
    const int r0 = std::clamp(int(std::ceil(y0 * size_ - 0.5f)), 0, size_);
    const int r1 = std::clamp(int(std::ceil(y1 * size_ - 0.5f)), r0, size_);
    ParallelFor(r1 - r0, [&](int begin, int end) {
      for (int y = r0 + begin; y < r0 + end; ++y) {
        for (int x = 0; x < size_; ++x) f(Uv(x, y), at(x, y));
      }
    });
  }

  // Paints the shape sdf(uv) < 0 inside box with colour(uv), anti-aliased over one pixel.
  // colour may return a Color or a glm::vec4 whose w scales the opacity.
  template <class D, class C>
  void Fill(const Box& box, D&& sdf, C&& colour, float opacity = 1.0f) {
    const int x0 = std::max(0, int(std::floor(box.x0 * size_ - 1)));
    const int x1 = std::min(size_ - 1, int(std::ceil(box.x1 * size_ + 1)));
    const int y0 = std::max(0, int(std::floor(box.y0 * size_ - 1)));
    const int y1 = std::min(size_ - 1, int(std::ceil(box.y1 * size_ + 1)));
    if (x0 > x1 || y0 > y1) return;
    auto rows = [&](int begin, int end) {
      for (int y = y0 + begin; y < y0 + end; ++y) {
        for (int x = x0; x <= x1; ++x) {
          const glm::vec2 uv = Uv(x, y);
          const float d = sdf(uv);
          const float cover = std::clamp(0.5f - d * float(size_), 0.0f, 1.0f) * opacity;
          if (cover <= 0.0f) continue;
          Blend(at(x, y), colour(uv), cover);
        }
      }
    };
    const int height = y1 - y0 + 1;
    if (int64_t(height) * (x1 - x0 + 1) > 160000) {
      ParallelFor(height, rows);
    } else {
      rows(0, height);
    }
  }

  // Final 8-bit image with a fine film grain so no area is ever perfectly flat.
  Image ToImage(uint32_t seed, float grain = 0.025f) const;

 private:
  static void Blend(Color& dst, const Color& src, float a) { dst += (src - dst) * a; }
  static void Blend(Color& dst, const glm::vec4& src, float a) {
    dst += (Color(src) - dst) * (a * std::clamp(src.w, 0.0f, 1.0f));
  }

  int size_;
  std::vector<Color> px_;
};

// Style painters. Each draws a whole picture from its own seed.
void PaintLandscape(Canvas& canvas, uint32_t seed);
void PaintCity(Canvas& canvas, uint32_t seed);
void PaintOcean(Canvas& canvas, uint32_t seed);
void PaintUnderwater(Canvas& canvas, uint32_t seed);
void PaintSpace(Canvas& canvas, uint32_t seed);
void PaintFlowers(Canvas& canvas, uint32_t seed);
void PaintButterflies(Canvas& canvas, uint32_t seed);
void PaintFood(Canvas& canvas, uint32_t seed);
void PaintAbstract(Canvas& canvas, uint32_t seed);
void PaintMosaic(Canvas& canvas, uint32_t seed);
void PaintKaleidoscope(Canvas& canvas, uint32_t seed);
void PaintQuilt(Canvas& canvas, uint32_t seed);

}  // namespace picgen
