#include "platform/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/primitive.h"
#include "platform/render/sorting_layers.h"

namespace engine {
namespace {

TEST(MeshRenderer, MaterialMakesOneInstanceAndLeavesTheSharedOneAlone) {
  Engine e;
  auto shared = std::make_shared<Material>();
  shared->shader = "Piece";
  auto a = GameObject::Create("a")->AddComponent<MeshRenderer>();
  auto b = GameObject::Create("b")->AddComponent<MeshRenderer>();
  a->materials = {shared};
  b->materials = {shared};

  MaterialPtr mine = a->material();
  EXPECT_NE(mine, shared);
  EXPECT_EQ(mine->shader, "Piece");
  EXPECT_EQ(a->material(), mine);  // the same instance on later calls
  mine->SetFloat("_LightUp", 0.5f);
  EXPECT_FALSE(shared->HasFloat("_LightUp"));
  EXPECT_EQ(b->sharedMaterial(), shared);
  EXPECT_EQ(a->sharedMaterial(), mine);

  // A new shared material replaces the instance; the next material() copies the new one.
  auto other = std::make_shared<Material>();
  other->name = "other";
  a->SetSharedMaterial(other);
  EXPECT_EQ(a->sharedMaterial(), other);
  auto copy = a->material();
  EXPECT_NE(copy, other);
  EXPECT_EQ(copy->name, "other");
}

TEST(MeshRenderer, ACopyMakesItsOwnInstance) {
  Engine e;
  auto original = GameObject::Create("template");
  original->AddComponent<MeshFilter>();
  auto mr = original->AddComponent<MeshRenderer>();
  mr->materials = {std::make_shared<Material>()};
  MaterialPtr templateInstance = mr->material();
  mr->sortingOrder = 7;

  auto clone = Instantiate(original);
  auto cmr = clone->GetComponent<MeshRenderer>();
  ASSERT_TRUE(cmr);
  EXPECT_EQ(cmr->sortingOrder, 7);
  EXPECT_EQ(cmr->sharedMaterial(), templateInstance);  // shared until asked for its own
  MaterialPtr cloneInstance = cmr->material();
  EXPECT_NE(cloneInstance, templateInstance);
  cloneInstance->color = {1, 0, 0, 1};
  EXPECT_EQ(templateInstance->color, Vector4(1));
}

TEST(MeshFilter, EachCopyOwnsTheMeshItAsksFor) {
  Engine e;
  auto original = GameObject::Create("template");
  auto mf = original->AddComponent<MeshFilter>();
  EXPECT_EQ(mf->ownMesh(), nullptr);
  MeshPtr shared = CreatePrimitiveMesh(PrimitiveType::Quad);
  mf->mesh = shared;

  auto a = Instantiate(original)->GetComponent<MeshFilter>();
  auto b = Instantiate(original)->GetComponent<MeshFilter>();
  EXPECT_EQ(a->mesh, shared);  // shared until asked
  MeshPtr mine = a->ownMesh();
  EXPECT_NE(mine, shared);
  EXPECT_EQ(a->mesh, mine);
  EXPECT_EQ(a->ownMesh(), mine);  // the same instance on later calls
  EXPECT_EQ(mine->vertices, shared->vertices);
  EXPECT_EQ(mine->gpu, nullptr);  // a GPU copy of its own, made when drawn
  mine->uv2.assign(4, glm::vec2(0.5f));
  EXPECT_TRUE(shared->uv2.empty());
  EXPECT_NE(b->ownMesh(), mine);

  // A copy of a copy that owns its mesh shares that instance until it asks, then owns another.
  auto c = Instantiate(RefTo(a->owner()))->GetComponent<MeshFilter>();
  EXPECT_EQ(c->mesh, mine);
  EXPECT_NE(c->ownMesh(), mine);
  EXPECT_EQ(c->mesh->uv2.size(), 4u);

  // A new mesh given to a filter is copied again at the next call.
  a->mesh = shared;
  EXPECT_NE(a->ownMesh(), shared);
}

TEST(MeshRenderer, MaterialOnAnEmptyRendererCreatesOne) {
  Engine e;
  auto mr = GameObject::Create("x")->AddComponent<MeshRenderer>();
  EXPECT_EQ(mr->sharedMaterial(), nullptr);
  ASSERT_TRUE(mr->material());
  EXPECT_EQ(mr->materials.size(), 1u);
}

TEST(MeshRenderer, SortingLayerByName) {
  Engine e;
  const int board = SortingLayers::Register("MeshRendererTestBoard");
  auto mr = GameObject::Create("x")->AddComponent<MeshRenderer>();
  mr->SetSortingLayerName("MeshRendererTestBoard");
  EXPECT_EQ(mr->sortingLayerID, board);
  EXPECT_EQ(mr->sortingLayerName(), "MeshRendererTestBoard");
  mr->SetSortingLayerName("NoSuchLayerAnywhere");
  EXPECT_EQ(mr->sortingLayerID, 0);
  EXPECT_EQ(mr->sortingLayerName(), "Default");
}

TEST(Primitive, QuadIsAUnitSquareWithUprightUvSeenFromTheCamera) {
  Engine e;
  auto go = CreatePrimitive(PrimitiveType::Quad, "Board");
  EXPECT_EQ(go->name, "Board");
  auto mf = go->GetComponent<MeshFilter>();
  ASSERT_TRUE(mf && mf->mesh);
  ASSERT_TRUE(go->GetComponent<MeshRenderer>());
  EXPECT_EQ(go->GetComponent<MeshRenderer>()->sharedMaterial()->shader, "Unlit");
  const Mesh& m = *mf->mesh;
  ASSERT_EQ(m.vertices.size(), 4u);
  ASSERT_EQ(m.uv.size(), 4u);
  ASSERT_EQ(m.submeshes.size(), 1u);
  EXPECT_EQ(m.submeshes[0].size(), 6u);
  for (size_t i = 0; i < 4; ++i) {
    // The camera looks along +z with x to the right and y up: u follows x, v follows y.
    EXPECT_FLOAT_EQ(m.uv[i].x, m.vertices[i].x + 0.5f);
    EXPECT_FLOAT_EQ(m.uv[i].y, m.vertices[i].y + 0.5f);
    EXPECT_FLOAT_EQ(m.vertices[i].z, 0.0f);
  }
}

TEST(Primitive, CubeEndsWithItsFrontFace) {
  Engine e;
  auto mesh = CreatePrimitiveMesh(PrimitiveType::Cube);
  ASSERT_EQ(mesh->vertices.size(), 24u);
  ASSERT_EQ(mesh->submeshes[0].size(), 36u);
  const auto& tris = mesh->submeshes[0];
  for (size_t i = 30; i < 36; ++i) {
    const auto& v = mesh->vertices[tris[i]];
    EXPECT_FLOAT_EQ(v.z, -0.5f);
    EXPECT_FLOAT_EQ(mesh->uv[tris[i]].x, v.x + 0.5f);
    EXPECT_FLOAT_EQ(mesh->uv[tris[i]].y, v.y + 0.5f);
  }
  for (const auto& v : mesh->vertices) {
    EXPECT_FLOAT_EQ(std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}), 0.5f);
  }
}

}  // namespace
}  // namespace engine
