#pragma once

#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace engine {

// Turns text into a white-on-transparent RGBA texture with SDL2_ttf (the colour comes from the
// vertex colours). Faces are looked up at run time: Inter Regular / SemiBold, else the first of
// a short list of Debian fonts that exists. Without any face nothing is rendered and one line is
// logged ("[ui.no-font]").
class TextRasterizer {
 public:
  enum class Align { Left, Center, Right };

  // Path of the face used for regular or bold text, or empty.
  static std::string FindFace(bool bold);
  // Replaces the files looked at, in order (the game's own fonts, or tests); empty lists bring
  // back the defaults. Forgets the faces already opened.
  static void SetCandidates(std::vector<std::string> regular, std::vector<std::string> bold);

  // Lines wrap at word boundaries within wrapPixels (0: only at line breaks) and are aligned
  // within the widest line. Null for empty text, no face, or a rendering failure.
  static TexturePtr Render(const std::string& text, bool bold, int pixelSize, int wrapPixels,
                           Align align);
};

}  // namespace engine
