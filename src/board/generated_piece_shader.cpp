/*
 * Builds the shader text for the pieces and registers it under kName. The vertex stage turns the
 * second uv into cell coordinates and hands on the side codes; the fragment stage measures each
 * pixel against four side fields, keeps the largest value and discards what lies outside. Source()
 * writes the header's knob sizes into the fragment text, so the constants and the drawn outline
 * agree.
 */
#include "board/generated_piece_shader.h"

#include <cstdio>

namespace {

const char* kVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv2;
uniform mat4 u_mvp;
uniform vec4 u_texST;
uniform vec2 u_clipOffset;
out vec2 v_uv;
out vec2 v_cell;
flat out vec4 v_sides;
void main() {
  vec4 p = u_mvp * vec4(a_position, 1.0);
  p.xy += u_clipOffset * p.w;
  gl_Position = p;
  vec2 uv = a_uv * u_texST.xy + u_texST.zw;
  v_uv = vec2(uv.x, 1.0 - uv.y);
  // The piece's own cell is 0..1 in the middle of the quad's three.
  v_cell = a_uv2 * 3.0 - 1.0;
  v_sides = a_color;
}
)";

// Each side is a field, negative inside: its edge line, with the knob joined on smoothly or
// the socket cut smoothly. A socket is exactly minus its neighbour's knob field, so the two
// outlines are one curve and every pixel of a seam belongs to one piece or the other.
const char* kFragmentFormat = R"(
in vec2 v_uv;
in vec2 v_cell;
flat in vec4 v_sides;
uniform sampler2D u_tex;
uniform vec4 u_color;
layout(location = 0) out vec4 o_color;

const float kHeadAt = %.4f;
const float kHead = %.4f;
const float kNeck = %.4f;
const float kJoin = 0.06;    // rounding where the head meets the neck
const float kFillet = 0.05;  // rounding where the neck meets the edge

float smin(float a, float b, float k) {
  float h = max(k - abs(a - b), 0.0) / k;
  return min(a, b) - h * h * k * 0.25;
}

// The knob beyond an edge: t along the edge (0..1), n out from the piece.
float knob(float t, float n) {
  vec2 q = vec2(t - 0.5, n);
  float head = length(q - vec2(0.0, kHeadAt)) - kHead;
  vec2 d = abs(q - vec2(0.0, 0.5 * kHeadAt)) - vec2(kNeck, 0.5 * kHeadAt);
  float neck = length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
  return smin(head, neck, kJoin);
}

float side(float code, float t, float n) {
  if (code < 0.5) return smin(n, knob(t, n), kFillet);
  if (code < 1.5) return -smin(-n, knob(t, -n), kFillet);
  return n;
}

void main() {
  vec2 c = v_cell;
  // Most of the quad lies beyond the reach of any knob: leave it before the outline's sums.
  vec2 beyond = abs(c - 0.5) - (0.5 + kHeadAt + kHead + kFillet);
  if (max(beyond.x, beyond.y) > 0.0) discard;
  float d = max(max(side(v_sides.r, c.y, -c.x), side(v_sides.g, c.y, c.x - 1.0)),
                max(side(v_sides.b, c.x, c.y - 1.0), side(v_sides.a, c.x, -c.y)));
  // Covered whole up to the outline and fading over the pixel beyond it: where two pieces meet,
  // each pixel is covered whole by one of them, so no background shows through the seam.
  float pixel = 0.7071 * length(fwidth(c));
  float cover = clamp(1.0 - d / pixel, 0.0, 1.0);
  if (cover <= 0.0) discard;
  vec4 col = texture(u_tex, v_uv) * u_color;
  o_color = vec4(col.rgb, col.a * cover);
}
)";

}  // namespace

engine::ShaderSource GeneratedPieceShader::Source() {
  // snprintf cuts the text at 4095 characters, so the buffer must stay larger than the finished
  // shader.
  char fragment[4096];
  // The arguments fill the three %.4f in the order they stand in the text. The fixed decimals turn
  // 0.2f into 0.2000, a float literal in GLSL.
  std::snprintf(fragment, sizeof fragment, kFragmentFormat, kHeadAt, kHeadRadius, kNeckHalfWidth);
  return {kVertex, fragment, {}};
}

void GeneratedPieceShader::Register() { engine::ShaderRegistry::Register(kName, Source()); }
