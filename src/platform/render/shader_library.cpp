/*
 * Builds the GLSL programs that materials draw with and picks one by shader name. Build links the
 * two built-in programs up front from one vertex body and two fragment bodies; ForShader hands
 * those out and links a registered shader when its name is first asked for or its revision has
 * moved on. Both go through Link, which compiles the stages, looks up the uniforms and resets the
 * remembered values. Build has to come before ForShader, since it also sets the GLSL flavour that
 * registered shaders get, and the GL calls need a current context.
 */
#include "platform/render/shader_library.h"

#include <vector>

#include "platform/core/debug.h"
#include "platform/render/shader_registry.h"

namespace engine {

namespace {

// Texture rows are stored from the top of the picture while uv has v = 0 at the bottom, so v is
// turned around here, after tiling and offset, instead of flipping every upload.
const char* kVertexBody = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_mvp;
uniform vec4 u_texST;
uniform vec2 u_clipOffset;
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec4 p = u_mvp * vec4(a_position, 1.0);
  p.xy += u_clipOffset * p.w;
  gl_Position = p;
  vec2 uv = a_uv * u_texST.xy + u_texST.zw;
  v_uv = vec2(uv.x, 1.0 - uv.y);
  v_color = a_color;
}
)";

const char* kBasicFragmentBody = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform vec4 u_color;
layout(location = 0) out vec4 o_color;
void main() {
  o_color = texture(u_tex, v_uv) * u_color * v_color;
}
)";

// A u_shadowAlpha above 0 turns the whole draw into a black silhouette that keeps the picture's
// alpha. Otherwise each channel moves part of the way to white: with u_lightUp 0.2, a channel of
// 0.4 gains 0.2 * 0.5 * 0.6 = 0.06, while a full 1.0 stays as it is.
const char* kPieceFragmentBody = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform vec4 u_color;
uniform float u_lightUp;
uniform float u_shadowAlpha;
layout(location = 0) out vec4 o_color;
void main() {
  vec4 c = texture(u_tex, v_uv) * u_color * v_color;
  if (u_shadowAlpha > 0.0) {
    o_color = vec4(0.0, 0.0, 0.0, u_shadowAlpha * c.a);
  } else {
    c.rgb += u_lightUp * 0.5 * (1.0 - c.rgb);
    o_color = c;
  }
}
)";

// GLSL accepts a #version line only ahead of all other code, so this goes in front of a body and
// never inside one.
std::string Prefix(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\n"
              : "#version 330 core\nprecision highp float;\n";
}

// Returns 0 on failure with the log in *error, which must not be null. On success the caller owns
// the shader and has to delete it.
GLuint Compile(GLenum stage, const std::string& source, std::string* error) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zero byte, so log.data() is a valid empty string even when the driver has
    // nothing to say.
    std::vector<char> log(len > 1 ? len : 1, '\0');
    glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
    *error = std::string("[render.shader-compile] ") +
             (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool Link(ShaderProgram& p, const std::string& vs, const std::string& fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return false;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  // An attached shader is only marked here; GL frees it together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p.id, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(len > 1 ? len : 1, '\0');
    glGetProgramInfoLog(p.id, static_cast<GLsizei>(log.size()), nullptr, log.data());
    *error = std::string("[render.shader-link] ") + log.data();
    glDeleteProgram(p.id);
    p.id = 0;
    return false;
  }
  p.mvp = glGetUniformLocation(p.id, "u_mvp");
  p.color = glGetUniformLocation(p.id, "u_color");
  p.texST = glGetUniformLocation(p.id, "u_texST");
  p.clipOffset = glGetUniformLocation(p.id, "u_clipOffset");
  p.lightUp = glGetUniformLocation(p.id, "u_lightUp");
  p.shadowAlpha = glGetUniformLocation(p.id, "u_shadowAlpha");
  // A name the program does not use gives -1, a location glUniform calls silently ignore.
  for (ShaderProgram::Float& f : p.floats) f.location = glGetUniformLocation(p.id, f.name.c_str());
  // glUniform1i acts on the program in use. The sampler keeps unit 0 from here on, but whatever
  // program was in use before the call is no longer bound after it.
  glUseProgram(p.id);
  glUniform1i(glGetUniformLocation(p.id, "u_tex"), 0);
  glUseProgram(0);
  p.ForgetValues();
  return true;
}

}  // namespace

// A newly linked program has had none of these values sent, so what was remembered must not
// suppress the first upload.
void ShaderProgram::ForgetValues() {
  mvpFor = 0;
  colorValue = Vector4(-1);
  texSTValue = Vector4(-1);
  clipOffsetValue = Vector2(-1);
  lightUpValue = -1;
  shadowAlphaValue = -1;
  for (Float& f : floats) f.sent = false;
}

std::string ShaderLibrary::VertexSource(bool gles) { return Prefix(gles) + kVertexBody; }

std::string ShaderLibrary::FragmentSource(bool gles, bool piece) {
  return Prefix(gles) + (piece ? kPieceFragmentBody : kBasicFragmentBody);
}

bool ShaderLibrary::Build(bool gles, std::string* error) {
  // Makes a repeated Build start clean, registered programs included, so they are linked again for
  // the new flavour.
  Release();
  gles_ = gles;
  if (!Link(basic_, VertexSource(gles), FragmentSource(gles, false), error)) return false;
  if (!Link(piece_, VertexSource(gles), FragmentSource(gles, true), error)) {
    Release();
    return false;
  }
  return true;
}

// Ids are cleared along with the programs, so a second call does nothing. References got from
// ForShader for registered shaders end here.
void ShaderLibrary::Release() {
  if (basic_.id) glDeleteProgram(basic_.id);
  if (piece_.id) glDeleteProgram(piece_.id);
  basic_ = ShaderProgram{};
  piece_ = ShaderProgram{};
  for (auto& [name, r] : registered_)
    if (r.program.id) glDeleteProgram(r.program.id);
  registered_.clear();
}

ShaderProgram& ShaderLibrary::ForShader(const std::string& name) {
  if (IsPiece(name)) return piece_;
  if (name == "Unlit" || name == "Sprite" || name == "UI" || name.empty()) return basic_;
  if (const ShaderRegistry::Entry* e = ShaderRegistry::Find(name)) {
    Registered& r = registered_[name];
    // A new map entry has revision 0 and registrations count from 1, so the first use always
    // builds. If a shader built at revision 3 is registered again as 5, the next call rebuilds it.
    if (r.revision != e->revision) {
      if (r.program.id) glDeleteProgram(r.program.id);
      // Also empties the float list, which would otherwise grow with each rebuild.
      r.program = ShaderProgram{};
      for (const ShaderFloat& f : e->source.floats)
        r.program.floats.push_back({-1, f.name, f.fallback, 0, false});
      std::string error;
      r.built = Link(r.program, Prefix(gles_) + e->source.vertex,
                     Prefix(gles_) + e->source.fragment, &error);
      // Stored even after a failed build, so a broken shader is not compiled and logged again at
      // each call, only once it is registered anew.
      r.revision = e->revision;
      if (!r.built) Debug::LogError(error + " (shader \"" + name + "\"; drawn as Unlit)");
    }
    return r.built ? r.program : basic_;
  }
  Debug::LogWarningOnce("[render.shader-unknown] " + name,
                        "[render.shader-unknown] no shader \"" + name + "\"; drawn as Unlit");
  return basic_;
}

}  // namespace engine
