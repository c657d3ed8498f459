/*
 * Turns a style name, a seed and a size into a finished picture and writes pictures out as PNG.
 * One table of names and painters serves both the list of styles and the lookup, so the two can't
 * disagree. Generate hashes the seed with the name, lets the painter fill a fresh canvas and
 * converts that canvas to an image.
 */
#include "picture_gen.h"

#include <stb/stb_image_write.h>

#include <stdexcept>
#include <utility>

#include "paint.h"

namespace picgen {
namespace {

using Painter = void (*)(Canvas&, uint32_t);

const std::vector<std::pair<std::string, Painter>>& Registry() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<std::pair<std::string, Painter>> styles = {
      {"landscape", PaintLandscape},
      {"city", PaintCity},
      {"ocean", PaintOcean},
      {"underwater", PaintUnderwater},
      {"space", PaintSpace},
      {"flowers", PaintFlowers},
      {"butterflies", PaintButterflies},
      {"food", PaintFood},
      {"abstract", PaintAbstract},
      {"mosaic", PaintMosaic},
      {"kaleidoscope", PaintKaleidoscope},
      {"quilt", PaintQuilt},
  };
  return styles;
}

// The default picture is a landscape whose seed was picked by eye.
constexpr uint32_t kDefaultSeed = 1;
constexpr int kDefaultSize = 1280;

}  // namespace

std::vector<std::string> Styles() {
  std::vector<std::string> names;
  for (const auto& [name, painter] : Registry()) names.push_back(name);
  return names;
}

Image Generate(const std::string& style, uint32_t seed, int size) {
  if (size < 16) throw std::invalid_argument("picture size must be at least 16");
  for (const auto& [name, painter] : Registry()) {
    if (name != style) continue;
    // Mixing the style into the seed keeps one seed from giving every style the same palette.
    uint32_t styleHash = 0x811C9DC5u;
    for (char ch : name) styleHash = (styleHash ^ uint8_t(ch)) * 0x01000193u;
    // Unsigned arithmetic wraps, so any seed is accepted. Seed 0 leaves just the style hash.
    const uint32_t mixed = Hash(seed * 0x9E3779B9u ^ styleHash);
    Canvas canvas(size);
    painter(canvas, mixed);
    return canvas.ToImage(Hash(mixed ^ 0xA511E9B3u));
  }
  throw std::invalid_argument("unknown picture style: " + style);
}

Image GenerateDefault() { return Generate("landscape", kDefaultSeed, kDefaultSize); }

bool WritePng(const Image& image, const std::string& path) {
  // The writer can't check the buffer's length, so it must hold exactly three bytes per pixel: 768
  // for 16 x 16.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != size_t(image.width) * size_t(image.height) * 3) {
    return false;
  }
  return stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(),
                        image.width * 3) != 0;
}

}  // namespace picgen
