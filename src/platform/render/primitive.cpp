#include "platform/render/primitive.h"

#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

namespace {

// Adds a face given its centre and the directions of u and v as seen from outside the face.
void AddFace(Mesh& m, glm::vec3 centre, glm::vec3 right, glm::vec3 up) {
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back(centre - right - up);
  m.vertices.push_back(centre + right - up);
  m.vertices.push_back(centre + right + up);
  m.vertices.push_back(centre - right + up);
  m.uv.insert(m.uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  auto& tris = m.submeshes[0];
  tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

MeshPtr CreatePrimitiveMesh(PrimitiveType type) {
  auto m = std::make_shared<Mesh>();
  m->submeshes.resize(1);
  const float h = 0.5f;
  if (type == PrimitiveType::Quad) {
    AddFace(*m, {0, 0, 0}, {h, 0, 0}, {0, h, 0});
    return m;
  }
  // Far faces first, the face toward the camera last.
  AddFace(*m, {0, 0, h}, {-h, 0, 0}, {0, h, 0});   // +z (back)
  AddFace(*m, {h, 0, 0}, {0, 0, h}, {0, h, 0});    // +x
  AddFace(*m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0});  // -x
  AddFace(*m, {0, h, 0}, {h, 0, 0}, {0, 0, h});    // +y
  AddFace(*m, {0, -h, 0}, {h, 0, 0}, {0, 0, -h});  // -y
  AddFace(*m, {0, 0, -h}, {h, 0, 0}, {0, h, 0});   // -z (front)
  return m;
}

Ref<GameObject> CreatePrimitive(PrimitiveType type, const std::string& name) {
  const char* fallback = type == PrimitiveType::Cube ? "Cube" : "Quad";
  auto go = GameObject::Create(name.empty() ? fallback : name);
  go->AddComponent<MeshFilter>()->mesh = CreatePrimitiveMesh(type);
  auto mr = go->AddComponent<MeshRenderer>();
  auto mat = std::make_shared<Material>();
  mat->name = "Default-Material";
  mr->materials.push_back(mat);
  return go;
}

}  // namespace engine
