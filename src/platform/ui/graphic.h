#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/uncopied.h"
#include "platform/render/canvas_drawable.h"
#include "platform/ui/rect.h"

namespace engine {

class Canvas;
class RectTransform;

// Base of the UI's drawables. The mesh lies in the object's local space over its
// RectTransform's rect, its vertex colours carry the graphic's colour, and its material uses the
// "UI" shader with the graphic's texture. Inputs are compared on each canvasMesh() call and the
// mesh is rebuilt only when one changed, so the public fields may be edited freely. The same
// mesh and material objects are reused (version bumped), never replaced.
class Graphic : public Component, public CanvasDrawable {
 public:
  Vector4 color{1, 1, 1, 1};
  // Whether touches stop at this graphic (see EventSystem).
  bool raycastTarget = true;
  // Optional: shader and colour to draw with; the texture is always the graphic's own.
  MaterialPtr material;
  // Multiplied into color; owned by transitions (Button), so color stays the base colour.
  Vector4 tint{1, 1, 1, 1};

  MeshPtr canvasMesh() override;
  MaterialPtr canvasMaterial() override;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;
  // color x tint x the CanvasGroup alpha above.
  Vector4 vertexColor() const;
  // Whether a point in this object's local space hits the graphic.
  virtual bool Raycast(Vector2 localPoint) const;
  // Rebuilds on the next draw even if no input seems changed (a texture edited in place).
  void SetVerticesDirty() { cache_.value.key.clear(); }

 protected:
  // Bytes of everything a mesh was built from; a different key means a rebuild.
  class MeshKey {
   public:
    template <class T>
    void Add(const T& v) {
      static_assert(std::is_trivially_copyable_v<T>);
      size_t at = bytes_.size();
      bytes_.resize(at + sizeof(T));
      std::memcpy(bytes_.data() + at, &v, sizeof(T));
    }
    void Add(const std::string& s) {
      Add(s.size());
      bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

   private:
    std::vector<uint8_t> bytes_;
  };

  // Fills an empty mesh for rect `r`; leaving it empty draws nothing.
  virtual void PopulateMesh(Mesh& mesh, const Rect& r, const Vector4& vertexColor) = 0;
  // Inputs besides rect and colour that the mesh depends on.
  virtual void AddMeshKey(MeshKey& key) { (void)key; }
  // Null draws with a white texture.
  virtual TexturePtr mainTexture() const { return nullptr; }

  static void AddQuad(Mesh& mesh, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax,
                      const Vector4& color);
  static TexturePtr WhiteTexture();

 private:
  struct Cache {
    MeshPtr mesh;
    MaterialPtr material;
    std::vector<uint8_t> key;
  };
  Uncopied<Cache> cache_;  // a copied graphic (Instantiate) builds its own
};

}  // namespace engine
