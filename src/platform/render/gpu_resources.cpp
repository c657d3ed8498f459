/*
 * Uploads CPU meshes and textures to GL on demand and caches each copy in the `gpu` pointer of its
 * source. A copy is reused while its owner, context generation and version all match; a new
 * version refills it, while another owner or context gets a fresh one. The shared pointer's
 * deleter frees the GL names only if their context is still the live one, so Begin() must run
 * before anything is prepared.
 */
#include "platform/render/gpu_resources.h"

#include "platform/core/debug.h"

namespace engine {

namespace {

uint64_t g_generation = 0;
bool g_live = false;

void DeleteMeshGpu(MeshGpu* g) {
  if (GlContextGeneration::IsLive(g->generation)) {
    // Names still 0, as in a copy that never had vertices, are ignored by the GL delete calls.
    const GLuint buffers[] = {g->positions, g->uvs, g->uv2s, g->colors, g->indices};
    glDeleteBuffers(5, buffers);
    glDeleteVertexArrays(1, &g->vao);
  }
  delete g;
}

void DeleteTextureGpu(TextureGpu* g) {
  if (GlContextGeneration::IsLive(g->generation)) glDeleteTextures(1, &g->name);
  delete g;
}

GLint MinFilter(const Texture& t) {
  if (t.filter == TextureFilter::Nearest) return t.mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  return t.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
}

}  // namespace

void GlContextGeneration::Begin() {
  // Counting up makes every earlier copy stale at once, without keeping a list of them.
  ++g_generation;
  g_live = true;
}
void GlContextGeneration::End() { g_live = false; }
uint64_t GlContextGeneration::current() { return g_generation; }
bool GlContextGeneration::IsLive(uint64_t generation) {
  // Between End() and the next Begin() even the current generation is not live, so late deleters
  // make no GL calls.
  return g_live && generation == g_generation;
}

MeshGpu* PrepareMesh(Mesh& mesh, bool* uploaded) {
  *uploaded = false;
  auto* g = static_cast<MeshGpu*>(mesh.gpu.get());
  const bool usable = g && g->owner == &mesh && GlContextGeneration::IsLive(g->generation);
  // A mesh already found empty returns null here without being examined again until its version
  // changes.
  if (usable && mesh.gpuVersion == mesh.version) return g->drawable ? g : nullptr;
  if (!usable) {
    g = new MeshGpu;
    g->owner = &mesh;
    g->generation = GlContextGeneration::current();
    // The type is erased to void, so the deleter has to cast back. Assigning drops only this
    // mesh's hold on the old copy; a Mesh sharing it keeps it alive.
    mesh.gpu = std::shared_ptr<void>(g, [](void* p) { DeleteMeshGpu(static_cast<MeshGpu*>(p)); });
  }
  mesh.gpuVersion = mesh.version;
  // The piece data was derived from the previous upload and has to be worked out again.
  g->pieceKnown = false;
  const size_t n = mesh.vertices.size();
  g->drawable = n > 0;
  if (!g->drawable) return nullptr;
  g->boundsMin = g->boundsMax = mesh.vertices[0];
  for (const glm::vec3& v : mesh.vertices) {
    g->boundsMin = glm::min(g->boundsMin, v);
    g->boundsMax = glm::max(g->boundsMax, v);
  }

  if (!g->vao) {
    glGenVertexArrays(1, &g->vao);
    GLuint b[5];
    glGenBuffers(5, b);
    g->positions = b[0];
    g->uvs = b[1];
    g->uv2s = b[2];
    g->colors = b[3];
    g->indices = b[4];
  }
  // Bound before the buffers, because the VAO records the attribute pointers and the index buffer
  // binding set below.
  glBindVertexArray(g->vao);
  *uploaded = true;

  glBindBuffer(GL_ARRAY_BUFFER, g->positions);
  glBufferData(GL_ARRAY_BUFFER, n * sizeof(glm::vec3), mesh.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

  // Short uv or colour arrays are padded rather than read past their end.
  std::vector<glm::vec2> uv = mesh.uv;
  uv.resize(n, glm::vec2(0));
  glBindBuffer(GL_ARRAY_BUFFER, g->uvs);
  glBufferData(GL_ARRAY_BUFFER, n * sizeof(glm::vec2), uv.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  if (mesh.uv2.empty()) {
    // Needs switching off explicitly: the VAO is reused, and an earlier version of the mesh may
    // have had this array.
    glDisableVertexAttribArray(3);  // the generic value, (0, 0)
  } else {
    std::vector<glm::vec2> uv2 = mesh.uv2;
    uv2.resize(n, glm::vec2(0));
    glBindBuffer(GL_ARRAY_BUFFER, g->uv2s);
    glBufferData(GL_ARRAY_BUFFER, n * sizeof(glm::vec2), uv2.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  }

  if (mesh.colors.empty()) {
    // Falls back to the generic attribute value, which the renderer keeps at white.
    glDisableVertexAttribArray(2);
  } else {
    std::vector<glm::vec4> colors = mesh.colors;
    colors.resize(n, glm::vec4(1));
    glBindBuffer(GL_ARRAY_BUFFER, g->colors);
    glBufferData(GL_ARRAY_BUFFER, n * sizeof(glm::vec4), colors.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  }

  // All submeshes share one index buffer and differ by byte offset: with 6 and 3 indices the
  // ranges start at 0 and 6 * 4 = 24.
  std::vector<uint32_t> all;
  g->submeshes.clear();
  for (size_t s = 0; s < mesh.submeshes.size(); ++s) {
    const auto& tris = mesh.submeshes[s];
    MeshGpu::Range r;
    r.offsetBytes = all.size() * sizeof(uint32_t);
    bool valid = true;
    for (uint32_t i : tris) valid = valid && i < n;
    if (!valid) {
      Debug::LogError("[render.mesh-bad-index] submesh " + std::to_string(s) +
                      " refers to a vertex past the end; it is not drawn");
    } else {
      // Drops an incomplete last triangle: 7 indices become 6.
      r.count = static_cast<GLsizei>(tris.size() - tris.size() % 3);
      all.insert(all.end(), tris.begin(), tris.begin() + r.count);
    }
    // A rejected submesh still adds an empty range, so later ones keep their index and with it
    // their material slot.
    g->submeshes.push_back(r);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, all.size() * sizeof(uint32_t), all.data(), GL_STATIC_DRAW);
  return g;
}

TextureGpu* PrepareTexture(Texture& tex, bool* uploaded) {
  *uploaded = false;
  auto* g = static_cast<TextureGpu*>(tex.gpu.get());
  const bool usable = g && g->owner == &tex && GlContextGeneration::IsLive(g->generation);
  if (usable && tex.gpuVersion == tex.version) return g->name ? g : nullptr;
  if (!usable) {
    g = new TextureGpu;
    g->owner = &tex;
    g->generation = GlContextGeneration::current();
    tex.gpu =
        std::shared_ptr<void>(g, [](void* p) { DeleteTextureGpu(static_cast<TextureGpu*>(p)); });
  }
  // Recorded before the size check, so bad pixels are reported once per version rather than at
  // each use.
  tex.gpuVersion = tex.version;
  if (tex.width <= 0 || tex.height <= 0 ||
      tex.pixels.size() != static_cast<size_t>(tex.width) * tex.height * 4) {
    Debug::LogError("[render.texture-bad-size] texture \"" + tex.name + "\" has " +
                    std::to_string(tex.pixels.size()) + " bytes for " + std::to_string(tex.width) +
                    " x " + std::to_string(tex.height) + " px; drawn white");
    if (g->name) glDeleteTextures(1, &g->name);
    g->name = 0;
    return nullptr;
  }
  if (!g->name) glGenTextures(1, &g->name);
  glBindTexture(GL_TEXTURE_2D, g->name);
  *uploaded = true;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows go up from the top of the picture; the shaders turn v around instead of the data.
  if (g->width == tex.width && g->height == tex.height) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex.width, tex.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    tex.pixels.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.width, tex.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 tex.pixels.data());
    g->width = tex.width;
    g->height = tex.height;
  }
  // Level 0 has just changed, so smaller levels built from the old pixels no longer count.
  g->hasMipLevels = false;
  g->mipmaps = !tex.mipmaps;  // forces ApplySampling to set every parameter
  ApplySampling(*g, tex);
  return g;
}

void ApplySampling(TextureGpu& g, const Texture& tex) {
  // Callers can run this at each use, since unchanged settings cost no GL call.
  if (g.wrap == tex.wrap && g.filter == tex.filter && g.mipmaps == tex.mipmaps) return;
  // Without its levels a mipmapped texture is incomplete and samples black.
  if (tex.mipmaps && !g.hasMipLevels) {
    // Built from the level 0 now bound, and only once per upload: switching mipmaps off and on
    // again reuses the levels.
    glGenerateMipmap(GL_TEXTURE_2D);
    g.hasMipLevels = true;
  }
  const GLint wrap = tex.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(tex));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  tex.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR);
  g.wrap = tex.wrap;
  g.filter = tex.filter;
  g.mipmaps = tex.mipmaps;
}

}  // namespace engine
