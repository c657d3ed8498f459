#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Draws the scene of the current Engine with OpenGL 3.3 core (or GLES 3.0) through the main
// camera (Camera::main()):
//   1. clear to the camera's background colour;
//   2. world renderers (MeshRenderer + MeshFilter, SpriteRenderer) outside every canvas, ordered
//      by sorting layer rank, sorting order (a SortingGroup above overrides both), then distance
//      along the camera's view, far first; equal distances keep hierarchy order;
//   3. each canvas root (a component implementing CanvasRoot) in (layer, order) order: its
//      SyncToScreen(), then its subtree depth-first in sibling order, CanvasDrawables and
//      renderers each at their place; CanvasClippers scissor their descendants (nested ones
//      intersect).
// No depth test and no face culling: later draws cover earlier ones, mirrored objects show.
// Materials with the "Piece" shader get a soft shadow (the first submesh, black, offset down
// and right; the float PieceShader::kShadow, default 1, scales its reach and 0 removes it).
// Such meshes are drawn as instanced quads (PieceBatch): each outline rasterised once into a
// distance atlas, a piece one quad that reads its outline, its window of the picture, its rim
// and its shadow there. Queued quads are drawn before anything else, so the order is kept. A
// side whose neighbour in the picture lies joined to it (same picture, meeting within half a
// pixel) has no rim: a finished picture is seamless. Pieces the atlas cannot take are drawn as
// meshes (SetPieceQuads(false): all of them).
//
// GPU copies of meshes and textures are made lazily and follow their `version`; they are freed
// with the CPU object while this renderer's context lives, and simply forgotten after it.
// Only one Renderer may exist at a time (a second one is not ok()).
//
// The world is kept between frames and only the rectangles where a renderer changed (its
// matrix, mesh or texture version, material values, place in the order, arrival or removal)
// are redrawn, since llvmpipe cannot redraw 400 pieces at 60 frames a second. Hazard: pixels
// or vertices edited without bumping `version` were never supported, and now may show only in
// part. A camera move redraws everything.
class Renderer {
 public:
  // Needs its context current now and whenever it is used or destroyed.
  explicit Renderer(bool gles = false);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False when the shaders could not be built; error() says why. A failed renderer draws nothing.
  bool ok() const;
  const std::string& error() const;

  // Draws into the bound framebuffer of that size (normally the engine's screen size, which the
  // camera's aspect follows).
  void RenderFrame(int width, int height);
  // Renders a frame into a framebuffer object of that size and reads it back, rows from the top,
  // alpha forced opaque (what the player would see). Leaves the default framebuffer bound.
  bool RenderToPixels(int width, int height, std::vector<uint8_t>* rgba, std::string* error);
  bool Screenshot(int width, int height, const std::string& pngPath, std::string* error);

  // The bound framebuffer's pixels (RGBA8), rows from the top.
  std::vector<uint8_t> ReadPixels(int width, int height) const;
  // Saves the bound framebuffer at the size of the last RenderFrame.
  bool SavePng(const std::string& path, std::string* error) const;
  static bool WritePng(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgba, std::string* error);

  // Keeps the drawn world between frames and redraws only where a renderer changed (on by
  // default). Off: every frame draws everything straight into the target.
  void SetWorldCache(bool on);
  // Draws "Piece" meshes as instanced quads (on by default). Off: each as its mesh, the way
  // they were drawn before, for comparison.
  void SetPieceQuads(bool on);

  struct FrameStats {
    int draws = 0;  // glDrawElements calls, shadows included
    int programChanges = 0;
    int textureBinds = 0;
    int meshUploads = 0;
    int textureUploads = 0;
    int worldRenderers = 0;
    int worldDrawn = 0;       // world renderer draws (once per rectangle it meets)
    bool worldFull = false;   // the kept world was redrawn whole
    int worldDirtyRects = 0;  // otherwise the rectangles redrawn; 0: shown as kept
    int canvases = 0;
  };
  const FrameStats& lastFrameStats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
