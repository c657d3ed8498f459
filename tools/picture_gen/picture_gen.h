#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Procedural jigsaw pictures: busy, colourful and different in every small window, so that a
// player can place pieces by eye.
namespace picgen {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom
};

std::vector<std::string> Styles();

// A size x size picture. Throws std::invalid_argument for an unknown style or size < 16.
Image Generate(const std::string& style, uint32_t seed, int size);

// The game's default picture, 1280 x 1280.
Image GenerateDefault();

bool WritePng(const Image& image, const std::string& path);

}  // namespace picgen
