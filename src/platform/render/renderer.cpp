/*
 * Draws what the main camera sees into the framebuffer the caller has bound: world renderers
 * first, canvases over them. RenderFrame resets GL state, walks the transform tree to collect
 * items, sorts them, has the piece batch find joins, then runs DrawWorld and the canvas walk; both
 * paths end in DrawMesh, which queues a piece as an instanced quad or issues indexed draws. There
 * is no depth test, so submission order decides what covers what, and queued pieces must be
 * flushed before any other draw or scissor change. Impl mirrors the bound GL objects to skip
 * repeated calls, so code that binds something itself must update or invalidate that mirror.
 */
#include "platform/render/renderer.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <unordered_map>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/canvas_drawable.h"
#include "platform/render/gpu_resources.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/piece_batch.h"
#include "platform/render/shader_library.h"
#include "platform/render/shader_registry.h"
#include "platform/render/sorting_group.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/sprite_renderer.h"

namespace engine {

namespace {

// Widens a screen box (pixels) by a point given in normalised device coordinates.
template <class View>
void GrowScreenBox(const View& view, const Vector4& ndc, float& x0, float& y0, float& x1,
                   float& y1) {
  // Device coordinates run from -1 to 1 across the view. With view.x = 100 and view.w = 800, ndc.x
  // = 0.5 gives 100 + 0.75 * 800 = 700. The box has to start inverted (huge minimum, tiny maximum)
  // so that the first point sets all four edges.
  const float sx = view.x + (ndc.x * 0.5f + 0.5f) * view.w;
  const float sy = view.y + (ndc.y * 0.5f + 0.5f) * view.h;
  x0 = std::min(x0, sx);
  y0 = std::min(y0, sy);
  x1 = std::max(x1, sx);
  y1 = std::max(y1, sy);
}

// Stays at 0 or 1: the constructor refuses to start while it is above zero, and a refused renderer
// neither raises nor lowers it.
int g_liveRenderers = 0;

// The shadow is drawn several times at growing offsets so its edge fades over a few pixels.
// Offsets are pixels of a 1200 px high view (scaled to the real one) times PieceShader::kShadow.
constexpr float kShadowTaps[] = {2.0f, 3.5f, 5.0f};
constexpr int kShadowTapCount = sizeof(kShadowTaps) / sizeof(kShadowTaps[0]);
constexpr float kShadowAlpha = 0.25f;  // where all taps overlap
constexpr float kReferenceHeight = 1200.0f;

// Pixels with the origin at the lower left, as glScissor and glViewport expect, so a larger y is
// higher on the screen.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// With on false nothing is clipped and r has no meaning.
struct Clip {
  bool on = false;
  Rect r;
};

// Disjoint rectangles give size zero rather than a negative one: x 0..10 against x 20..25 yields
// x0 = 20, x1 = 10 and so w = 0. DrawCanvasNode relies on this to skip a subtree that is clipped
// away.
Clip Intersect(const Clip& a, const Rect& b) {
  if (!a.on) return {true, b};
  int x0 = std::max(a.r.x, b.x), y0 = std::max(a.r.y, b.y);
  int x1 = std::min(a.r.x + a.r.w, b.x + b.w), y1 = std::min(a.r.y + a.r.h, b.y + b.h);
  return {true, {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)}};
}

// Looks at the component only; the walks test the object's own activeSelf before they come here.
bool Active(const Component* c) { return !c->IsDestroyed() && c->enabled(); }

// FNV-1a over the bytes of what a draw depends on.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  template <class T>
  void Add(const T& v) {
    // The raw bytes are hashed, so a type with padding could hash differently for equal values.
    // Pass plain scalars, vectors, or structs and arrays without gaps.
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&v, sizeof v);
  }
  // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
  // differs from "a" then "bc".
  void AddString(const std::string& s) {
    Add(s.size());
    Bytes(s.data(), s.size());
  }
};

}  // namespace

struct Renderer::Impl {
  struct WorldItem {
    // The outer key is the SortingGroup's when there is one, else a copy of the inner key.
    int groupRank = 0, groupOrder = 0;
    // Distance along the camera's forward axis; among equal layer and order the larger one is
    // drawn earlier.
    float groupDepth = 0;
    uint32_t groupSeq = 0;
    int rank = 0, order = 0;
    float depth = 0;
    uint32_t seq = 0;
    // These raw pointers are gathered anew in each frame that has a camera and must not be used in
    // a later one, when the objects may be gone.
    Transform* t = nullptr;
    // Exactly one of meshRenderer and sprite is set, and DrawItem chooses by sprite. The filter
    // may be set beside a sprite when the object has both, and is then ignored.
    MeshRenderer* meshRenderer = nullptr;
    MeshFilter* filter = nullptr;
    SpriteRenderer* sprite = nullptr;
  };
  struct CanvasItem {
    CanvasRoot* root = nullptr;
    Transform* t = nullptr;
    int rank = 0, order = 0;
    uint32_t seq = 0;
  };

  bool ok = false;
  bool gles = false;
  // Set once this renderer has claimed GL, before the shaders are built, so the destructor also
  // cleans up after a failed build.
  bool ownsContext = false;
  std::string error;
  ShaderLibrary shaders;
  PieceBatch pieces;
  bool pieceQuads = true;
  uint8_t drawJoined = 0;  // the joined sides of the piece DrawMeshRenderer is drawing
  std::vector<PieceBatch::Candidate> pieceCandidates;
  // A 1 x 1 white texture, bound when a material has no texture or its texture could not be
  // prepared.
  GLuint white = 0;
  // The size last passed to RenderFrame, which SavePng uses to read the picture back.
  int lastW = 0, lastH = 0;
  // Shared by all sprites; DrawSprite lends it a texture for the length of one draw.
  Material spriteMaterial;
  Material canvasFallback;

  std::vector<WorldItem> world;
  std::vector<CanvasItem> canvases;
  // One counter for world items, groups and canvases, so its values rise in the order of the tree
  // walk and no two entries tie.
  uint32_t seq = 0;
  Vector3 camPos{0}, camFwd{0, 0, 1};
  Rect view;
  Matrix4 vp{1.0f};
  Matrix4 mvp{1.0f};
  // Raised by each DrawMesh and compared with a program's mvpFor, so submeshes sharing a program
  // upload the matrix once. It is not reset between frames because the programs keep their mvpFor
  // too.
  uint64_t drawId = 0;
  FrameStats stats;

  // From here to scissor is the mirror of GL state. A null program, ~0u or -1 means unknown: it
  // equals no real value, so the next use goes through to GL.
  ShaderProgram* program = nullptr;
  GLuint programId = 0;
  GLuint boundTexture = ~0u;
  GLuint boundVao = ~0u;
  int blend = -1;
  bool scissorOn = false;
  Rect scissor{-1, -1, -1, -1};
  bool reportedNoCamera = false;
  bool reportedGlError = false;

  // World cache (see DrawWorld).
  struct Kept {
    const void* id = nullptr;  // the renderer component
    // Hash of the inputs of this renderer's draw. An equal value in the next frame means its
    // pixels can be kept.
    uint64_t sig = 0;
    Rect bounds;  // pixels it may touch, shadow included
  };
  bool cacheEnabled = true;
  int width = 0, height = 0;
  Vector4 background{0};
  GLuint cacheFbo = 0, cacheRb = 0;
  int cacheW = 0, cacheH = 0;
  bool cacheValid = false;
  // Hash of what affects the whole picture, such as the camera matrix and the view; a different
  // value forces a full redraw.
  uint64_t cachedFrameSig = 0;
  // kept describes the picture now in the cache framebuffer, in draw order; current describes the
  // frame being drawn. They are swapped at the end of DrawWorld, which also reuses their storage.
  std::vector<Kept> kept, current;
  std::unordered_map<const void*, int> keptIndex;
  std::vector<Rect> dirty;

  void ClearView();
  void DrawWorld(GLuint target);
  void DrawItem(const WorldItem& item);
  bool EnsureCache();
  void FindDirty();
  void AddDirty(Rect r);
  Kept Describe(const WorldItem& item);
  Rect ScreenBounds(Mesh& mesh, const Matrix4& model, float shadowPx);
  float ShadowPixel(const Material& m) const;

  void ResetState();
  void Collect(Transform* t, const WorldItem* group);
  void DrawCanvasNode(Transform* t, const Clip& clip);
  Rect ToScreen(Transform* t, Vector2 mn, Vector2 mx) const;
  void DrawMesh(Mesh& mesh, const Matrix4& model, const MaterialPtr* mats, size_t matCount,
                bool oneForAll, const Vector4& tint);
  void DrawSubmesh(ShaderProgram& p, const Material& m, const Vector4& tint,
                   const MeshGpu::Range& r, float shadowAlpha, Vector2 clipOffset);
  void DrawMeshRenderer(MeshRenderer* mr, MeshFilter* mf, Transform* t);
  void DrawSprite(SpriteRenderer* sr, Transform* t);
  void UseProgram(ShaderProgram& p);
  void BindTexture(const TexturePtr& tex);
  void SetBlend(bool on);
  void ApplyClip(const Clip& c);
  void FindJoins();
  void FlushPieces();
};

// Does not throw on a GL failure: the object exists with ok false and error filled, and
// RenderFrame then returns without drawing.
Renderer::Renderer(bool gles) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.gles = gles;
  s.spriteMaterial.shader = "Sprite";
  s.canvasFallback.shader = "UI";
  if (g_liveRenderers > 0) {
    s.error = "[render.second-renderer] another Renderer is alive; only one may use GL at a time";
    return;
  }
  ++g_liveRenderers;
  s.ownsContext = true;
  GlContextGeneration::Begin();
  if (!s.shaders.Build(gles, &s.error)) return;
  if (!s.pieces.Build(gles, &s.error)) return;
  const uint8_t whitePixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &s.white);
  glBindTexture(GL_TEXTURE_2D, s.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  s.ok = true;
}

Renderer::~Renderer() {
  Impl& s = *impl_;
  // A renderer that was refused owns no GL objects and must not lower the count held by the live
  // one.
  if (!s.ownsContext) return;
  s.shaders.Release();
  s.pieces.Release();
  if (s.white) glDeleteTextures(1, &s.white);
  if (s.cacheFbo) glDeleteFramebuffers(1, &s.cacheFbo);
  if (s.cacheRb) glDeleteRenderbuffers(1, &s.cacheRb);
  GlContextGeneration::End();
  --g_liveRenderers;
}

bool Renderer::ok() const { return impl_->ok; }
const std::string& Renderer::error() const { return impl_->error; }
const Renderer::FrameStats& Renderer::lastFrameStats() const { return impl_->stats; }

void Renderer::Impl::ResetState() {
  // Anyone may have touched GL between frames; start from a known state.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Alpha of the target accumulates like coverage, so read-back pictures stay opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The binding code never selects a texture unit, so unit 0 has to be the active one from the
  // start.
  glActiveTexture(GL_TEXTURE0);
  glVertexAttrib4f(2, 1, 1, 1, 1);  // vertex colour of meshes without colours
  glVertexAttrib4f(3, 0, 0, 0, 1);  // second uv of meshes without one
  // Cleared instead of queried, so the first draw of the frame binds its own program, texture and
  // vertex array. blend and scissorOn can be set to real values because both were just disabled
  // above.
  program = nullptr;
  boundTexture = ~0u;
  boundVao = ~0u;
  blend = 0;
  scissorOn = false;
  scissor = {-1, -1, -1, -1};
  stats = FrameStats{};
}

// A main camera, with an owner, is needed for a picture; without one the target is cleared to
// black. Size and viewport come from the arguments, the framebuffer from the GL binding at entry.
void Renderer::RenderFrame(int width, int height) {
  Impl& s = *impl_;
  s.lastW = width;
  s.lastH = height;
  if (!s.ok || width <= 0 || height <= 0) return;
  GLint target = 0;
  // The cache has its own framebuffer, so the caller's must be remembered for the copy back.
  // RenderToPixels depends on this to receive the frame in its offscreen buffer.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  s.ResetState();
  Camera* cam = Engine::HasCurrent() ? Camera::main() : nullptr;
  if (!cam || !cam->owner()) {
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    s.cacheValid = false;
    // Logged once in the renderer's life, not once per frame.
    if (!s.reportedNoCamera) {
      s.reportedNoCamera = true;
      Debug::LogWarning("[render.no-camera] no main camera; the frame is left empty");
    }
    return;
  }
  s.width = width;
  s.height = height;
  const Vector4 r = cam->rect;
  // The rect holds x, y, width and height as fractions of the target: (0.5, 0, 0.5, 1) on 800 x
  // 600 gives x = 400, y = 0, w = 400, h = 600.
  s.view = {static_cast<int>(std::lround(r.x * width)), static_cast<int>(std::lround(r.y * height)),
            static_cast<int>(std::lround(r.z * width)),
            static_cast<int>(std::lround(r.w * height))};
  // Shadow offsets are divided by the view size, so neither side may be zero.
  s.view.w = std::max(1, s.view.w);
  s.view.h = std::max(1, s.view.h);
  s.background = cam->backgroundColor;
  s.vp = cam->viewProjection();
  const Transform* ct = cam->transform();
  s.camPos = ct->position();
  s.camFwd = ct->forward();

  s.world.clear();
  s.canvases.clear();
  s.seq = 0;
  // Only roots start a walk; Collect reaches the children itself, and starting from them as well
  // would add them twice.
  for (const auto& go : Engine::Current().objects())
    if (!go->IsDestroyed() && !go->transform()->parent()) s.Collect(go->transform(), nullptr);

  // The group key is compared first. Because groupSeq is unique to a group, its members stay
  // together and nothing from outside lands between them; the inner key then orders them. Layer
  // and order rise, depth falls, so far things come first: at equal layer and order, depth 15 is
  // drawn before depth 10. The sequence number settles the rest, which keeps ties from flickering.
  std::stable_sort(s.world.begin(), s.world.end(),
                   [](const Impl::WorldItem& a, const Impl::WorldItem& b) {
                     if (a.groupRank != b.groupRank) return a.groupRank < b.groupRank;
                     if (a.groupOrder != b.groupOrder) return a.groupOrder < b.groupOrder;
                     if (a.groupDepth != b.groupDepth) return a.groupDepth > b.groupDepth;
                     if (a.groupSeq != b.groupSeq) return a.groupSeq < b.groupSeq;
                     if (a.rank != b.rank) return a.rank < b.rank;
                     if (a.order != b.order) return a.order < b.order;
                     if (a.depth != b.depth) return a.depth > b.depth;
                     return a.seq < b.seq;
                   });
  s.stats.worldRenderers = static_cast<int>(s.world.size());
  glViewport(s.view.x, s.view.y, s.view.w, s.view.h);
  // The batch gets this frame's matrix and view before the joins are sought, and the joins must be
  // known before DrawWorld, because Describe hashes them.
  s.pieces.BeginFrame(s.vp, s.view.w, s.view.h);
  s.FindJoins();
  s.DrawWorld(static_cast<GLuint>(target));

  // Canvases have no depth key; equal layer and order fall back to tree order.
  std::stable_sort(s.canvases.begin(), s.canvases.end(),
                   [](const Impl::CanvasItem& a, const Impl::CanvasItem& b) {
                     if (a.rank != b.rank) return a.rank < b.rank;
                     if (a.order != b.order) return a.order < b.order;
                     return a.seq < b.seq;
                   });
  s.stats.canvases = static_cast<int>(s.canvases.size());
  for (const auto& c : s.canvases) {
    // Done before the walk below reads the matrices of the subtree.
    c.root->SyncToScreen();
    s.DrawCanvasNode(c.t, Clip{});
  }
  // Pieces still queued from the last canvas would otherwise miss the frame; ApplyClip flushes
  // only when the clip changes.
  s.FlushPieces();
  s.ApplyClip(Clip{});
  // Unbound so that code outside the renderer cannot alter the last mesh's vertex array by
  // accident.
  glBindVertexArray(0);
  s.boundVao = 0;

  GLenum err = glGetError();
  // Reported once in the renderer's life, but the loop below drains the error flags on each frame
  // so that they do not show up in someone else's check.
  if (err != GL_NO_ERROR && !s.reportedGlError) {
    s.reportedGlError = true;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", err);
    Debug::LogError(std::string("[render.gl-error] GL error ") + code + " during a frame");
  }
  while (err != GL_NO_ERROR) err = glGetError();
}

// Switching off leaves the kept framebuffer and its list untouched. They still match each other
// when it is switched on again, and a changed size is caught by EnsureCache.
void Renderer::SetWorldCache(bool on) { impl_->cacheEnabled = on; }
// Part of the frame signature, so a change redraws the whole world instead of mixing both ways of
// drawing in one picture.
void Renderer::SetPieceQuads(bool on) { impl_->pieceQuads = on; }

void Renderer::Impl::ClearView() {
  const bool full = view.x == 0 && view.y == 0 && view.w == width && view.h == height;
  // glClear ignores the viewport but obeys the scissor. So the whole target is cleared to black
  // first, then only the view gets the background colour. The scissor test must be off on entry.
  if (!full) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, view.w, view.h);
  }
  glClearColor(background.r, background.g, background.b, background.a);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!full) glDisable(GL_SCISSOR_TEST);
  // glScissor was called here directly, so the remembered rectangle is forgotten.
  scissorOn = false;
  scissor = {-1, -1, -1, -1};
}

void Renderer::Impl::DrawItem(const WorldItem& item) {
  if (item.sprite)
    DrawSprite(item.sprite, item.t);
  else
    DrawMeshRenderer(item.meshRenderer, item.filter, item.t);
  // Counts draws, not renderers: an item that meets two dirty rectangles counts twice.
  ++stats.worldDrawn;
}

// Most frames change little: pieces lie still while one is dragged or flashes. The world is
// drawn into a kept framebuffer; a frame redraws only the rectangles where something changed
// (a renderer's inputs, its place in the order, or its coming and going), clearing each and
// drawing, in order, every renderer whose bounds meet it. Outside them the kept pixels are what
// a full redraw would give, so the result is the same. Then the kept picture is copied out.
void Renderer::Impl::DrawWorld(GLuint target) {
  // Without a usable cache the world is drawn straight into the target, which is still bound
  // because EnsureCache restores the binding.
  if (!cacheEnabled || !EnsureCache()) {
    ClearView();
    for (const WorldItem& item : world) DrawItem(item);
    FlushPieces();
    return;
  }
  current.resize(world.size());
  // The whole list is described before anything is drawn, since FindDirty needs all the new places
  // to compare with the old ones.
  for (size_t i = 0; i < world.size(); ++i) current[i] = Describe(world[i]);
  Hasher g;
  // Whatever can change pixels without showing in a single renderer's signature belongs here.
  g.Add(vp);
  g.Add(view);
  g.Add(background);
  g.Add(width);
  g.Add(height);
  g.Add(pieceQuads);
  g.Add(ShaderRegistry::revision());  // a shader registered anew may draw every pixel anew
  const uint64_t frameSig = g.h;

  glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo);
  bool full = !cacheValid || frameSig != cachedFrameSig;
  if (!full) {
    FindDirty();
    // Example: in a 1000 x 800 view, dirty rectangles of 400000 pixels together are still redrawn
    // piecemeal, one pixel more makes the redraw full. The wide type keeps the products from
    // overflowing.
    long long area = 0;
    for (const Rect& r : dirty) area += static_cast<long long>(r.w) * r.h;
    // Past half the view, clipping costs more than it saves.
    full = area * 2 > static_cast<long long>(view.w) * view.h;
  }
  if (full) {
    stats.worldFull = true;
    ClearView();
    for (const WorldItem& item : world) DrawItem(item);
    FlushPieces();
  } else {
    stats.worldDirtyRects = static_cast<int>(dirty.size());
    // AddDirty keeps these apart, so each can be cleared and redrawn alone without blending
    // something twice. When nothing changed the list is empty and only the copy below is done.
    for (const Rect& r : dirty) {
      // The scissor limits both the clear and the draws, so kept pixels outside the rectangle
      // survive even when an item reaches beyond it.
      ApplyClip(Clip{true, r});
      glClearColor(background.r, background.g, background.b, background.a);
      glClear(GL_COLOR_BUFFER_BIT);
      for (size_t i = 0; i < world.size(); ++i) {
        const Rect& b = current[i].bounds;
        // Strict comparisons: rectangles that merely touch share no pixel. Items are visited in
        // sorted order, so the layering inside the rectangle equals that of a full redraw.
        if (b.x < r.x + r.w && r.x < b.x + b.w && b.y < r.y + r.h && r.y < b.y + b.h)
          DrawItem(world[i]);
      }
      // The queued pieces belong to this rectangle and must go out while its scissor is in force.
      FlushPieces();
    }
    // The scissor test also limits glBlitFramebuffer, so it has to be off before the picture is
    // copied out.
    ApplyClip(Clip{});
  }
  cacheValid = true;
  cachedFrameSig = frameSig;
  kept.swap(current);

  glBindFramebuffer(GL_READ_FRAMEBUFFER, cacheFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Binds the target for reading as well as drawing, so the canvases land there and ReadPixels
  // sees the finished frame.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
}

// Cuts the rectangle to the view, drops it if nothing is left, and merges it with those it meets,
// so the list stays free of overlaps.
void Renderer::Impl::AddDirty(Rect r) {
  const int x0 = std::max(r.x, view.x), y0 = std::max(r.y, view.y);
  const int x1 = std::min(r.x + r.w, view.x + view.w), y1 = std::min(r.y + r.h, view.y + view.h);
  if (x1 <= x0 || y1 <= y0) return;
  r = {x0, y0, x1 - x0, y1 - y0};
  // Overlapping rectangles are merged so no pixel is drawn twice.
  for (size_t i = 0; i < dirty.size();) {
    const Rect& d = dirty[i];
    // Touching counts as meeting: x 0..10 and x 10..15 of the same height become x 0..15, which
    // saves a pass over the world.
    if (d.x <= r.x + r.w && r.x <= d.x + d.w && d.y <= r.y + r.h && r.y <= d.y + d.h) {
      const int ux0 = std::min(d.x, r.x), uy0 = std::min(d.y, r.y);
      const int ux1 = std::max(d.x + d.w, r.x + r.w), uy1 = std::max(d.y + d.h, r.y + r.h);
      r = {ux0, uy0, ux1 - ux0, uy1 - uy0};
      // d refers into the vector, so the union above is computed before the erase.
      dirty.erase(dirty.begin() + static_cast<long>(i));
      // The grown rectangle may now reach ones already passed, so the search starts over.
      i = 0;
    } else {
      ++i;
    }
  }
  dirty.push_back(r);
  constexpr size_t kMaxRects = 8;  // each one walks the whole list
  // A ninth rectangle collapses the list into one bounding box. That may redraw more pixels but
  // walks the world once instead of nine times.
  if (dirty.size() > kMaxRects) {
    Rect u = dirty[0];
    dirty.erase(dirty.begin());
    for (const Rect& d : dirty) {
      const int ux0 = std::min(d.x, u.x), uy0 = std::min(d.y, u.y);
      const int ux1 = std::max(d.x + d.w, u.x + u.w), uy1 = std::max(d.y + d.h, u.y + u.h);
      u = {ux0, uy0, ux1 - ux0, uy1 - uy0};
    }
    dirty.assign(1, u);
  }
}

// Compares kept with current and collects the areas to redraw for renderers that are new, changed,
// gone or moved in the order.
void Renderer::Impl::FindDirty() {
  dirty.clear();
  keptIndex.clear();
  for (size_t i = 0; i < kept.size(); ++i) keptIndex[kept[i].id] = static_cast<int>(i);
  std::vector<char> seen(kept.size(), 0);
  // Old places, in the new order, of the renderers that were there before.
  std::vector<int> oldPlace;
  std::vector<size_t> newPlace;
  for (size_t i = 0; i < current.size(); ++i) {
    const Kept& c = current[i];
    auto it = keptIndex.find(c.id);
    if (it == keptIndex.end()) {
      AddDirty(c.bounds);
      continue;
    }
    const Kept& k = kept[it->second];
    seen[it->second] = 1;
    if (k.sig != c.sig) {
      // The old bounds must be repaired where the renderer was, and the new ones painted where it
      // is now.
      AddDirty(k.bounds);
      AddDirty(c.bounds);
    }
    oldPlace.push_back(it->second);
    // Parallel to oldPlace: entry i of both speaks of the same renderer.
    newPlace.push_back(i);
  }
  // Kept renderers that no current one matched are gone, and what lay beneath them has to show
  // again.
  for (size_t i = 0; i < kept.size(); ++i)
    if (!seen[i]) AddDirty(kept[i].bounds);
  // A pair that swapped order differs only where both overlap, inside the bounds of whichever
  // left the longest run that kept its order; so only those off that run are redrawn.
  std::vector<int> tails, tailAt, prev(oldPlace.size(), -1);
  // Finds the longest increasing run of old places. tails[n] is the smallest old place that ends a
  // run of n + 1, tailAt is its index and prev links each entry to the one before it. For 2, 0, 1:
  // the 2 starts a run, the 0 replaces it, the 1 extends the 0. The run is 0, 1, and only the
  // renderer that was at place 2 is redrawn.
  for (size_t i = 0; i < oldPlace.size(); ++i) {
    auto pos = std::lower_bound(tails.begin(), tails.end(), oldPlace[i]) - tails.begin();
    if (pos > 0) prev[i] = tailAt[pos - 1];
    if (pos == static_cast<long>(tails.size())) {
      tails.push_back(oldPlace[i]);
      tailAt.push_back(static_cast<int>(i));
    } else {
      tails[pos] = oldPlace[i];
      tailAt[pos] = static_cast<int>(i);
    }
  }
  std::vector<char> inRun(oldPlace.size(), 0);
  // Follows the links back from the end of the longest run; with no surviving renderer the loop
  // does not start.
  for (int i = tailAt.empty() ? -1 : tailAt.back(); i >= 0; i = prev[i]) inRun[i] = 1;
  for (size_t i = 0; i < oldPlace.size(); ++i)
    if (!inRun[i]) AddDirty(current[newPlace[i]].bounds);
}

bool Renderer::Impl::EnsureCache() {
  // A matching size means the storage exists and was found complete.
  if (cacheFbo && cacheW == width && cacheH == height) return true;
  if (!cacheFbo) {
    glGenFramebuffers(1, &cacheFbo);
    glGenRenderbuffers(1, &cacheRb);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, cacheRb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  GLint previous = 0;
  // Put back below because DrawWorld may go on to draw into the caller's framebuffer.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, cacheRb);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  // New storage has undefined contents, so the next world pass must be a full one.
  cacheValid = false;
  // After a failure the size is recorded as zero. No real frame matches that, so the next one
  // tries again.
  cacheW = complete ? width : 0;
  cacheH = complete ? height : 0;
  return complete;
}

// Reduces a renderer to an identity, a hash of its inputs and its pixel bounds. Anything new that
// the draw path reads must be added to the hash, or a change to it will leave old pixels on the
// screen.
Renderer::Impl::Kept Renderer::Impl::Describe(const WorldItem& item) {
  Kept k;
  k.id = item.sprite ? static_cast<const void*>(item.sprite)
                     : static_cast<const void*>(item.meshRenderer);
  const Matrix4& model = item.t->localToWorldMatrix();
  Hasher h;
  h.Add(model);
  auto addTexture = [&](const Texture* t) {
    // A null texture is hashed too, so gaining or losing one counts as a change. The version is
    // added because contents can change behind the same address.
    h.Add(t);
    if (!t) return;
    h.Add(t->version);
    h.Add(t->width);
    h.Add(t->height);
    // Packs three settings into one number: wrap 1, filter 1 and mipmaps on give 4 + 2 + 1 = 7.
    h.Add(static_cast<int>(t->wrap) * 4 + static_cast<int>(t->filter) * 2 + (t->mipmaps ? 1 : 0));
  };
  if (item.sprite) {
    const SpriteRenderer& sr = *item.sprite;
    h.Add(sr.sprite.get());
    if (sr.sprite) {
      const Sprite& sp = *sr.sprite;
      const float f[] = {sp.x, sp.y, sp.width, sp.height, sp.pivotX, sp.pivotY, sp.pixelsPerUnit};
      h.Add(f);
      addTexture(sp.texture.get());
    }
    h.Add(sr.color);
    h.Add(static_cast<int>(sr.flipX) * 2 + static_cast<int>(sr.flipY));
    k.sig = h.h;
    MeshPtr quad = item.sprite->quad();
    // Without a quad the bounds stay empty and AddDirty ignores them, which fits DrawSprite
    // drawing nothing.
    if (quad) k.bounds = ScreenBounds(*quad, model, 0);
    return k;
  }
  const Mesh* mesh = item.filter ? item.filter->mesh.get() : nullptr;
  h.Add(mesh);
  // The joined sides depend on neighbours, so a piece can need a redraw though nothing of its own
  // changed.
  h.Add(pieces.Joined(item.meshRenderer));
  if (mesh) h.Add(mesh->version);
  for (const MaterialPtr& m : item.meshRenderer->materials) {
    h.Add(m.get());
    if (!m) continue;
    h.AddString(m->shader);
    h.Add(m->color);
    h.Add(m->mainTextureScale);
    h.Add(m->mainTextureOffset);
    h.Add(static_cast<int>(m->blend));
    for (const auto& [key, value] : m->floats) {
      h.AddString(key);
      h.Add(value);
    }
    addTexture(m->mainTexture.get());
  }
  k.sig = h.h;
  // Matches the early return in DrawMeshRenderer: without a mesh or materials nothing is drawn and
  // the bounds stay empty.
  if (mesh && !item.meshRenderer->materials.empty()) {
    const Material* first = item.meshRenderer->materials[0].get();
    float shadowPx = 0;
    // Only the first material casts a shadow in DrawMesh, and the last tap reaches furthest. At a
    // view height of 600 and reach 1 that is 5 * 0.5 = 2.5 pixels.
    if (first && ShaderLibrary::IsPiece(first->shader))
      shadowPx = kShadowTaps[kShadowTapCount - 1] * ShadowPixel(*first);
    k.bounds = ScreenBounds(*item.filter->mesh, model, shadowPx);
  }
  return k;
}

Rect Renderer::Impl::ScreenBounds(Mesh& mesh, const Matrix4& model, float shadowPx) {
  bool uploaded = false;
  MeshGpu* g = PrepareMesh(mesh, &uploaded);
  // The upload leaves its own vertex array bound, so the mirror has to follow.
  if (uploaded) {
    ++stats.meshUploads;
    boundVao = g ? g->vao : ~0u;
  }
  if (!g) return {};
  const Matrix4 m = vp * model;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  // The three bits of c pick minimum or maximum per axis: c = 5 is maximum x, minimum y, maximum
  // z. The projected box of the eight corners encloses the mesh.
  for (int c = 0; c < 8; ++c) {
    const Vector3 corner((c & 1) ? g->boundsMax.x : g->boundsMin.x,
                         (c & 2) ? g->boundsMax.y : g->boundsMin.y,
                         (c & 4) ? g->boundsMax.z : g->boundsMin.z);
    Vector4 p = m * Vector4(corner, 1);
    if (p.w <= 0) return {view.x, view.y, view.w, view.h};  // behind the eye: assume anywhere
    p /= p.w;
    GrowScreenBox(view, p, x0, y0, x1, y1);
  }
  // A pixel of margin for rounding; the shadow lies right and down.
  const int ix0 = static_cast<int>(std::floor(x0)) - 1;
  const int iy0 = static_cast<int>(std::floor(y0 - shadowPx)) - 1;
  const int ix1 = static_cast<int>(std::ceil(x1 + shadowPx)) + 1;
  const int iy1 = static_cast<int>(std::ceil(y1)) + 1;
  return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

// Pixels per unit of tap offset. A 600 pixel view with reach 2 gives 600 / 1200 * 2 = 1. A
// material without the float counts as reach 1, and zero or less means no shadow.
float Renderer::Impl::ShadowPixel(const Material& m) const {
  const float reach = m.HasFloat(PieceShader::kShadow) ? m.GetFloat(PieceShader::kShadow) : 1.0f;
  return reach > 0 ? view.h / kReferenceHeight * reach : 0.0f;
}

// Adds an object's renderers, then its children's, parents first. An inactive or destroyed object
// hides its whole subtree.
void Renderer::Impl::Collect(Transform* t, const WorldItem* group) {
  GameObject* go = t->owner();
  if (!go || go->IsDestroyed() || !go->activeSelf()) return;
  MeshRenderer* mr = nullptr;
  MeshFilter* mf = nullptr;
  SpriteRenderer* sr = nullptr;
  SortingGroup* sg = nullptr;
  for (const auto& cp : go->components()) {
    Component* c = cp.get();
    if (c == t || !Active(c)) continue;
    if (auto* root = dynamic_cast<CanvasRoot*>(c)) {
      // The canvas draws its whole subtree later, as UI.
      canvases.push_back({root, t, SortingLayers::Order(root->canvasSortingLayer()),
                          root->canvasSortingOrder(), seq++});
      // Renderers found earlier on this same object are dropped from the world as well;
      // DrawCanvasNode draws them. The walk ends here, so a canvas nested inside is drawn as part
      // of this one.
      return;
    }
    // The first active component of each kind wins. A failed cast leaves the pointer null, so the
    // search goes on with the next component.
    if (!mf && (mf = dynamic_cast<MeshFilter*>(c))) continue;
    if (!mr && (mr = dynamic_cast<MeshRenderer*>(c))) continue;
    if (!sr && (sr = dynamic_cast<SpriteRenderer*>(c))) continue;
    if (!sg) sg = dynamic_cast<SortingGroup*>(c);
  }
  // Measured along the view direction, not as straight distance, so objects on a plane facing the
  // camera tie and fall back to tree order.
  const float depth = glm::dot(t->position() - camPos, camFwd);
  WorldItem groupKey;
  // Only the outermost SortingGroup counts; one found below it is ignored because group is already
  // set.
  if (!group && sg) {
    groupKey.groupRank = SortingLayers::Order(sg->sortingLayerID);
    groupKey.groupOrder = sg->sortingOrder;
    groupKey.groupDepth = depth;
    groupKey.groupSeq = seq++;
    // Points at a local, which is fine because the recursion over the children ends before this
    // call returns.
    group = &groupKey;
  }
  auto add = [&](int layer, int order, MeshRenderer* m, SpriteRenderer* spr) {
    WorldItem w;
    w.rank = SortingLayers::Order(layer);
    w.order = order;
    w.depth = depth;
    w.seq = seq++;
    if (group) {
      w.groupRank = group->groupRank;
      w.groupOrder = group->groupOrder;
      w.groupDepth = group->groupDepth;
      w.groupSeq = group->groupSeq;
    } else {
      // An ungrouped item acts as a group of one. So a group of order 3 is drawn after an
      // ungrouped item of order 2 in the same layer, whatever orders its members have.
      w.groupRank = w.rank;
      w.groupOrder = w.order;
      w.groupDepth = w.depth;
      w.groupSeq = w.seq;
    }
    w.t = t;
    w.meshRenderer = m;
    w.filter = mf;
    w.sprite = spr;
    world.push_back(w);
  };
  // A MeshRenderer without an active MeshFilter is left out. With a mesh and a sprite on one
  // object two items are added, and the mesh wins the lower sequence number.
  if (mr && mf) add(mr->sortingLayerID, mr->sortingOrder, mr, nullptr);
  if (sr) add(sr->sortingLayerID, sr->sortingOrder, nullptr, sr);
  for (Transform* child : t->children()) Collect(child, group);
}

// Projects a local rectangle in the plane z = 0 to pixels. If it is rotated, the result is the
// upright box around it.
Rect Renderer::Impl::ToScreen(Transform* t, Vector2 mn, Vector2 mx) const {
  const Matrix4 m = vp * t->localToWorldMatrix();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  const Vector2 corners[4] = {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
  for (const Vector2& c : corners) {
    Vector4 p = m * Vector4(c, 0, 1);
    if (p.w != 0) p /= p.w;
    GrowScreenBox(view, p, x0, y0, x1, y1);
  }
  // A pixel is inside when its centre is, hence rounding both edges.
  Rect r;
  // Both edges are rounded and the width taken from them, so neighbouring rectangles meet without
  // a gap: 10.4 to 20.6 becomes 10 to 21, w = 11.
  r.x = static_cast<int>(std::lround(x0));
  r.y = static_cast<int>(std::lround(y0));
  r.w = std::max(0, static_cast<int>(std::lround(x1)) - r.x);
  r.h = std::max(0, static_cast<int>(std::lround(y1)) - r.y);
  return r;
}

// Draws the node's components in their stored order, then its children over them, so later
// siblings cover earlier ones.
void Renderer::Impl::DrawCanvasNode(Transform* t, const Clip& clip) {
  GameObject* go = t->owner();
  if (!go || go->IsDestroyed() || !go->activeSelf()) return;
  if (clip.on && (clip.r.w <= 0 || clip.r.h <= 0)) return;  // clipped away entirely
  // Clippers on this node narrow only what the children get; its own components are drawn with the
  // clip that came from the parent.
  Clip inner = clip;
  for (const auto& cp : go->components()) {
    Component* c = cp.get();
    if (c == t || !Active(c)) continue;
    if (auto* d = dynamic_cast<CanvasDrawable*>(c)) {
      MeshPtr mesh = d->canvasMesh();
      if (mesh) {
        MaterialPtr mat = d->canvasMaterial();
        // A shared_ptr with no owner that merely points at canvasFallback, so releasing it deletes
        // nothing.
        if (!mat) mat = std::shared_ptr<Material>(std::shared_ptr<Material>(), &canvasFallback);
        ApplyClip(clip);
        DrawMesh(*mesh, t->localToWorldMatrix(), &mat, 1, true, Vector4(1));
      }
    } else if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
      for (const auto& other : go->components())
        if (auto* mf = dynamic_cast<MeshFilter*>(other.get())) {
          ApplyClip(clip);
          DrawMeshRenderer(mr, mf, t);
          break;
        }
    } else if (auto* sr = dynamic_cast<SpriteRenderer*>(c)) {
      ApplyClip(clip);
      DrawSprite(sr, t);
    }
    // Not part of the chain above, so one component can both draw and clip. Several clippers on a
    // node narrow the rectangle further.
    if (auto* clipper = dynamic_cast<CanvasClipper*>(c)) {
      Vector2 mn, mx;
      if (clipper->clipRect(mn, mx)) inner = Intersect(inner, ToScreen(t, mn, mx));
    }
  }
  for (Transform* child : t->children()) DrawCanvasNode(child, inner);
}

void Renderer::Impl::DrawMeshRenderer(MeshRenderer* mr, MeshFilter* mf, Transform* t) {
  if (!mf || !mf->mesh || mr->materials.empty()) return;
  // Handed over through a member because DrawMesh also serves sprites and canvas meshes, which
  // have no joined sides.
  drawJoined = pieces.Joined(mr);
  DrawMesh(*mf->mesh, t->localToWorldMatrix(), mr->materials.data(), mr->materials.size(), false,
           Vector4(1));
}

void Renderer::Impl::DrawSprite(SpriteRenderer* sr, Transform* t) {
  MeshPtr quad = sr->quad();
  if (!quad) return;
  spriteMaterial.mainTexture = sr->sprite->texture;
  MaterialPtr mat(std::shared_ptr<Material>(), &spriteMaterial);  // borrowed, not owned
  DrawMesh(*quad, t->localToWorldMatrix(), &mat, 1, false, sr->color);
  // Dropped at once so the renderer does not keep the sprite's texture alive.
  spriteMaterial.mainTexture.reset();
}

// Draws the submeshes with their own materials, or all with the first when oneForAll is set. A
// piece goes into the batch if it can; otherwise it is drawn here, shadow first.
void Renderer::Impl::DrawMesh(Mesh& mesh, const Matrix4& model, const MaterialPtr* mats,
                              size_t matCount, bool oneForAll, const Vector4& tint) {
  bool uploaded = false;
  MeshGpu* g = PrepareMesh(mesh, &uploaded);
  if (uploaded) {
    ++stats.meshUploads;
    boundVao = g ? g->vao : ~0u;
  }
  if (!g) return;
  mvp = vp * model;
  ++drawId;
  // With a material per submesh the shorter list decides: three submeshes and two materials draw
  // two. The check below also guards the access to mats[0].
  const size_t count = oneForAll ? g->submeshes.size() : std::min(matCount, g->submeshes.size());
  if (count == 0) return;

  const Material* first = mats[0].get();
  const bool piece = first && ShaderLibrary::IsPiece(first->shader) && g->submeshes[0].count > 0;
  float reach = 0, perTap = 0;
  if (piece) {
    reach = first->HasFloat(PieceShader::kShadow) ? first->GetFloat(PieceShader::kShadow) : 1.0f;
    const float total = kShadowAlpha * std::min(reach, 1.0f);
    // Solves for the alpha that adds up to the total when all taps overlap. For reach 1 the total
    // is 0.25, and 1 - 0.75^(1/3) is about 0.091 per tap; three layers let 0.909^3 = 0.75 of the
    // ground through.
    perTap = reach > 0 ? 1.0f - std::pow(1.0f - total, 1.0f / kShadowTapCount) : 0.0f;
  }
  // Taken and cleared here, so the next mesh does not inherit the value.
  const uint8_t joined = drawJoined;
  drawJoined = 0;
  if (piece && !oneForAll && pieceQuads) {
    // As one quad of the frame's instanced draw, when the mesh allows it.
    const Material* rim = count > 1 && g->submeshes[1].count > 0 ? mats[1].get() : nullptr;
    GLuint picture = white;
    if (first->mainTexture) {
      bool up = false;
      if (TextureGpu* t = PrepareTexture(*first->mainTexture, &up)) picture = t->name;
      if (up) {
        ++stats.textureUploads;
        boundTexture = picture;
      }
    }
    // The queued pieces share one texture, so a different one sends them out before this piece is
    // added.
    if (!pieces.SameTexture(picture)) FlushPieces();
    const float pixel = reach > 0 ? ShadowPixel(*first) : 0.0f;
    // If the batch refuses the mesh, the code falls through to the plain draws below.
    if (pieces.Add(mesh, model, *first, rim, tint, pixel, perTap, joined)) {
      BindTexture(first->mainTexture);  // applies its sampling
      pieces.SetTexture(picture);
      return;
    }
  }
  // Earlier pieces must reach the screen before this mesh covers them. It also comes before the
  // check of boundVao, which a flush invalidates.
  FlushPieces();
  if (boundVao != g->vao) {  // the instanced draw, or looking at the mesh, bound another
    glBindVertexArray(g->vao);
    boundVao = g->vao;
  }
  if (piece) {
    if (reach > 0) {
      const float pixel = ShadowPixel(*first);
      for (float tap : kShadowTaps) {
        // The view is 2 units wide in clip space, so 5 pixels in a 1000 pixel view are 2 * 5 /
        // 1000 = 0.01. The negative y moves the shadow down.
        const float px = tap * pixel;
        DrawSubmesh(shaders.piece(), *first, tint, g->submeshes[0], perTap,
                    Vector2(2.0f * px / view.w, -2.0f * px / view.h));
      }
    }
  }
  // Runs after the shadow taps so the mesh lies on top of them. A null material leaves its submesh
  // undrawn.
  for (size_t i = 0; i < count; ++i) {
    const Material* m = oneForAll ? first : mats[i].get();
    if (!m || g->submeshes[i].count == 0) continue;
    DrawSubmesh(shaders.ForShader(m->shader), *m, tint, g->submeshes[i], 0.0f, Vector2(0));
  }
}

// Sends only the uniforms that differ from what the program last received. GL keeps uniform values
// with the program object, so the remembered ones stay true while other programs are in use.
void Renderer::Impl::DrawSubmesh(ShaderProgram& p, const Material& m, const Vector4& tint,
                                 const MeshGpu::Range& r, float shadowAlpha, Vector2 clipOffset) {
  UseProgram(p);
  if (p.mvpFor != drawId) {
    glUniformMatrix4fv(p.mvp, 1, GL_FALSE, &mvp[0][0]);
    p.mvpFor = drawId;
  }
  const Vector4 color = m.color * tint;
  if (color != p.colorValue) {
    glUniform4fv(p.color, 1, &color[0]);
    p.colorValue = color;
  }
  const Vector4 st(m.mainTextureScale, m.mainTextureOffset);
  if (st != p.texSTValue) {
    glUniform4fv(p.texST, 1, &st[0]);
    p.texSTValue = st;
  }
  if (clipOffset != p.clipOffsetValue) {
    glUniform2fv(p.clipOffset, 1, &clipOffset[0]);
    p.clipOffsetValue = clipOffset;
  }
  // A negative location means the program has no such uniform.
  if (p.lightUp >= 0) {
    const float light = m.GetFloat(PieceShader::kLightUp);
    if (light != p.lightUpValue) {
      glUniform1f(p.lightUp, light);
      p.lightUpValue = light;
    }
  }
  if (p.shadowAlpha >= 0 && shadowAlpha != p.shadowAlphaValue) {
    glUniform1f(p.shadowAlpha, shadowAlpha);
    p.shadowAlphaValue = shadowAlpha;
  }
  for (ShaderProgram::Float& f : p.floats) {
    if (f.location < 0) continue;
    auto it = m.floats.find(f.name);
    const float v = it == m.floats.end() ? f.fallback : it->second;
    // Until the first upload f.value says nothing about GL, so sent forces that one through.
    if (!f.sent || v != f.value) {
      glUniform1f(f.location, v);
      f.value = v;
      f.sent = true;
    }
  }
  BindTexture(m.mainTexture);
  // A shadow tap is translucent even when the material itself is opaque.
  SetBlend(m.blend == BlendMode::Alpha || shadowAlpha > 0);
  glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(r.offsetBytes));
  ++stats.draws;
}

// Hands the batch the world items whose first material is a piece shader, in draw order. Canvas
// pieces are not among them.
void Renderer::Impl::FindJoins() {
  pieceCandidates.clear();
  for (const WorldItem& item : world) {
    if (!item.meshRenderer || !item.filter || !item.filter->mesh) continue;
    const auto& mats = item.meshRenderer->materials;
    if (mats.empty() || !mats[0] || !ShaderLibrary::IsPiece(mats[0]->shader)) continue;
    pieceCandidates.push_back(
        {item.meshRenderer, item.filter->mesh.get(), item.t->localToWorldMatrix(), mats[0].get()});
  }
  pieces.FindJoins(pieceCandidates);
  boundVao = ~0u;  // looking at the meshes may have uploaded some
}

void Renderer::Impl::FlushPieces() {
  // When nothing was drawn the mirror still holds and is left alone.
  if (!pieces.Flush()) return;
  ++stats.draws;
  program = nullptr;
  boundVao = ~0u;
  boundTexture = ~0u;
  // Blending counts as enabled after the instanced draw, while program, vertex array and texture
  // are unknown.
  blend = 1;
}

void Renderer::Impl::UseProgram(ShaderProgram& p) {
  // A registered shader built anew keeps its address but not its name.
  if (program == &p && programId == p.id) return;
  glUseProgram(p.id);
  program = &p;
  programId = p.id;
  ++stats.programChanges;
}

void Renderer::Impl::BindTexture(const TexturePtr& tex) {
  GLuint name = white;
  TextureGpu* g = nullptr;
  if (tex) {
    bool uploaded = false;
    g = PrepareTexture(*tex, &uploaded);
    if (uploaded) {
      ++stats.textureUploads;
      // An upload binds the texture as a side effect, so the mirror is corrected before the
      // comparison below.
      boundTexture = g ? g->name : ~0u;
    }
    if (g) name = g->name;
  }
  if (name != boundTexture) {
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture = name;
    ++stats.textureBinds;
  }
  // Comes after the bind so that this texture is the current one when its sampling is set.
  if (g) ApplySampling(*g, *tex);
}

void Renderer::Impl::SetBlend(bool on) {
  if (blend == static_cast<int>(on)) return;
  if (on)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  blend = on;
}

void Renderer::Impl::ApplyClip(const Clip& c) {
  const bool changes = c.on != scissorOn || (c.on && (c.r.x != scissor.x || c.r.y != scissor.y ||
                                                      c.r.w != scissor.w || c.r.h != scissor.h));
  // Queued pieces were added under the old scissor and must be drawn before it changes.
  if (changes) FlushPieces();
  if (!c.on) {
    if (scissorOn) glDisable(GL_SCISSOR_TEST);
    scissorOn = false;
    return;
  }
  if (!scissorOn) glEnable(GL_SCISSOR_TEST);
  scissorOn = true;
  // The last rectangle is remembered while the test is off, so turning the same clip on again
  // needs no glScissor.
  if (c.r.x != scissor.x || c.r.y != scissor.y || c.r.w != scissor.w || c.r.h != scissor.h) {
    glScissor(c.r.x, c.r.y, c.r.w, c.r.h);
    scissor = c.r;
  }
}

// Reads the framebuffer bound for reading at the time of the call, starting at its lower left
// corner. An empty size gives an empty vector.
std::vector<uint8_t> Renderer::ReadPixels(int width, int height) const {
  std::vector<uint8_t> out;
  if (width <= 0 || height <= 0) return out;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
  // Rows must be packed without gaps for the copy below. With an alignment of 8, a row of 3 pixels
  // (12 bytes) would be padded to 16 and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL reads from the bottom row up; pictures go from the top.
  out.resize(raw.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(raw.data() + (height - 1 - y) * row, row, out.data() + y * row);
  return out;
}

bool Renderer::WritePng(const std::string& path, int width, int height,
                        const std::vector<uint8_t>& rgba, std::string* error) {
  // The PNG writer trusts the sizes it is given, so a short buffer has to be stopped here.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    if (error)
      *error = "[render.png-size] pixel data does not match " + std::to_string(width) + " x " +
               std::to_string(height);
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = "[render.png-write] cannot write " + path;
    return false;
  }
  return true;
}

// Reads back from whatever framebuffer is bound now, so call it while the rendered frame is still
// there.
bool Renderer::SavePng(const std::string& path, std::string* error) const {
  if (impl_->lastW <= 0 || impl_->lastH <= 0) {
    if (error) *error = "[render.png-no-frame] nothing has been rendered yet";
    return false;
  }
  return WritePng(path, impl_->lastW, impl_->lastH, ReadPixels(impl_->lastW, impl_->lastH), error);
}

// Renders into a temporary framebuffer and returns rows from the top down. It also replaces the
// size that SavePng uses, and framebuffer 0 is bound on return.
bool Renderer::RenderToPixels(int width, int height, std::vector<uint8_t>* rgba,
                              std::string* error) {
  auto fail = [&](const std::string& e) {
    if (error) *error = e;
    return false;
  };
  if (!impl_->ok)
    return fail(impl_->error.empty() ? "[render.not-ready] renderer failed" : impl_->error);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize)
    return fail("[render.fbo-size] cannot render " + std::to_string(width) + " x " +
                std::to_string(height) + " offscreen (limit " + std::to_string(maxSize) + ")");
  GLuint fbo = 0, color = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  bool done = false;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    // RenderFrame asks GL for the bound framebuffer and so draws into the one set up here.
    RenderFrame(width, height);
    *rgba = ReadPixels(width, height);
    // Every fourth byte is alpha. It is forced to opaque, so a background with lower alpha does
    // not make the picture see-through.
    for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 255;
    done = true;
  }
  // Cleanup runs for the incomplete case too, which is why the failure is reported only
  // afterwards.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &color);
  if (!done) return fail("[render.fbo-incomplete] the offscreen framebuffer is not complete");
  return true;
}

bool Renderer::Screenshot(int width, int height, const std::string& pngPath, std::string* error) {
  std::vector<uint8_t> pixels;
  if (!RenderToPixels(width, height, &pixels, error)) return false;
  return WritePng(pngPath, width, height, pixels, error);
}

}  // namespace engine
