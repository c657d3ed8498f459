#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace engine {

enum class BlendMode { Opaque, Alpha };

// Shader choice plus its inputs. Shaders: "Piece" (picture, rim light and PieceShader's floats),
// "Unlit" (texture x colour), "Sprite", "UI" (texture x colour x vertex colour), and any the game
// registers (ShaderRegistry), which read their floats by name.
struct Material {
  std::string shader = "Unlit";
  TexturePtr mainTexture;
  Vector4 color{1, 1, 1, 1};
  Vector2 mainTextureScale{1, 1};   // tiling
  Vector2 mainTextureOffset{0, 0};  // offset
  BlendMode blend = BlendMode::Alpha;
  std::map<std::string, float> floats;
  std::string name;

  void SetFloat(const std::string& key, float v) { floats[key] = v; }
  float GetFloat(const std::string& key) const {
    auto it = floats.find(key);
    return it == floats.end() ? 0.0f : it->second;
  }
  bool HasFloat(const std::string& key) const { return floats.count(key) > 0; }
};

using MaterialPtr = std::shared_ptr<Material>;

// The piece shader and its named floats, spelt here once for the renderer and the game.
struct PieceShader {
  static inline const std::string kName = "Piece";
  // Brightens the face towards white (0 none, 1 white); the rim keeps its own light.
  static inline const std::string kLightUp = "_LightUp";
  // Scales the soft shadow's reach: 1 when absent, 0 removes it.
  static inline const std::string kShadow = "_Shadow";
};

inline MaterialPtr CopyMaterial(const MaterialPtr& m) {
  return m ? std::make_shared<Material>(*m) : std::make_shared<Material>();
}

}  // namespace engine
