/*
 * Checks that shaders registered by name reach the renderer and get their inputs, judged by the
 * colour of single pixels. The fixture's tests register a pair of GLSL texts, build a quad whose
 * material carries that name and shoot a picture; the working shader turns its inputs into red,
 * green and blue, so one pixel tells what arrived. They cover float fallbacks, registering a name
 * again and source that does not compile. The last test needs no host, since it looks only at
 * names that are refused.
 */
#include "platform/render/shader_registry.h"

#include <gtest/gtest.h>

#include "platform/render/render_test_scene.h"
#include "support/log_capture.h"

namespace engine {
namespace {

using test::Rgba;

constexpr int kW = 108, kH = 240;  // 24 px a world unit
constexpr int kCx = kW / 2, kCy = kH / 2;

// Neither text has a #version line, without which its layout qualifiers would not compile, so a
// header must be put in front before they are built.
const char* kVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv2;
uniform mat4 u_mvp;
out vec2 v_uv2;
out vec4 v_color;
void main() {
  gl_Position = u_mvp * vec4(a_position, 1.0);
  v_uv2 = a_uv2;
  v_color = a_color;
}
)";

// Red: the second uv's u; green: a quarter of the vertex colour's red (2 reads as 0.5); blue:
// _Level.
const char* kFragment = R"(
in vec2 v_uv2;
in vec4 v_color;
uniform float _Level;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(v_uv2.x, v_color.r * 0.25, _Level, 1.0); }
)";

// A 4 x 4 unit square whose first uv runs left to right and whose second runs right to left.
Ref<GameObject> ChannelQuad(const std::string& shader) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
  mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh->uv2 = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
  mesh->colors.assign(4, glm::vec4(2, 0, 0, 1));
  mesh->submeshes = {{0, 1, 2, 0, 2, 3}};
  auto go = GameObject::Create("quad");
  go->AddComponent<MeshFilter>()->mesh = mesh;
  go->AddComponent<MeshRenderer>()->materials = {
      test::MakeMaterial(shader, Texture::Solid(2, 2, 0xffffffffu))};
  return go;
}

class ShaderRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = CreateHeadlessHost(HostOptions{true, kW, kH});
    host_->PumpEvents(engine_);
    test::MakeCamera();
  }
  test::Picture Shoot() { return test::Shoot(*host_, engine_, "shader_registry_test"); }

  Engine engine_;
  std::unique_ptr<Host> host_;
};

// The quad spans x 6 to 102, so at x = 14 and 94 the second u is about 0.91 and 0.08. Green tells
// a raw colour from a clamped one: 2 * 0.25 gives 128, while 1 * 0.25 would give 64.
TEST_F(ShaderRegistryTest, AShaderReadsTheSecondUvTheRawVertexColourAndItsFloats) {
  ASSERT_TRUE(ShaderRegistry::Register("TestChannels", {kVertex, kFragment, {{"_Level", 0.25f}}}));
  auto quad = ChannelQuad("TestChannels");
  auto pic = Shoot();
  const Rgba left = pic.At(kCx - 40, kCy), right = pic.At(kCx + 40, kCy);
  EXPECT_GT(left.r, 200) << left;  // uv2 runs right to left, unlike uv
  EXPECT_LT(right.r, 55) << right;
  EXPECT_NEAR(left.g, 128, 2) << "a colour of 2 reaches the shader unclamped";
  EXPECT_NEAR(left.b, 64, 2) << "the float's fallback without a material value";

  quad->GetComponent<MeshRenderer>()->material()->SetFloat("_Level", 1.0f);
  EXPECT_NEAR(Shoot().At(kCx, kCy).b, 255, 2);
}

// The material names the same shader throughout and sets no _Level, so the blue can change only
// through the new registration.
TEST_F(ShaderRegistryTest, ARegistrationAnewIsBuiltAtTheNextFrame) {
  ASSERT_TRUE(ShaderRegistry::Register("TestAnew", {kVertex, kFragment, {{"_Level", 0}}}));
  ChannelQuad("TestAnew");
  EXPECT_EQ(Shoot().At(kCx, kCy).b, 0);
  ASSERT_TRUE(ShaderRegistry::Register("TestAnew", {kVertex, kFragment, {{"_Level", 1}}}));
  EXPECT_NEAR(Shoot().At(kCx, kCy).b, 255, 2);
}

TEST_F(ShaderRegistryTest, AShaderThatDoesNotBuildDrawsAsUnlitAndIsReportedOnce) {
  LogCapture log;
  // Register accepts this text although it cannot compile; the failure shows only when the quad is
  // drawn.
  ASSERT_TRUE(ShaderRegistry::Register("TestBroken", {kVertex, "void main() { nonsense; }", {}}));
  ChannelQuad("TestBroken");
  // Unlit: white texture x vertex colour (2, 0, 0).
  EXPECT_PRED2(test::Near, Shoot().At(kCx, kCy), (Rgba{255, 0, 0}));
  Shoot();
  EXPECT_EQ(log.Count("[render.shader-compile]"), 1);
}

TEST(ShaderRegistry, BuiltInNamesAreNotTaken) {
  LogCapture log;
  for (const char* name : {"Unlit", "Sprite", "UI", "Piece", ""}) {
    EXPECT_FALSE(ShaderRegistry::Register(name, {kVertex, kFragment, {}})) << name;
    EXPECT_EQ(ShaderRegistry::Find(name), nullptr) << name;
  }
  EXPECT_EQ(log.Count("[render.shader-name-taken]"), 5);
}

}  // namespace
}  // namespace engine
