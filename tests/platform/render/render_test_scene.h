#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/host/host.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive.h"

namespace engine::test {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Within 2 of each other in red, green and blue (rounding of blends and filtering).
inline bool Near(const Rgba& a, const Rgba& b) {
  constexpr int tolerance = 2;
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// A PNG as read back from disk; x from the left, y from the top (as the file stores it).
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  Rgba At(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

inline Picture ReadPng(const std::string& path) {
  Picture pic;
  int n = 0;
  stbi_uc* data = stbi_load(path.c_str(), &pic.width, &pic.height, &n, 4);
  if (data) {
    pic.pixels.assign(data, data + static_cast<size_t>(pic.width) * pic.height * 4);
    stbi_image_free(data);
  }
  return pic;
}

inline std::string TempPng(const std::string& stem) {
  return (std::filesystem::temp_directory_path() /
          (stem + "_" + std::to_string(::getpid()) + ".png"))
      .string();
}

// The game's camera: tagged "MainCamera", at (0, 0, -10), orthographic size 5.
inline Ref<GameObject> MakeCamera(Vector4 background = {0.18f, 0.16f, 0.15f, 1.0f}) {
  auto go = GameObject::Create("Main Camera");
  go->tag = "MainCamera";
  go->transform()->SetPosition({0, 0, -10});
  auto cam = go->AddComponent<Camera>();
  cam->orthographicSize = 5;
  cam->backgroundColor = background;
  return go;
}

inline MaterialPtr MakeMaterial(const std::string& shader, TexturePtr tex,
                                Vector4 color = Vector4(1)) {
  auto m = std::make_shared<Material>();
  m->shader = shader;
  m->mainTexture = std::move(tex);
  m->color = color;
  return m;
}

inline Ref<GameObject> MakeQuad(const std::string& name, Vector3 pos, Vector3 scale,
                                MaterialPtr mat) {
  auto go = CreatePrimitive(PrimitiveType::Quad, name);
  go->transform()->SetPosition(pos);
  go->transform()->SetLocalScale(scale);
  go->GetComponent<MeshRenderer>()->materials = {std::move(mat)};
  return go;
}

// Renders through the headless host, as the game's screenshots are made, and reads the file.
inline Picture Shoot(Host& host, Engine& engine, const std::string& stem) {
  const std::string path = TempPng(stem);
  std::string error;
  EXPECT_TRUE(host.Screenshot(engine, path, &error)) << error;
  Picture pic = ReadPng(path);
  std::filesystem::remove(path);
  EXPECT_EQ(pic.width, engine.screenWidth());
  EXPECT_EQ(pic.height, engine.screenHeight());
  return pic;
}

}  // namespace engine::test
