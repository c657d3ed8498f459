#pragma once

#include <string>

#include "platform/render/shader_registry.h"

// The shader of PieceGenerator's pieces, registered by BootGame. It reads the picture window of
// three cells by three (first uv), the quad's own 0..1 coordinates (second uv) and the side
// codes (vertex colour: red the side toward -x, green +x, blue +y, alpha -y) and draws the piece's
// outline from them: the middle cell, with a round knob added or its socket cut on each side
// that is not flat. docs/generated-pieces.md shows how.
struct GeneratedPieceShader {
  static inline const std::string kName = "GeneratedPiece";

  // Side codes. A knob always meets a socket: the two shapes are one set, added on one side of
  // the edge and cut from the other.
  static constexpr int kKnob = 0;
  static constexpr int kSocket = 1;
  static constexpr int kFlat = 2;

  // The knob, in cells: the head's centre lies kHeadAt beyond the edge, so the piece reaches
  // kReach past its cell at most (head and rounding).
  static constexpr float kHeadAt = 0.2f;
  static constexpr float kHeadRadius = 0.12f;
  static constexpr float kNeckHalfWidth = 0.07f;
  static constexpr float kReach = kHeadAt + kHeadRadius;

  static engine::ShaderSource Source();
  static void Register();
};
