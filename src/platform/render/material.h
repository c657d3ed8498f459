#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace engine {

enum class BlendMode { Opaque, Alpha };

// Shader choice plus its inputs. Shaders: "Piece" (picture, rim light and "_LightUp"),
// "Unlit" (texture x colour), "Sprite", "UI" (texture x colour x vertex colour).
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

inline MaterialPtr CopyMaterial(const MaterialPtr& m) {
  return m ? std::make_shared<Material>(*m) : std::make_shared<Material>();
}

}  // namespace engine
