/*
 * Draws flat textured meshes as instanced quads whose edges come from a signed-distance atlas
 * filled on the CPU. Build makes the program, buffers and empty atlas; then, frame by frame,
 * BeginFrame sets the camera, FindJoins compares pieces in picture space, Add queues instances and
 * Flush draws them with one picture. FindJoins and Add both go through Examine, which accepts or
 * rejects a mesh, keeps the verdict on its MeshGpu and has AddShape rasterise an outline not met
 * before. Mesh, picture, atlas and clip coordinates are linked by 2D affine maps. Joins last until
 * the next BeginFrame.
 */
#include "platform/render/piece_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/core/debug.h"

namespace engine {

namespace {

// The atlas: square tiles of kTile texels, kCols x kRows of them, one outline each, holding the
// signed distance to the outline (inside positive) over +-kRange texels.
constexpr int kTile = 128;
// 16 x 16 tiles give room for 256 outlines in a 2048 x 2048 texture.
constexpr int kCols = 16, kRows = 16;
constexpr int kAtlasW = kTile * kCols, kAtlasH = kTile * kRows;
// Also sets the empty margin AddShape leaves round an outline, so a larger range leaves fewer
// texels for the outline itself.
constexpr float kRange = 4.0f;

// x' = a x + b y + c, y' = d x + e y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
  Vector2 operator()(double x, double y) const {
    return Vector2(static_cast<float>(a * x + b * y + c), static_cast<float>(d * x + e * y + f));
  }
  // Leaves out the translation: for steps, extents and directions, which must not move with the
  // origin.
  Vector2 Linear(double x, double y) const {
    return Vector2(static_cast<float>(a * x + b * y), static_cast<float>(d * x + e * y));
  }
  double det() const { return a * e - b * d; }
  // Divides by the determinant, so callers first rule out a map that collapses the plane. The
  // translation is the inverse linear part applied to -(c, f).
  Affine Inverse() const {
    const double k = 1.0 / det();
    Affine r;
    r.a = e * k;
    r.b = -b * k;
    r.d = -d * k;
    r.e = a * k;
    r.c = -(r.a * c + r.b * f);
    r.f = -(r.d * c + r.e * f);
    return r;
  }
};
// First `in`, then `out`.
Affine Then(const Affine& in, const Affine& out) {
  Affine r;
  r.a = out.a * in.a + out.b * in.d;
  r.b = out.a * in.b + out.b * in.e;
  r.c = out.a * in.c + out.b * in.f + out.c;
  r.d = out.d * in.a + out.e * in.d;
  r.e = out.d * in.b + out.e * in.e;
  r.f = out.d * in.c + out.e * in.f + out.f;
  return r;
}

// The quad is spanned directly in clip space, and its clip position is the input of both affine
// maps, so Add has to supply maps from clip, not from the mesh. The fourth components of the map
// rows carry unrelated values, gathered into v_extra.
const char* kVertexBody = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_box;
layout(location = 2) in vec4 i_atlasX;
layout(location = 3) in vec4 i_atlasY;
layout(location = 4) in vec4 i_picX;
layout(location = 5) in vec4 i_picY;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_rim;
layout(location = 8) in vec4 i_shape;
layout(location = 9) in vec4 i_tile;
out vec2 v_atlas;
out vec2 v_pic;
flat out vec4 v_color;
flat out vec4 v_rim;
flat out vec4 v_shape;
flat out vec4 v_extra;
flat out vec4 v_tile;
void main() {
  vec2 p = mix(i_box.xy, i_box.zw, a_corner);
  gl_Position = vec4(p, 0.0, 1.0);
  vec3 h = vec3(p, 1.0);
  v_atlas = vec2(dot(i_atlasX.xyz, h), dot(i_atlasY.xyz, h));
  v_pic = vec2(dot(i_picX.xyz, h), dot(i_picY.xyz, h));
  v_color = i_color;
  v_rim = i_rim;
  v_shape = i_shape;
  v_extra = vec4(i_atlasX.w, i_atlasY.w, i_picX.w, i_picY.w);
  v_tile = i_tile;
}
)";

// v_extra: the shadow's step in atlas uv (xy), the light-up (z), each shadow tap's alpha (w).
// v_shape: the outline's centroid in atlas uv (xy), the rim's width in texels (z), the joined
// sides (w: 1 +x, 2 -x, 4 +y, 8 -y). The taps are the mesh path's: 2, 3.5 and 5 steps.
// v_tile: the outline's tile in atlas uv, half a texel in from its edges. The quad reaches past
// the tile by the shadow's offset, and a small piece's shadow is many texels long: unclamped,
// those pixels would read the neighbouring tile's outline and draw its picture there.
const char* kFragmentBody = R"(
in vec2 v_atlas;
in vec2 v_pic;
flat in vec4 v_color;
flat in vec4 v_rim;
flat in vec4 v_shape;
flat in vec4 v_extra;
flat in vec4 v_tile;
uniform sampler2D u_tex;
uniform sampler2D u_atlas;
uniform vec2 u_atlasSize;
uniform float u_range;
layout(location = 0) out vec4 o_color;
float inside(vec2 uv) {
  return (texture(u_atlas, clamp(uv, v_tile.xy, v_tile.zw)).r - 0.5) * 2.0 * u_range;
}
void main() {
  vec2 texel = v_atlas * u_atlasSize;
  float w = max(max(fwidth(texel.x), fwidth(texel.y)), 1e-3);
  vec2 dx = dFdx(v_pic), dy = dFdy(v_pic);
  float d = inside(v_atlas);
  // A free side fades across its edge, as pixel centres decide for triangles; a joined side is
  // whole up to the outline and fades outside it, so the neighbour and it leave no gap.
  vec2 off = v_atlas - v_shape.xy;
  int side = abs(off.x) > abs(off.y) ? (off.x > 0.0 ? 1 : 2) : (off.y > 0.0 ? 4 : 8);
  bool joined = (int(v_shape.w + 0.5) & side) != 0;
  float cov = clamp((joined ? 1.0 : 0.5) + d / w, 0.0, 1.0);
  // The atlas keeps the distance to a few hundredths of a texel: drop a trace that faint.
  cov = cov < 0.03 ? 0.0 : cov;
  float shadow = 0.0;
  if (v_extra.w > 0.0) {
    float keep = 1.0 - v_extra.w * clamp(1.0 + inside(v_atlas - 2.0 * v_extra.xy) / w, 0.0, 1.0);
    keep *= 1.0 - v_extra.w * clamp(1.0 + inside(v_atlas - 3.5 * v_extra.xy) / w, 0.0, 1.0);
    keep *= 1.0 - v_extra.w * clamp(1.0 + inside(v_atlas - 5.0 * v_extra.xy) / w, 0.0, 1.0);
    shadow = (1.0 - keep) * v_color.a;
  }
  if (cov <= 0.0 && shadow <= 0.0) discard;
  vec4 c = textureGrad(u_tex, v_pic, dx, dy) * v_color;
  c.rgb += v_extra.z * 0.5 * (1.0 - c.rgb);
  if (v_rim.a > 0.0 && !joined && d < v_shape.z + w) {
    float r = clamp((v_shape.z - d) / w + 0.5, 0.0, 1.0) * v_rim.a;
    c.rgb = mix(c.rgb, v_rim.rgb, r);
    c.a = r + c.a * (1.0 - r);
  }
  float face = c.a * cov;
  float a = face + shadow * (1.0 - face);
  o_color = vec4(a > 0.0 ? c.rgb * (face / a) : vec3(0.0), a);
}
)";

// The version directive has to come before everything else in a shader, so it is put in front of
// the bodies, which both dialects share.
std::string Prefix(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\n"
              : "#version 330 core\nprecision highp float;\n";
}

// Returns 0 on failure, with the log in *error and the shader object already deleted; on success
// the caller owns the shader.
GLuint Compile(GLenum stage, const std::string& source, std::string* error) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    *error = std::string("[render.piece-shader] ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Uploaded byte for byte: nine groups of four floats, in the order of shader locations 1 to 9.
// Moving or adding a field means changing the vertex shader's inputs with it.
struct Instance {
  float box[4];
  float atlasX[4], atlasY[4];
  float picX[4], picY[4];
  float color[4];
  float rim[4];
  float shape[4];
  float tile[4];
};

// One rasterised outline, in the mesh's own units. The corner and texel size convert a mesh
// position to a tile texel: (x - minX) / texel.
struct Shape {
  int tile = 0;
  double minX = 0, minY = 0, texel = 1;  // the tile's corner and texel size, mesh units
  double cx = 0, cy = 0;                 // the face's centroid
  double halfW = 0, halfH = 0;           // half the face's extent
  double rim = 0;                        // the rim's width, mesh units
};

// The result depends on the order of the values, so callers must feed them in a repeatable order.
uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }
// Copies the bits rather than casting the pointer, which would break the aliasing rules. Equality
// is by bits, so 0.0 and -0.0 count as different.
uint64_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

struct PieceBatch::Impl {
  bool built = false;
  GLuint program = 0, vao = 0, corners = 0, instances = 0, atlas = 0;
  GLint atlasSizeLoc = -1, rangeLoc = -1;
  // Indexed by tile number: entry n describes atlas tile n, and MeshGpu::pieceShape holds the same
  // n.
  std::vector<Shape> shapes;
  std::unordered_map<uint64_t, int> shapeByKey;
  std::vector<Instance> queue;
  // Applies to the whole queue, since Flush binds a single picture.
  GLuint picture = 0;
  Matrix4 vp{1.0f};
  int viewW = 1, viewH = 1;
  std::unordered_map<const void*, uint8_t> joined;

  bool Examine(Mesh& mesh, MeshGpu*& g);
  int AddShape(const Mesh& mesh, const std::vector<std::pair<uint32_t, uint32_t>>& edges,
               double rim, double cx, double cy, uint64_t key);
  bool ClipOf(const Matrix4& model, float z, Affine& f) const;
};

PieceBatch::PieceBatch() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs to delete it. GL objects are freed by
// Release, not here.
PieceBatch::~PieceBatch() = default;

bool PieceBatch::Build(bool gles, std::string* error) {
  Impl& s = *impl_;
  // Lets Build be called again: the earlier GL objects and shapes go first.
  Release();
  GLuint v = Compile(GL_VERTEX_SHADER, Prefix(gles) + kVertexBody, error);
  if (!v) return false;
  GLuint f = Compile(GL_FRAGMENT_SHADER, Prefix(gles) + kFragmentBody, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  s.program = glCreateProgram();
  glAttachShader(s.program, v);
  glAttachShader(s.program, f);
  glLinkProgram(s.program);
  // The shaders are still attached, so GL only marks them here and frees them together with the
  // program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(s.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(s.program, sizeof log, nullptr, log);
    *error = std::string("[render.piece-shader] ") + log;
    glDeleteProgram(s.program);
    s.program = 0;
    return false;
  }
  // Uniforms are set on the program in use and stay with it, so these constants are set once. The
  // units 0 and 1 must match the ones Flush binds.
  glUseProgram(s.program);
  glUniform1i(glGetUniformLocation(s.program, "u_tex"), 0);
  glUniform1i(glGetUniformLocation(s.program, "u_atlas"), 1);
  glUniform2f(glGetUniformLocation(s.program, "u_atlasSize"), kAtlasW, kAtlasH);
  glUniform1f(glGetUniformLocation(s.program, "u_range"), kRange);
  glUseProgram(0);

  glGenVertexArrays(1, &s.vao);
  glBindVertexArray(s.vao);
  // Ordered for a triangle strip; the vertex shader uses each pair to pick between the two corners
  // of i_box.
  const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glGenBuffers(1, &s.corners);
  glBindBuffer(GL_ARRAY_BUFFER, s.corners);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glVertexAttribDivisor(0, 0);
  glGenBuffers(1, &s.instances);
  glBindBuffer(GL_ARRAY_BUFFER, s.instances);
  // Runs nine times, once for each vec4 of Instance, at byte offsets 0, 16, 32 and so on.
  for (GLuint i = 0; i < sizeof(Instance) / (4 * sizeof(float)); ++i) {
    glEnableVertexAttribArray(1 + i);
    glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(i * 4 * sizeof(float)));
    // Advances once per instance, whereas the corner attribute, with divisor 0, advances per
    // vertex.
    glVertexAttribDivisor(1 + i, 1);
  }
  glBindVertexArray(0);

  // The atlas starts empty: every texel far outside.
  glGenTextures(1, &s.atlas);
  glBindTexture(GL_TEXTURE_2D, s.atlas);
  std::vector<uint8_t> empty(static_cast<size_t>(kAtlasW) * kAtlasH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasW, kAtlasH, 0, GL_RED, GL_UNSIGNED_BYTE,
               empty.data());
  // The default minifying filter expects mipmaps, and without them the texture would be
  // incomplete. Linear filtering also gives smooth distances between texel centres.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  s.built = true;
  return true;
}

// Needs the GL context current when anything was built. The names are zeroed afterwards, so a
// second call deletes nothing.
void PieceBatch::Release() {
  Impl& s = *impl_;
  if (s.program) glDeleteProgram(s.program);
  if (s.vao) glDeleteVertexArrays(1, &s.vao);
  const GLuint buffers[] = {s.corners, s.instances};
  if (s.corners) glDeleteBuffers(2, buffers);
  if (s.atlas) glDeleteTextures(1, &s.atlas);
  s.program = s.vao = s.corners = s.instances = s.atlas = 0;
  s.shapes.clear();
  s.shapeByKey.clear();
  s.queue.clear();
  s.built = false;
}

int PieceBatch::shapeCount() const { return static_cast<int>(impl_->shapes.size()); }
bool PieceBatch::empty() const { return impl_->queue.empty(); }
bool PieceBatch::SameTexture(GLuint picture) const { return impl_->picture == picture; }
// Instances already queued would be drawn with the new picture too, so the queue has to be flushed
// before a change.
void PieceBatch::SetTexture(GLuint picture) { impl_->picture = picture; }

// The sizes are kept at 1 or more because Add and FindJoins divide by them. Joins of the previous
// frame are dropped, while the queue is left as it is.
void PieceBatch::BeginFrame(const Matrix4& viewProjection, int viewW, int viewH) {
  impl_->vp = viewProjection;
  impl_->viewW = std::max(1, viewW);
  impl_->viewH = std::max(1, viewH);
  impl_->joined.clear();
}

// Reads the mesh once per upload: a flat face with uv linear in the position, its outline put in
// the atlas (shared by every copy with the same outline).
bool PieceBatch::Impl::Examine(Mesh& mesh, MeshGpu*& g) {
  bool uploaded = false;
  g = PrepareMesh(mesh, &uploaded);
  if (!g) return false;
  if (g->pieceKnown) return g->pieceShape >= 0;
  // Recorded as a rejection before the checks, so that every early return below leaves a verdict
  // and the mesh is not analysed again.
  g->pieceKnown = true;
  g->pieceShape = -1;
  if (!built || mesh.submeshes.empty() || mesh.uv.size() != mesh.vertices.size()) return false;
  const std::vector<uint32_t>& face = mesh.submeshes[0];
  if (face.size() < 3) return false;
  const auto& v = mesh.vertices;
  // The z values must be exactly equal, because ClipOf folds one z into the map for the whole
  // face. An index past the vertices rejects the mesh as well.
  for (uint32_t i : face)
    if (i >= v.size() || v[i].z != v[face[0]].z) return false;
  // The uv as an affine map, from three corners far apart, then checked at every vertex.
  const uint32_t i0 = face[0];
  uint32_t i1 = i0, i2 = i0;
  double best = -1;
  // Takes the corner farthest from i0. Starting from -1 lets even a distance of 0 win, so i1 is
  // set in any case.
  for (uint32_t i : face) {
    const double d = glm::distance(glm::dvec2(v[i]), glm::dvec2(v[i0]));
    if (d > best) best = d, i1 = i;
  }
  best = -1;
  // Takes the corner that spans the largest parallelogram with i0 and i1, which keeps the inverse
  // below well conditioned.
  for (uint32_t i : face) {
    const glm::dvec2 p = v[i], a = v[i0], b = v[i1];
    const double area = std::abs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x));
    if (area > best) best = area, i2 = i;
  }
  // The corners all lie on one line or point, so the basis could not be inverted.
  if (best <= 1e-12) return false;
  Affine pos;  // corner basis: (1,0) -> v1 - v0, (0,1) -> v2 - v0
  pos.a = v[i1].x - v[i0].x;
  pos.b = v[i2].x - v[i0].x;
  pos.c = v[i0].x;
  pos.d = v[i1].y - v[i0].y;
  pos.e = v[i2].y - v[i0].y;
  pos.f = v[i0].y;
  Affine tex;
  const auto& uv = mesh.uv;
  tex.a = uv[i1].x - uv[i0].x;
  tex.b = uv[i2].x - uv[i0].x;
  tex.c = uv[i0].x;
  tex.d = uv[i1].y - uv[i0].y;
  tex.e = uv[i2].y - uv[i0].y;
  tex.f = uv[i0].y;
  // Goes from position to corner basis to uv. With corners (0,0), (2,0), (0,2) and uvs (0,0),
  // (1,0), (0,1), position (1,1) becomes (0.5,0.5) in the basis and uv (0.5,0.5).
  const Affine map = Then(pos.Inverse(), tex);
  // The three chosen corners fit by construction; this finds faces whose other vertices bend or
  // stretch the uv, which one affine map cannot reproduce.
  for (uint32_t i : face)
    if (glm::distance(glm::vec2(map(v[i].x, v[i].y)), uv[i]) > 1e-4f) return false;
  const double m[6] = {map.a, map.b, map.c, map.d, map.e, map.f};
  for (int k = 0; k < 6; ++k) g->pieceUv[k] = static_cast<float>(m[k]);
  g->pieceZ = v[face[0]].z;

  // The outline: edges of the face that only one triangle has.
  std::map<std::pair<uint32_t, uint32_t>, int> count;
  // Sorting the two indices makes an edge the same in both directions. For triangles 0,1,2 and
  // 0,2,3 the edge 0-2 is counted twice and drops out, leaving the four sides. Vertices are
  // matched by index, not by position.
  for (size_t t = 0; t + 2 < face.size(); t += 3)
    for (int k = 0; k < 3; ++k) {
      uint32_t a = face[t + k], b = face[t + (k + 1) % 3];
      ++count[{std::min(a, b), std::max(a, b)}];
    }
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  double perimeter = 0;
  // Built from outline positions and, further down, the rim width. The uv is left out, so pieces
  // of equal shape share a tile whatever part of the picture they show.
  uint64_t key = 1469598103934665603ull;
  // The map is sorted by index pair, which gives equal meshes the same sequence and so the same
  // key.
  for (const auto& [e, n] : count)
    if (n == 1) {
      edges.push_back(e);
      perimeter += glm::distance(glm::dvec2(v[e.first]), glm::dvec2(v[e.second]));
      for (uint32_t i : {e.first, e.second}) key = Mix(Mix(key, Bits(v[i].x)), Bits(v[i].y));
    }
  double area = 0, cx = 0, cy = 0;
  for (size_t t = 0; t + 2 < face.size(); t += 3) {
    const glm::dvec2 a = v[face[t]], b = v[face[t + 1]], c = v[face[t + 2]];
    // Signed by winding. A clockwise face gets a negative area and negative sums, and the signs
    // cancel when the centroid is divided by the area.
    const double ta = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    area += ta;
    cx += ta * (a.x + b.x + c.x) / 3;
    cy += ta * (a.y + b.y + c.y) / 3;
  }
  // Has to come before the divisions below, which need an area other than zero.
  if (edges.size() < 3 || std::abs(area) < 1e-12) return false;
  cx /= area;
  cy /= area;
  // The rim is a band along the outline: its width is its area over the outline's length.
  double rim = 0;
  if (mesh.submeshes.size() > 1) {
    const std::vector<uint32_t>& band = mesh.submeshes[1];
    double bandArea = 0;
    for (size_t t = 0; t + 2 < band.size(); t += 3) {
      if (band[t] >= v.size() || band[t + 1] >= v.size() || band[t + 2] >= v.size()) return false;
      const glm::dvec2 a = v[band[t]], b = v[band[t + 1]], c = v[band[t + 2]];
      // Absolute areas, so triangles of opposite winding add up instead of cancelling. A band of
      // area 0.4 along an outline of length 8 gives a rim of 0.05.
      bandArea += 0.5 * std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    rim = perimeter > 0 ? bandArea / perimeter : 0;
  }
  // The rim width is stored in the Shape, so equal outlines with different rims need separate
  // entries.
  key = Mix(key, Bits(static_cast<float>(rim)));
  auto it = shapeByKey.find(key);
  int shape = it != shapeByKey.end() ? it->second : AddShape(mesh, edges, rim, cx, cy, key);
  // A full atlas yields -1, which is kept too, so this mesh goes on being refused without a new
  // search.
  g->pieceShape = shape;
  return shape >= 0;
}

// Rasterises one outline into the next free tile and returns its number, or -1 when all tiles are
// taken. Tiles are handed out in order and are not reused until Release empties the list.
int PieceBatch::Impl::AddShape(const Mesh& mesh,
                               const std::vector<std::pair<uint32_t, uint32_t>>& edges, double rim,
                               double cx, double cy, uint64_t key) {
  if (static_cast<int>(shapes.size()) >= kCols * kRows) {
    Debug::LogWarningOnce("[render.piece-atlas-full]",
                          "[render.piece-atlas-full] more piece outlines than the atlas holds; "
                          "the rest are drawn as meshes");
    return -1;
  }
  const auto& v = mesh.vertices;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const auto& e : edges)
    for (uint32_t i : {e.first, e.second}) {
      x0 = std::min(x0, double(v[i].x));
      y0 = std::min(y0, double(v[i].y));
      x1 = std::max(x1, double(v[i].x));
      y1 = std::max(y1, double(v[i].y));
    }
  Shape s;
  s.tile = static_cast<int>(shapes.size());
  // The longer side sets the scale for both axes, so the outline keeps its proportions in the
  // square tile.
  const double side = std::max(x1 - x0, y1 - y0);
  // The longer side covers 128 - 8 - 2 = 118 texels, which leaves 5 on either side. A side of 2.36
  // units gives a texel of 0.02.
  s.texel = side / (kTile - 2 * kRange - 2);
  // Centres the outline. For x from 0 to 2.36 and a texel of 0.02 the tile is 2.56 wide and starts
  // at 1.18 - 1.28 = -0.1.
  s.minX = 0.5 * (x0 + x1) - 0.5 * kTile * s.texel;
  s.minY = 0.5 * (y0 + y1) - 0.5 * kTile * s.texel;
  s.cx = cx;
  s.cy = cy;
  s.halfW = 0.5 * (x1 - x0);
  s.halfH = 0.5 * (y1 - y0);
  s.rim = rim;

  // Distance to the nearest outline edge near it, then the sign from crossings along each row.
  std::vector<float> dist(kTile * kTile, kRange);
  std::vector<glm::dvec2> a(edges.size()), b(edges.size());
  for (size_t k = 0; k < edges.size(); ++k) {
    // From here on the edges are in tile texels, so distances come out in the unit the atlas
    // stores.
    a[k] = (glm::dvec2(v[edges[k].first]) - glm::dvec2(s.minX, s.minY)) / s.texel;
    b[k] = (glm::dvec2(v[edges[k].second]) - glm::dvec2(s.minX, s.minY)) / s.texel;
    // Only texels within kRange of the edge's box are visited; the others keep the starting value
    // kRange, the largest distance stored. An edge from x = 5 to 20 touches columns 1 to 24.
    const int i0 = std::max(0, int(std::floor(std::min(a[k].x, b[k].x) - kRange)));
    const int i1 = std::min(kTile - 1, int(std::ceil(std::max(a[k].x, b[k].x) + kRange)));
    const int j0 = std::max(0, int(std::floor(std::min(a[k].y, b[k].y) - kRange)));
    const int j1 = std::min(kTile - 1, int(std::ceil(std::max(a[k].y, b[k].y) + kRange)));
    const glm::dvec2 ab = b[k] - a[k];
    // The lower bound avoids dividing by zero for an edge of no length, which then acts as a
    // point.
    const double len2 = std::max(glm::dot(ab, ab), 1e-18);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        const glm::dvec2 p(i + 0.5, j + 0.5);
        // Clamped to the segment, so beyond its ends the distance is measured to the nearer end
        // point.
        const double t = std::clamp(glm::dot(p - a[k], ab) / len2, 0.0, 1.0);
        float& d = dist[j * kTile + i];
        d = std::min(d, static_cast<float>(glm::distance(p, a[k] + t * ab)));
      }
  }
  std::vector<uint8_t> tile(kTile * kTile);
  std::vector<double> xs;
  for (int j = 0; j < kTile; ++j) {
    const double y = j + 0.5;
    xs.clear();
    // Each edge includes one end and excludes the other, so an outline passing through a vertex
    // exactly on the row is counted once there. Horizontal edges never qualify, which also keeps
    // the division from meeting zero.
    for (size_t k = 0; k < edges.size(); ++k)
      if ((a[k].y <= y) != (b[k].y <= y))
        xs.push_back(a[k].x + (y - a[k].y) / (b[k].y - a[k].y) * (b[k].x - a[k].x));
    std::sort(xs.begin(), xs.end());
    size_t next = 0;
    bool in = false;
    // Every crossing passed flips inside and outside. With crossings at 5.2 and 122.8, the texels
    // with centres 5.5 to 122.5 are inside. Holes come out right too, as their edges flip it back.
    for (int i = 0; i < kTile; ++i) {
      const double x = i + 0.5;
      while (next < xs.size() && xs[next] <= x) in = !in, ++next;
      const float d = in ? dist[j * kTile + i] : -dist[j * kTile + i];
      // Maps -4..4 texels to 0..255: the outline itself becomes 128 after rounding, and one step
      // is about 0.03 texel. The fragment shader's inside() undoes this with the same range.
      tile[j * kTile + i] = static_cast<uint8_t>(
          std::lround(std::clamp(0.5f + d / (2 * kRange), 0.0f, 1.0f) * 255.0f));
    }
  }
  glBindTexture(GL_TEXTURE_2D, atlas);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Tiles fill row by row: tile 18 is column 2, row 1, and starts at texel (256, 128).
  glTexSubImage2D(GL_TEXTURE_2D, 0, (s.tile % kCols) * kTile, (s.tile / kCols) * kTile, kTile,
                  kTile, GL_RED, GL_UNSIGNED_BYTE, tile.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  shapes.push_back(s);
  shapeByKey[key] = s.tile;
  return s.tile;
}

// The mesh plane's map to clip space; false under a perspective (w not 1) or a flattened view.
bool PieceBatch::Impl::ClipOf(const Matrix4& model, float z, Affine& f) const {
  // glm matrices are indexed by column, then row, so m[0][3] and m[1][3] say how much x and y
  // change w. Both must vanish and w must be 1 on the plane, or the map would not be affine.
  const Matrix4 m = vp * model;
  if (std::abs(m[0][3]) > 1e-6f || std::abs(m[1][3]) > 1e-6f ||
      std::abs(m[2][3] * z + m[3][3] - 1.0f) > 1e-5f)
    return false;
  f.a = m[0][0];
  f.b = m[1][0];
  // z is constant over the face, so its share moves into the translation.
  f.c = m[2][0] * z + m[3][0];
  f.d = m[0][1];
  f.e = m[1][1];
  f.f = m[2][1] * z + m[3][1];
  // A view along the plane squashes it to a line, and Add could not invert that map.
  return std::abs(f.det()) > 1e-12;
}

namespace {
// Applies the material's tiling and offset after the mesh uv. With a scale of 0.25 and an offset
// of 0.5, uv 0.5 becomes 0.625.
Affine MeshToPicture(const MeshGpu& g, const Material& face) {
  Affine uv{g.pieceUv[0], g.pieceUv[1], g.pieceUv[2], g.pieceUv[3], g.pieceUv[4], g.pieceUv[5]};
  Affine st{face.mainTextureScale.x, 0, face.mainTextureOffset.x, 0, face.mainTextureScale.y,
            face.mainTextureOffset.y};
  return Then(uv, st);
}
}  // namespace

// Brings the pieces into picture uv, where neighbours lie side by side wherever they are on
// screen, finds near ones through a grid, and then checks that both place the picture at the same
// spot in clip space. Examining a mesh may upload a tile, so the GL context must be current.
void PieceBatch::FindJoins(const std::vector<Candidate>& pieces) {
  Impl& s = *impl_;
  struct Seen {
    const void* id;
    const Texture* picture;
    Vector2 centre;    // of the face, in picture uv
    Vector2 half;      // half its extent, in picture uv
    Affine toClip;     // picture uv -> clip
    Affine meshToPic;  // for the sides
  };
  std::vector<Seen> seen;
  seen.reserve(pieces.size());
  double cell = 0;
  for (const Candidate& c : pieces) {
    MeshGpu* g = nullptr;
    // Pieces that cannot be examined or mapped are left out, and Joined answers 0 for them.
    if (!c.mesh || !c.face || !s.Examine(*c.mesh, g)) continue;
    Affine clip;
    if (!s.ClipOf(c.model, g->pieceZ, clip)) continue;
    const Affine pic = MeshToPicture(*g, *c.face);
    if (std::abs(pic.det()) < 1e-18) continue;
    const Shape& sh = s.shapes[g->pieceShape];
    // toClip runs from picture to mesh to clip. For pieces that continue one picture, these maps
    // agree although their meshes and models differ.
    Seen e{c.id, c.face->mainTexture.get(), pic(sh.cx, sh.cy), {}, Then(pic.Inverse(), clip), pic};
    const Vector2 ex = pic.Linear(sh.halfW, 0), ey = pic.Linear(0, sh.halfH);
    // Adds both axes' shares, giving a box that holds the extent even when the uv is turned
    // against the mesh.
    e.half = Vector2(std::abs(ex.x) + std::abs(ey.x), std::abs(ex.y) + std::abs(ey.y));
    // As wide as the largest piece, so two overlapping pieces are at most one cell apart and the 3
    // x 3 search below finds them.
    cell = std::max(cell, 2.0 * std::max(e.half.x, e.half.y));
    seen.push_back(e);
  }
  if (seen.size() < 2 || cell <= 0) return;
  std::unordered_map<uint64_t, std::vector<int>> grid;
  auto keyOf = [&](long long x, long long y) {
    // Two cells may share a key. That only brings extra pieces into the comparison, where the
    // tests below sort them out, and a repeated match sets the same bit again.
    return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y);
  };
  // Rounds down rather than towards zero, which would merge the cells on both sides of 0.
  auto cellOf = [&](float v) { return static_cast<long long>(std::floor(v / cell)); };
  for (size_t i = 0; i < seen.size(); ++i)
    grid[keyOf(cellOf(seen[i].centre.x), cellOf(seen[i].centre.y))].push_back(int(i));
  const float px = 2.0f / static_cast<float>(std::max(s.viewW, s.viewH));  // half a pixel, in clip
  auto same = [&](const Affine& p, const Affine& q, Vector2 at) {
    // For a view whose longer side is 1000 pixels px is 0.002 and the limit 0.001, half a pixel
    // along that side.
    return glm::length(p(at.x, at.y) - q(at.x, at.y)) < 0.5f * px;
  };
  for (const Seen& e : seen) {
    uint8_t picSides = 0;  // 1 +u, 2 -u, 4 +v, 8 -v
    const long long gx = cellOf(e.centre.x), gy = cellOf(e.centre.y);
    for (long long y = gy - 1; y <= gy + 1; ++y)
      for (long long x = gx - 1; x <= gx + 1; ++x) {
        auto it = grid.find(keyOf(x, y));
        if (it == grid.end()) continue;
        for (int j : it->second) {
          const Seen& o = seen[j];
          // The picture is compared by texture pointer, so different materials with one texture
          // can still join.
          if (o.id == e.id || o.picture != e.picture) continue;
          const Vector2 d = o.centre - e.centre;
          // The boxes must really overlap; ones that only touch do not count.
          if (std::abs(d.x) >= e.half.x + o.half.x || std::abs(d.y) >= e.half.y + o.half.y)
            continue;
          uint8_t side;
          // One axis must dominate by more than two to one: an offset of (0.1, 0.02) is side +u,
          // while (0.1, 0.08) is neither.
          if (std::abs(d.x) > 2 * std::abs(d.y))
            side = d.x > 0 ? 1 : 2;
          else if (std::abs(d.y) > 2 * std::abs(d.x))
            side = d.y > 0 ? 4 : 8;
          else
            continue;  // a diagonal neighbour shares no side
          // Agreement at one point would also pass a piece turned about that point, so both
          // centres are tested.
          if (same(e.toClip, o.toClip, e.centre) && same(e.toClip, o.toClip, o.centre))
            picSides |= side;
        }
      }
    if (!picSides) continue;
    // Each side of the mesh (+x, -x, +y, -y) faces the picture's way its axis maps to.
    uint8_t meshSides = 0;
    // The sides found so far are in picture directions, but the shader works with mesh sides. If
    // the mesh's +x runs along +v, a neighbour at +v (bit 4) becomes mesh side +x (bit 1).
    const Vector2 axes[4] = {e.meshToPic.Linear(1, 0), -e.meshToPic.Linear(1, 0),
                             e.meshToPic.Linear(0, 1), -e.meshToPic.Linear(0, 1)};
    for (int k = 0; k < 4; ++k) {
      const Vector2 a = axes[k];
      const uint8_t dir = std::abs(a.x) > std::abs(a.y) ? (a.x > 0 ? 1 : 2) : (a.y > 0 ? 4 : 8);
      if (picSides & dir) meshSides |= static_cast<uint8_t>(1 << k);
    }
    s.joined[e.id] = meshSides;
  }
}

uint8_t PieceBatch::Joined(const void* id) const {
  auto it = impl_->joined.find(id);
  return it == impl_->joined.end() ? 0 : it->second;
}

// Call after BeginFrame, whose camera and view size go into the instance. Each refusal comes
// before the queue is touched, so the caller can draw the mesh another way.
bool PieceBatch::Add(Mesh& mesh, const Matrix4& model, const Material& face, const Material* rim,
                     const Vector4& tint, float shadowPixel, float shadowPerTap, uint8_t joined) {
  Impl& s = *impl_;
  MeshGpu* g = nullptr;
  if (!s.Examine(mesh, g)) return false;
  // The shader lays a single flat colour over the edge, so a textured rim or one with another
  // shader cannot be shown here.
  if (rim && (rim->mainTexture || rim->shader != "Unlit")) return false;
  Affine clip;
  if (!s.ClipOf(model, g->pieceZ, clip)) return false;
  const Shape& sh = s.shapes[g->pieceShape];
  const Affine fromClip = clip.Inverse();
  // Mesh -> atlas uv of the shape's tile.
  const double tu = (sh.tile % kCols) * kTile, tv = (sh.tile / kCols) * kTile;
  // A position becomes a tile texel, gains the tile's start and is divided by the atlas size. In
  // tile 18, 64 texels from the tile's left edge gives u = (256 + 64) / 2048 = 0.15625.
  const Affine meshToAtlas{
      1.0 / (sh.texel * kAtlasW),          0,
      (tu - sh.minX / sh.texel) / kAtlasW, 0,
      1.0 / (sh.texel * kAtlasH),          (tv - sh.minY / sh.texel) / kAtlasH};
  const Affine atlas = Then(fromClip, meshToAtlas);
  // Picture rows are stored from the top, so v turns round after tiling and offset.
  const Affine flip{1, 0, 0, 0, -1, 1};
  // The flip must come last: with scale 0.25 and offset 0.5, v = 0.2 becomes 0.55 and then 0.45.
  const Affine pic = Then(Then(fromClip, MeshToPicture(*g, face)), flip);

  Instance in{};
  // The shadow falls right and down, and clip y points up, hence the minus. 3 pixels in a 1200 x
  // 600 view make (0.005, -0.01).
  const Vector2 shadowClip(2.0f * shadowPixel / s.viewW, -2.0f * shadowPixel / s.viewH);
  const Vector2 step = atlas.Linear(shadowClip.x, shadowClip.y);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  const double side = kTile * sh.texel;
  // The two bits of c choose the tile's corners. Their clip-space bounds form an upright box, so a
  // turned piece also covers empty corners, which the shader discards.
  for (int c = 0; c < 4; ++c) {
    const Vector2 p = clip(sh.minX + (c & 1) * side, sh.minY + (c >> 1) * side);
    // Widens the box to the farthest shadow tap, 5 steps out; nearer taps fall within it. This
    // factor has to follow the largest one in the fragment shader.
    for (float k : {0.0f, shadowPerTap > 0 ? 5.0f : 0.0f}) {
      x0 = std::min(x0, p.x + k * shadowClip.x);
      x1 = std::max(x1, p.x + k * shadowClip.x);
      y0 = std::min(y0, p.y + k * shadowClip.y);
      y1 = std::max(y1, p.y + k * shadowClip.y);
    }
  }
  // The fourth values are passengers: the shadow step in atlas uv, then the light-up, and in picY
  // the alpha of each tap.
  const float fill[4][4] = {
      {x0, y0, x1, y1},
      {float(atlas.a), float(atlas.b), float(atlas.c), step.x},
      {float(atlas.d), float(atlas.e), float(atlas.f), step.y},
      {float(pic.a), float(pic.b), float(pic.c), face.GetFloat(PieceShader::kLightUp)},
  };
  std::memcpy(in.box, fill[0], sizeof in.box);
  std::memcpy(in.atlasX, fill[1], sizeof in.atlasX);
  std::memcpy(in.atlasY, fill[2], sizeof in.atlasY);
  std::memcpy(in.picX, fill[3], sizeof in.picX);
  const float picY[4] = {float(pic.d), float(pic.e), float(pic.f), shadowPerTap};
  std::memcpy(in.picY, picY, sizeof in.picY);
  const Vector4 color = face.color * tint;
  std::memcpy(in.color, &color[0], sizeof in.color);
  // An alpha of 0 switches the rim off in the shader.
  const Vector4 rimColor = rim ? rim->color * tint : Vector4(0);
  std::memcpy(in.rim, &rimColor[0], sizeof in.rim);
  const Vector2 centre = meshToAtlas(sh.cx, sh.cy);
  // The shader compares the rim with atlas distances, so it is turned into texels: 0.05 units at
  // 0.02 a texel is 2.5.
  const float shape[4] = {centre.x, centre.y, static_cast<float>(sh.rim / sh.texel),
                          static_cast<float>(joined)};
  std::memcpy(in.shape, shape, sizeof in.shape);
  // Every tile's border texels lie kRange + 1 outside its outline: reads clamped to them are
  // "far outside".
  const float tile[4] = {static_cast<float>((tu + 0.5) / kAtlasW),
                         static_cast<float>((tv + 0.5) / kAtlasH),
                         static_cast<float>((tu + kTile - 0.5) / kAtlasW),
                         static_cast<float>((tv + kTile - 0.5) / kAtlasH)};
  std::memcpy(in.tile, tile, sizeof in.tile);
  s.queue.push_back(in);
  return true;
}

// An empty queue returns before any GL call and leaves the state alone.
bool PieceBatch::Flush() {
  Impl& s = *impl_;
  if (s.queue.empty()) return false;
  glUseProgram(s.program);
  glBindVertexArray(s.vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.instances);
  // Replaces the buffer's whole contents on each flush, so its size follows the queue.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.queue.size() * sizeof(Instance)),
               s.queue.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, s.atlas);
  // The atlas is bound first so that unit 0 is the active one afterwards.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s.picture);
  // The blend function is not set here and stays as the caller left it. The shader's colour is not
  // multiplied by its alpha.
  glEnable(GL_BLEND);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(s.queue.size()));
  // Instances are drawn once; the picture stays set for the next ones.
  s.queue.clear();
  return true;
}

}  // namespace engine
