#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A float a registered shader reads: the uniform of that name gets the material's value of the
// same key, or `fallback` when the material has none.
struct ShaderFloat {
  std::string name;
  float fallback = 0;
};

// GLSL bodies of a shader, written for the subset shared by GLSL 3.30 core and GLSL ES 3.00;
// the renderer puts the version line (and a highp default) in front. What the renderer gives:
//   vertex inputs  layout(location = 0) in vec3 a_position;  1: vec2 a_uv;  2: vec4 a_color
//                  (white without vertex colours);  3: vec2 a_uv2 (0 without a second set)
//   uniforms       mat4 u_mvp; vec4 u_color (material colour); vec4 u_texST (tiling in xy,
//                  offset in zw); vec2 u_clipOffset (add u_clipOffset * w to the clip position);
//                  sampler2D u_tex (the main texture, or white), on unit 0
// Texture rows are stored from the top of the picture, so a uv with v up samples at (u, 1 - v).
struct ShaderSource {
  std::string vertex;
  std::string fragment;
  std::vector<ShaderFloat> floats;
};

// Shaders the game brings, chosen by a material's `shader` name like the built-in ones. The
// renderer builds one at its first use and again after it was registered anew; one that does
// not build is reported once ([render.shader-compile] / [render.shader-link]) and draws as
// "Unlit". Register on the main thread, between frames.
class ShaderRegistry {
 public:
  struct Entry {
    ShaderSource source;
    uint64_t revision = 0;  // grows with every registration, of any name
  };

  // Replaces an earlier registration of the name. The built-in names ("Unlit", "Sprite", "UI",
  // "Piece") and the empty name are refused ([render.shader-name-taken]).
  static bool Register(const std::string& name, ShaderSource source);
  // Null when the name is not registered.
  static const Entry* Find(const std::string& name);
  // The latest revision given (0 before the first registration).
  static uint64_t revision();
};

}  // namespace engine
