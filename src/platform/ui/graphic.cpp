/*
 * Supplies the mesh and material through which a UI element is drawn. Each mesh request packs the
 * rect, the final colour and the subclass's own inputs into a byte key, and PopulateMesh runs only
 * if that key differs from the cached one. The material has no key: its fields are written afresh
 * on each request. Subclasses append geometry through AddQuad.
 */
#include "platform/ui/graphic.h"

#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const { return Canvas::Of(transform()); }

Vector4 Graphic::vertexColor() const {
  Vector4 c = color * tint;
  // The group's alpha ends up in the vertex colours and so in the mesh key: a fading group
  // rebuilds its graphics' meshes. Alphas of 0.8 (color), 0.5 (tint) and 0.5 (group) give 0.2.
  c.a *= CanvasGroup::AlphaAt(transform());
  return c;
}

bool Graphic::Raycast(Vector2 localPoint) const {
  RectTransform* rt = rectTransform();
  return rt && rt->rect().Contains(localPoint);
}

MeshPtr Graphic::canvasMesh() {
  RectTransform* rt = rectTransform();
  if (!rt || !isActiveAndEnabled()) return nullptr;
  Cache& c = cache_.value;
  Rect r = rt->rect();
  Vector4 vc = vertexColor();
  MeshKey key;
  key.Add(r);
  key.Add(vc);
  // An input that PopulateMesh reads but the key lacks would leave a stale mesh when it alone
  // changes.
  AddMeshKey(key);
  if (!c.mesh) c.mesh = std::make_shared<Mesh>();
  // The key built here is never empty, so an empty cached key, at first use or after
  // SetVerticesDirty, forces a rebuild.
  if (key.bytes() != c.key) {
    c.key = key.bytes();
    Mesh& m = *c.mesh;
    m.vertices.clear();
    m.uv.clear();
    m.colors.clear();
    m.submeshes.assign(1, {});
    PopulateMesh(m, r, vc);
    ++m.version;
  }
  // An empty result is cached too: the same inputs return null again without repopulating.
  return c.mesh->vertices.empty() ? nullptr : c.mesh;
}

MaterialPtr Graphic::canvasMaterial() {
  Cache& c = cache_.value;
  if (!c.material) {
    c.material = std::make_shared<Material>();
    c.material->name = "UI";
  }
  Material& m = *c.material;
  // Shader and colour are copied into the graphic's own material, so a material shared by several
  // graphics is not written to.
  m.shader = material ? material->shader : "UI";
  m.color = material ? material->color : Vector4(1);
  m.blend = BlendMode::Alpha;
  TexturePtr tex = mainTexture();
  m.mainTexture = tex ? tex : WhiteTexture();
  return c.material;
}

void Graphic::AddQuad(Mesh& mesh, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax,
                      const Vector4& color) {
  // Taken before the insert, so the indices point at the new corners: with 4 vertices present they
  // are 4, 5, 6 and 4, 6, 7.
  auto base = static_cast<uint32_t>(mesh.vertices.size());
  mesh.vertices.insert(mesh.vertices.end(), {Vector3(min.x, min.y, 0), Vector3(min.x, max.y, 0),
                                             Vector3(max.x, max.y, 0), Vector3(max.x, min.y, 0)});
  mesh.uv.insert(mesh.uv.end(), {Vector2(uvMin.x, uvMin.y), Vector2(uvMin.x, uvMax.y),
                                 Vector2(uvMax.x, uvMax.y), Vector2(uvMax.x, uvMin.y)});
  mesh.colors.insert(mesh.colors.end(), 4, color);
  if (mesh.submeshes.empty()) mesh.submeshes.emplace_back();
  mesh.submeshes[0].insert(mesh.submeshes[0].end(),
                           {base, base + 1, base + 2, base, base + 2, base + 3});
}

TexturePtr Graphic::WhiteTexture() {
  static TexturePtr white = [] {
    auto t = std::make_shared<Texture>();
    t->width = t->height = 1;
    t->pixels = {255, 255, 255, 255};
    t->mipmaps = false;
    t->name = "ui-white";
    return t;
  }();
  return white;
}

}  // namespace engine
