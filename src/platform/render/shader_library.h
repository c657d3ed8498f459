#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/material.h"

namespace engine {

// One linked program with its uniform locations looked up once. The values last sent are
// remembered so a draw only sends what changed.
struct ShaderProgram {
  GLuint id = 0;
  GLint mvp = -1, color = -1, texST = -1, clipOffset = -1, lightUp = -1, shadowAlpha = -1;

  uint64_t mvpFor = 0;  // the draw (Renderer's counter) whose matrix is loaded
  Vector4 colorValue{-1}, texSTValue{-1};
  Vector2 clipOffsetValue{-1};
  float lightUpValue = -1, shadowAlphaValue = -1;
  // A registered shader's named floats (ShaderRegistry).
  struct Float {
    GLint location = -1;
    std::string name;
    float fallback = 0;
    float value = 0;
    bool sent = false;
  };
  std::vector<Float> floats;
  void ForgetValues();
};

// The renderer's programs. "Unlit", "Sprite" and "UI" are the same maths (texture x colour x
// vertex colour) and share a program, so mixing them costs no program change. "Piece" adds the
// PieceShader::kLightUp brightening and a shadow mode. Sources are written once for GLSL 3.30 core
// and GLSL ES 3.00; only the first line differs.
class ShaderLibrary {
 public:
  // Compiles and links in the current context; false with the compiler's log in *error.
  bool Build(bool gles, std::string* error);
  void Release();

  ShaderProgram& basic() { return basic_; }
  ShaderProgram& piece() { return piece_; }
  // The program for a material's shader name, building a registered one (ShaderRegistry) at its
  // first use; unknown names, and registered shaders that do not build, draw as "Unlit"
  // (reported once).
  ShaderProgram& ForShader(const std::string& name);
  static bool IsPiece(const std::string& name) { return name == PieceShader::kName; }

  // Full source text of a stage, as compiled (tests and diagnostics).
  static std::string VertexSource(bool gles);
  static std::string FragmentSource(bool gles, bool piece);

 private:
  struct Registered {
    uint64_t revision = 0;
    bool built = false;
    ShaderProgram program;
  };
  bool gles_ = false;
  ShaderProgram basic_, piece_;
  std::map<std::string, Registered> registered_;  // node-based: programs keep their address
};

}  // namespace engine
