/*
 * Draws the game's own artwork in code: the drawing functions fill an RGBA buffer pixel by pixel
 * and move it into a texture. The cloths share one routine, Cloth, which shades a colour with
 * seeded noise. Background keeps one texture per index for the whole process, and either weaves
 * the cloth on the spot or hands out a flat sheet and gives the job to Loom's thread. That thread
 * does not write to the shared sheet itself: it posts the finished pixels to the engine's
 * main-thread queue, and the posted task swaps them in.
 */
#include "scenes/board_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/board_geometry.h"
#include "platform/core/engine.h"
#include "platform/net/main_thread_queue.h"
#include "scenes/palette.h"

namespace board_art {

namespace {

// Clamps before scaling, since a cast of an out-of-range float to a byte is undefined. The added
// half rounds to nearest: 0.45 gives 114.75 + 0.5 and so 115.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Smooth value noise in [0, 1] on a lattice of `cell` pixels, wrapping at the texture size.
struct ValueNoise {
  int cells;
  std::vector<float> lattice;
  // Takes c * c numbers from the caller's generator, so noises that share a generator depend on
  // the order they are built in.
  ValueNoise(int c, std::mt19937& rng) : cells(c), lattice(c * c) {
    std::uniform_real_distribution<float> d(0, 1);
    for (float& v : lattice) v = d(rng);
  }
  // Blends the four lattice values around the point, first along x on two rows, then between the
  // rows. With 6 cells, u = 0.25 gives x = 1.5: halfway between columns 1 and 2.
  float At(float u, float v) const {
    float x = u * cells, y = v * cells;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // Wraps both indices, negative ones too: with 6 cells, column 6 reads column 0 and column -1
    // reads column 5. That makes opposite edges of the texture meet without a seam.
    auto L = [&](int i, int j) {
      return lattice[((j % cells + cells) % cells) * cells + ((i % cells + cells) % cells)];
    };
    // Smoothstep: its slope is zero at 0 and 1, so the lattice lines do not show as creases.
    auto s = [](float t) { return t * t * (3 - 2 * t); };
    float a = L(x0, y0) + (L(x0 + 1, y0) - L(x0, y0)) * s(fx);
    float b = L(x0, y0 + 1) + (L(x0 + 1, y0 + 1) - L(x0, y0 + 1)) * s(fx);
    return a + (b - a) * s(fy);
  }
};

}  // namespace

engine::TexturePtr GridLines(bool horizontal) {
  // The division has to come out even, or the last cell would be cut short. Five cells, for
  // instance, are 128 pixels each.
  const int size = 640, cell = size / board_geometry::kTemplateGrid;
  std::vector<uint8_t> px(size * size * 4, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int along = horizontal ? y : x;
      // Distance from the pixel's centre to the middle of its cell. In a 128-pixel cell, pixels 62
      // to 65 lie 1.5, 0.5, 0.5 and 1.5 away and get coverage 0.5, 1, 1 and 0.5, which adds up to
      // the three pixels of the line.
      float d = std::fabs(static_cast<float>(along % cell) + 0.5f - cell / 2.0f);
      float a = std::clamp(2.0f - d, 0.0f, 1.0f);  // a 3-pixel line with soft edges
      uint8_t* p = &px[(y * size + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = ToByte(a * 0.45f);
    }
  auto t = engine::Texture::FromRGBA(size, size, std::move(px));
  // The board scales and offsets this texture, so its coordinates can leave 0 to 1; repeating
  // carries the lines on there.
  t->wrap = engine::TextureWrap::Repeat;
  t->name = horizontal ? "lines-horizontal" : "lines-vertical";
  return t;
}

namespace {
// Declared ahead because Felt and MakeBackground call it before its body. The grain arguments set
// the strength of the stripes along x and y; 0 leaves them out.
engine::TexturePtr Cloth(int w, int h, uint32_t seed, float r, float g, float b, float grainX,
                         float grainY);
}

engine::TexturePtr Felt(int w, int h, uint32_t seed) {
  const auto& c = palette::kBackground;
  return Cloth(w, h, seed, c.r, c.g, c.b, 0, 0);
}

namespace {
// Each index has its own fixed seed, so a cloth comes out the same whenever it is woven again at
// the same size. Index 0 and unknown ones take the default, the felt.
engine::TexturePtr MakeBackground(int index, int w = 512, int h = 1024) {
  switch (index) {
    case 1:
      return Cloth(w, h, 11, 0.16f, 0.33f, 0.24f, 0, 0);  // baize
    case 2:
      return Cloth(w, h, 12, 0.30f, 0.34f, 0.42f, 0.6f, 0.6f);  // linen
    case 3:
      return Cloth(w, h, 13, 0.50f, 0.35f, 0.22f, 0.0f, 3.0f);  // wood
    case 4:
      return Cloth(w, h, 14, 0.24f, 0.26f, 0.29f, 0.2f, 0.0f);  // slate
    case 5:
      return Cloth(w, h, 15, 0.78f, 0.70f, 0.56f, 0.3f, 0.3f);  // sand
    case 6:
      return Cloth(w, h, 16, 0.66f, 0.72f, 0.78f, 0.0f, 0.0f);  // mist
    case 7:
      return Cloth(w, h, 17, 0.60f, 0.68f, 0.56f, 0.5f, 0.5f);  // sage
    case 8:
      return Cloth(w, h, 18, 0.11f, 0.15f, 0.26f, 0.0f, 0.0f);  // midnight
    case 9:
      return Cloth(w, h, 19, 0.30f, 0.17f, 0.25f, 0.4f, 0.4f);  // plum
    default:
      return Felt(w, h, 7);
  }
}

// A sheet of the cloth's mean colour, the size of the cloth, for the frames before it is woven.
engine::TexturePtr FlatSheetOf(int index) {
  // Weaves a 16 by 32 miniature and averages it, which costs 512 pixels instead of half a million.
  // Noise and vignette are sampled by fractions of the size, so the miniature's mean comes close
  // to that of the full cloth.
  const engine::TexturePtr tiny = MakeBackground(index, 16, 32);
  uint32_t sum[3] = {0, 0, 0};
  for (size_t i = 0; i < tiny->pixels.size(); i += 4)
    for (int c = 0; c < 3; ++c) sum[c] += tiny->pixels[i + c];
  const size_t n = tiny->pixels.size() / 4;
  // Must be the default size of MakeBackground: Loom later replaces only the pixel buffer, while
  // the texture's width and height stay as set here. Filling with 255 also sets alpha, which the
  // loop below leaves alone.
  std::vector<uint8_t> px(512 * 1024 * 4, 255);
  for (size_t i = 0; i < px.size(); i += 4)
    for (int c = 0; c < 3; ++c) px[i + c] = static_cast<uint8_t>(sum[c] / n);
  auto t = engine::Texture::FromRGBA(512, 1024, std::move(px));
  t->name = "background-" + std::to_string(index);
  return t;
}

// One thread that weaves the cloths asked for ahead, in turn; each woven cloth's pixels go into
// its sheet at a frame start. Joined at exit (a cloth takes tens of milliseconds).
class Loom {
 public:
  // Lets the cloth in hand finish and drops the jobs still queued. The flag is set under the
  // mutex, so the worker cannot miss it between testing its condition and falling asleep. The join
  // comes after the lock is released, because the worker needs the mutex to see the flag.
  ~Loom() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Weave(int index, std::weak_ptr<engine::Texture> sheet,
             std::shared_ptr<engine::MainThreadQueue> queue) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back({index, std::move(sheet), std::move(queue)});
      // The thread starts with the first job, so a process that never weaves ahead has none. It
      // then waits for the mutex held here before it looks at the queue.
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
  }

 private:
  struct Job {
    int index;
    // Weak, so a waiting job does not keep the texture alive.
    std::weak_ptr<engine::Texture> sheet;
    std::shared_ptr<engine::MainThreadQueue> queue;
  };
  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is tested before sleeping, so a job pushed before the thread got here is
        // not missed, and a spurious wake-up goes back to sleep.
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Woven with the mutex released, so Weave can queue more jobs without waiting for this
      // cloth. Only the pixels are kept of the texture made here.
      std::vector<uint8_t> pixels = std::move(MakeBackground(job.index)->pixels);
      // The lambda owns the pixels and is mutable so that it can move them on into the sheet. If
      // the sheet has gone by then, they are dropped.
      job.queue->Post([sheet = job.sheet, pixels = std::move(pixels)]() mutable {
        if (auto t = sheet.lock()) {
          t->pixels = std::move(pixels);
          // The texture object stays the same for its holders, so the version is what marks the
          // new content.
          ++t->version;
        }
      });
    }
  }
  // Guards jobs_ and stop_, which the callers' thread and the worker share.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  std::thread thread_;
};

// A function-local static, so the switch is initialised at first use, whichever caller comes
// first.
bool& WeaveAhead() {
  static bool on = false;
  return on;
}
}  // namespace

// The table is read and written without a lock, so calls must come from one thread.
engine::TexturePtr Background(int index, bool now) {
  // Drawn once per process: each scene load shows them all in the picker, and a cloth takes tens
  // of milliseconds to weave.
  static std::array<engine::TexturePtr, kBackgroundCount> made;
  // Constructed after the table and therefore destroyed before it: the worker is joined while the
  // sheets still exist.
  static Loom loom;
  if (index < 0 || index >= kBackgroundCount) index = 0;
  // An entry once made is handed out as it is, so `now` and the weave-ahead switch count only at
  // the first request for an index.
  if (made[index]) return made[index];
  // Without a current engine there is no main-thread queue to bring the pixels back, so the cloth
  // is woven here.
  if (now || !WeaveAhead() || !engine::Engine::HasCurrent()) {
    made[index] = MakeBackground(index);
  } else {
    made[index] = FlatSheetOf(index);
    loom.Weave(index, made[index], engine::MainThreadQueue::Of(engine::Engine::Current()));
  }
  return made[index];
}

void SetWeaveAhead(bool on) { WeaveAhead() = on; }

// Measures each pixel centre against the nearest point of the rectangle inset by the radius. With
// size 64 and radius 16, the corner pixel is 21.9 away and gets alpha 0, while one halfway down
// the side is 15.5 away and gets 1. Twice the radius must not exceed the size, or the clamp bounds
// cross.
engine::TexturePtr RoundedRect(int size, int radius) {
  std::vector<uint8_t> px(size * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float cx = std::clamp(static_cast<float>(x) + 0.5f, float(radius), float(size - radius));
      float cy = std::clamp(static_cast<float>(y) + 0.5f, float(radius), float(size - radius));
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      uint8_t* p = &px[(y * size + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = ToByte(std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
    }
  auto t = engine::Texture::FromRGBA(size, size, std::move(px));
  t->name = "rounded-rect";
  return t;
}

namespace {
engine::TexturePtr Cloth(int w, int h, uint32_t seed, float cr, float cg, float cb, float grainX,
                         float grainY) {
  std::mt19937 rng(seed);
  // The lattices draw from the generator in this order and the grain follows pixel by pixel, so
  // reordering any of it changes the look of every cloth.
  ValueNoise coarse(6, rng), mid(24, rng), fine(96, rng);
  std::normal_distribution<float> grain(0, 0.012f);
  std::vector<uint8_t> px(w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
      // The weights add up to 1, so n stays within 0 to 1; the coarsest noise counts most.
      float n = 0.55f * coarse.At(u, v) + 0.3f * mid.At(u, v) + 0.15f * fine.At(u, v);
      // Darkens away from a point near the middle. The farthest corners lie at 0.25 + 0.3025 =
      // 0.5525, which leaves a factor of about 0.81.
      float vignette = 1.0f - 0.35f * ((u - 0.5f) * (u - 0.5f) + (v - 0.45f) * (v - 0.45f));
      // Woven or grained cloths add a fine stripe along one or both axes.
      float weave = 0.04f * (grainX * std::sin(x * 1.7f) + grainY * std::sin(y * 0.9f + 3 * n));
      // Brightness around 1: mid noise of 0.5 gives 0.97 before stripes, vignette and grain. The
      // stripes are counted in pixels and not in fractions of the size; a grain of 3 swings them
      // by 0.12, and the noise in the y term bends them.
      float k = (0.82f + 0.3f * n + weave) * vignette + grain(rng);
      uint8_t* p = &px[(y * w + x) * 4];
      p[0] = ToByte(cr * k);
      p[1] = ToByte(cg * k);
      p[2] = ToByte(cb * k);
      p[3] = 255;
    }
  auto t = engine::Texture::FromRGBA(w, h, std::move(px));
  t->name = "background-" + std::to_string(seed);
  return t;
}
}  // namespace

// Only pixels inside the two corner squares are faded; the rest keep full alpha. With radius 20,
// pixel (0, 0) lies 27.6 from the corner's centre and vanishes, while (6, 6) lies 19.1 away and
// keeps 0.9.
engine::TexturePtr RoundedTopStrip(int w, int h, int radius) {
  std::vector<uint8_t> px(w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float a = 1.0f;
      // Rows run from the top: round the two top corners.
      float cx = x < radius ? radius - 0.5f : (x >= w - radius ? w - radius - 0.5f : x);
      float cy = y < radius ? radius - 0.5f : y;
      if (y < radius && (x < radius || x >= w - radius)) {
        float d = std::hypot(x - cx, y - cy);
        a = std::clamp(radius - d, 0.0f, 1.0f);
      }
      // A light top edge.
      float edge = y < 3 ? 1.25f : 1.0f;
      uint8_t* p = &px[(y * w + x) * 4];
      // The body is 0.8, byte 204, which leaves room for the three top rows to be lighter: 1.25 *
      // 0.8 is full white.
      p[0] = p[1] = p[2] = ToByte(edge * 0.8f);
      p[3] = ToByte(a);
    }
  auto t = engine::Texture::FromRGBA(w, h, std::move(px));
  t->name = "tray-strip";
  return t;
}

engine::TexturePtr BoardPlate() {
  const int s = 256;
  std::vector<uint8_t> px(s * s * 4);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // Pixels to the nearest side, 0 on the outermost ring. Rings 0 and 1 become a white border
      // of alpha 140, and the inside is black at alpha 56.
      int edge = std::min(std::min(x, y), std::min(s - 1 - x, s - 1 - y));
      float border = edge < 2 ? 0.55f : 0.0f;
      uint8_t* p = &px[(y * s + x) * 4];
      p[0] = p[1] = p[2] = edge < 2 ? 255 : 0;
      p[3] = ToByte(edge < 2 ? border : 0.22f);
    }
  auto t = engine::Texture::FromRGBA(s, s, std::move(px));
  t->name = "board-plate";
  // Smaller mip levels would average the two-pixel border into the dark inside.
  t->mipmaps = false;
  return t;
}

namespace {

// A tile of kThumbnail pixels, a warm gradient from `top` to `bottom`, with the picture sign
// (a frame, a sun, two hills) drawn over it in `sign`, struck through when `struck`.
engine::TexturePtr SignTile(engine::Vector4 top, engine::Vector4 bottom, engine::Vector4 sign,
                            bool struck, const char* name) {
  constexpr int kThumbnail = 320;
  constexpr int kSamples = 4;  // per side, where the sign is
  const float c = kThumbnail / 2.0f;
  // Coverage of the sign at a point, y growing downwards.
  auto inside = [&](float x, float y) {
    // Distance to the outline of a rounded box: positive outside, 0 on the edge, negative inside.
    // Deep inside it stops at -r.
    auto roundedBox = [](float px, float py, float hw, float hh, float r) {
      const float qx = std::max(std::fabs(px) - hw + r, 0.0f);
      const float qy = std::max(std::fabs(py) - hh + r, 0.0f);
      return std::hypot(qx, qy) - r;
    };
    const float frame = roundedBox(x - c, y - c, 64, 52, 14);
    // True from 8 pixels inside the edge up to the edge. The corner radius of 14 has to stay above
    // 8, or the flat depth of -r would count as outline and fill the frame.
    if (std::fabs(frame + 4) <= 4) return true;  // its 8-pixel outline
    if (frame > 0) return false;
    if (std::hypot(x - (c + 26), y - (c - 18)) <= 11) return true;  // the sun
    // The hills: two triangles standing on the frame's floor.
    auto hill = [&](float peakX, float peakY, float halfBase) {
      // The floor lies in the middle of the frame's bottom outline, which spans 44 to 52 below the
      // centre, so no gap shows. A hill widens evenly downwards: the first has its peak at 150 and
      // its floor at 208, and is 25 wide to each side at 179.
      const float floorY = c + 48;
      if (y > floorY || y < peakY) return false;
      return std::fabs(x - peakX) <= halfBase * (y - peakY) / (floorY - peakY);
    };
    if (hill(c - 16, c - 10, 50) || hill(c + 30, c + 12, 36)) return true;
    return false;
  };
  auto strike = [&](float x, float y) {
    // A stroke from the frame's top-left to its bottom-right corner, 10 pixels wide.
    const float ax = c - 70, ay = c - 58, bx = c + 70, by = c + 58;
    const float dx = bx - ax, dy = by - ay;
    // The nearest point on the stroke, as a fraction of its length; the clamp gives it round ends.
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) <= 5;
  };
  std::vector<uint8_t> px(static_cast<size_t>(kThumbnail) * kThumbnail * 4);
  for (int y = 0; y < kThumbnail; ++y)
    for (int x = 0; x < kThumbnail; ++x) {
      const float t = static_cast<float>(y) / (kThumbnail - 1);
      engine::Vector4 colour = top + (bottom - top) * t;
      // Skips the sampling where no sign can be. The box has to hold the stroke too, which reaches
      // 75 across and 63 down from the centre.
      if (std::fabs(x + 0.5f - c) < 80 && std::fabs(y + 0.5f - c) < 72) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx) {
            const float fx = x + (sx + 0.5f) / kSamples, fy = y + (sy + 0.5f) / kSamples;
            // Counts a sample once even where the stroke crosses the sign, so the crossing is no
            // stronger than the rest.
            hits += inside(fx, fy) || (struck && strike(fx, fy));
          }
        // The share of the 16 samples hit, times the sign's own alpha: 4 hits at alpha 0.14 give
        // 0.035.
        const float a = sign.w * hits / (kSamples * kSamples);
        colour = colour + (engine::Vector4(sign.x, sign.y, sign.z, 1) - colour) * a;
      }
      uint8_t* p = &px[(static_cast<size_t>(y) * kThumbnail + x) * 4];
      // ToByte also caps channels that a brightened top colour takes above 1.
      p[0] = ToByte(colour.x);
      p[1] = ToByte(colour.y);
      p[2] = ToByte(colour.z);
      p[3] = 255;
    }
  auto tex = engine::Texture::FromRGBA(kThumbnail, kThumbnail, std::move(px));
  tex->name = name;
  return tex;
}

}  // namespace

engine::TexturePtr PicturePlaceholder() {
  // Drawn at the first call and then shared, so a change to the returned texture shows on every
  // tile that uses it.
  static const engine::TexturePtr tex =
      SignTile(palette::kCard * 1.25f, palette::kCard,
               palette::kText * engine::Vector4(1, 1, 1, 0.14f), false, "picture-placeholder");
  return tex;
}

// Uses the same tile and sign as the placeholder, in the warning colour and with the stroke, and
// is also drawn just once.
engine::TexturePtr FailedPicture() {
  static const engine::TexturePtr tex =
      SignTile(palette::kCard * 1.12f, palette::kCard,
               palette::kWarning * engine::Vector4(1, 1, 1, 0.6f), true, "picture-failed");
  return tex;
}

}  // namespace board_art
