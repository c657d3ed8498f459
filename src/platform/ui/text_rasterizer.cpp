/*
 * Renders text through SDL_ttf into textures, holding the opened fonts in one shared State. Render
 * gets a path from FindFace and a font from OpenFace, sets size and alignment on it, and copies
 * the resulting surface into a Texture. Calls share the fonts, so Render makes those settings anew
 * each time. Nothing here locks the State, so calls must not overlap.
 */
#include "platform/ui/text_rasterizer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/core/debug.h"

namespace engine {

namespace {

// The order is the preference, since FindFace takes the first file that exists.
const std::vector<std::string>& DefaultCandidates(bool bold) {
  static const std::vector<std::string> regular = {
      "/usr/share/fonts/opentype/inter/Inter-Regular.otf",
      "/usr/share/fonts/truetype/inter/Inter-Regular.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
      "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
      "/usr/share/fonts/opentype/noto/NotoSans-Regular.ttf",
      "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
  };
  static const std::vector<std::string> semiBold = {
      "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf",
      "/usr/share/fonts/truetype/inter/Inter-SemiBold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
      "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
      "/usr/share/fonts/opentype/noto/NotoSans-SemiBold.ttf",
      "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
  };
  return bold ? semiBold : regular;
}

struct State {
  std::vector<std::string> candidates[2];
  std::map<std::string, TTF_Font*> open;  // kept for the process's life
  bool warned = false;
};

State& S() {
  static State s;
  return s;
}

bool Exists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

// Opens a path once and then returns the kept font. A failed open is kept as null, so it is logged
// once; a failed TTF_Init is not kept and is tried again on the next call.
TTF_Font* OpenFace(const std::string& path) {
  auto& open = S().open;
  if (auto it = open.find(path); it != open.end()) return it->second;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Debug::LogError(std::string("[ui.ttf-init] SDL_ttf failed to start: ") + TTF_GetError());
    return nullptr;
  }
  // 16 is only a starting size; Render sets the wanted one before drawing.
  TTF_Font* font = TTF_OpenFont(path.c_str(), 16);
  if (!font) Debug::LogError("[ui.font-open] cannot open " + path + ": " + TTF_GetError());
  open[path] = font;
  return font;
}

}  // namespace

// An own list replaces the defaults for its weight only: with just a regular list set, bold text
// still tries the default bold faces before falling back to that list. The recursion goes one
// level deep at most, since FindFace(false) ends with an empty path.
std::string TextRasterizer::FindFace(bool bold) {
  const auto& own = S().candidates[bold ? 1 : 0];
  for (const auto& path : own.empty() ? DefaultCandidates(bold) : own)
    if (Exists(path)) return path;
  // Bold text falls back to the regular face rather than to nothing.
  return bold ? FindFace(false) : std::string();
}

void TextRasterizer::SetCandidates(std::vector<std::string> regular,
                                   std::vector<std::string> bold) {
  State& s = S();
  s.candidates[0] = std::move(regular);
  s.candidates[1] = std::move(bold);
  // Lets a missing font be logged once more under the new lists.
  s.warned = false;
  for (auto& [path, font] : s.open)
    if (font) TTF_CloseFont(font);
  // These fonts are closed now; left in the map, OpenFace would hand them out again.
  s.open.clear();
}

TexturePtr TextRasterizer::Render(const std::string& text, bool bold, int pixelSize, int wrapPixels,
                                  Align align) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  std::string path = FindFace(bold);
  if (path.empty()) {
    if (!S().warned) {
      S().warned = true;
      Debug::LogWarning("[ui.no-font] no font file found; UI text is not drawn");
    }
    return nullptr;
  }
  TTF_Font* font = OpenFace(path);
  if (!font || TTF_SetFontSize(font, pixelSize) != 0) return nullptr;
  TTF_SetFontWrappedAlign(font, align == Align::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                : align == Align::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                         : TTF_WRAPPED_ALIGN_RIGHT);
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
      font, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapPixels)));
  if (!surface) return nullptr;
  // RGBA32 puts the bytes in R, G, B, A order on either endianness, as the plain copy below needs.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  // Freed before the check, so a failed conversion does not leak it.
  SDL_FreeSurface(surface);
  if (!rgba) return nullptr;
  auto tex = std::make_shared<Texture>();
  tex->width = rgba->w;
  tex->height = rgba->h;
  tex->mipmaps = false;
  tex->name = "ui-text";
  tex->pixels.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may be larger than its width * 4.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(tex->pixels.data() + static_cast<size_t>(y) * rgba->w * 4,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return tex;
}

}  // namespace engine
