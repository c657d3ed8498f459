// Frames per second of the desktop host drawing the game scene as players use it, 540 x 1200
// window, every piece out on the board: idle, dragging one piece, a 3 x 3 and a 10 x 10 group,
// panning and zooming, on 10 x 10 and 20 x 20 boards. The same run measures the ceiling, one
// instanced draw of 400 textured quads with a shape mask and a shadow, and each case prints its
// ratio to it, so figures from a busy machine compare within one run. With a display:
//   xvfb-run -a -s "-screen 0 1200x1400x24" build/render_fps_bench
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_game.h"
#include "pieces/puzzle_controller.h"
#include "platform/host/host.h"
#include "platform/render/camera.h"
#include "puzzle/gesture_planner.h"

namespace {

using engine::Vector3;

// The fps here derives from the median frame, not from the mean, so a few slow frames leave it and
// the printed ratios alone.
struct Figures {
  double fps, p5, median, p95;
};

// Takes its own copy because the percentiles need sorted times. With 300 frames they are entries
// 15, 150 and 285. An empty list would be indexed out of range, so callers must time at least one
// frame.
Figures Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  return {1000.0 / median, ms[ms.size() / 20], median, ms[ms.size() * 19 / 20]};
}

// Times `frames` frames, each after `step(i)`.
template <class Step, class Draw>
Figures Time(int frames, Step step, Draw draw) {
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) {
    // The clock covers the step as well as the draw, so a game case pays for its input and
    // simulation too, while the ceiling's step is empty.
    auto t0 = std::chrono::steady_clock::now();
    step(i);
    draw();
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return Summarise(ms);
}

// --- the ceiling: 400 quads, one instanced draw, mask and shadow -------------------------------

const char* kCeilingVs = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec2 a_at;
uniform vec2 u_size;
uniform float u_cells;
out vec2 v_mask;
out vec2 v_pic;
void main() {
  vec2 p = a_at + (a_corner - 0.5) * u_size;
  gl_Position = vec4(p, 0.0, 1.0);
  v_mask = a_corner;
  v_pic = (a_at * 0.5 + 0.5) + (a_corner - 0.5) * (1.5 / u_cells);
}
)";
// The colour leaves premultiplied by the mask and the shadow adds only alpha: where m is 0 and the
// shadow's mask is 1, the output is black at alpha 0.25.
const char* kCeilingFs = R"(#version 330 core
in vec2 v_mask;
in vec2 v_pic;
uniform sampler2D u_maskTex;
uniform sampler2D u_picTex;
uniform vec2 u_shadow;
out vec4 o_color;
void main() {
  float m = texture(u_maskTex, v_mask).r;
  float s = 0.25 * texture(u_maskTex, v_mask - u_shadow).r;
  vec4 c = texture(u_picTex, v_pic);
  o_color = vec4(c.rgb * m, m + s * (1.0 - m));
}
)";

GLuint Compile(GLenum stage, const char* src) {
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

// Needs a current GL context and window, so a host frame must have been presented before the call.
// Buffers and textures are filled up front, leaving only clear, draw and swap inside the timing.
Figures Ceiling(int width, int height, int frames) {
  GLuint prog = glCreateProgram();
  GLuint vs = Compile(GL_VERTEX_SHADER, kCeilingVs), fs = Compile(GL_FRAGMENT_SHADER, kCeilingFs);
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // The program still holds both shaders, so this only marks them; GL frees them when the program
  // is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  // A round-cornered blob for the mask, a gradient picture.
  constexpr int kMask = 128, kPic = 1280, kCells = 20;
  std::vector<uint8_t> mask(kMask * kMask), pic(static_cast<size_t>(kPic) * kPic * 4);
  for (int y = 0; y < kMask; ++y)
    for (int x = 0; x < kMask; ++x) {
      const float dx = (x - 63.5f) / 40.0f, dy = (y - 63.5f) / 40.0f;
      // A fourth-power norm gives a square with rounded corners, where d is 1 on the outline 40
      // texels from the centre. Multiplying 1 - d by 40 turns it back into texels, so the edge
      // fades over about one texel: at x = 103 on the middle row d is about 0.9875, which is half
      // covered.
      const float d = std::pow(std::pow(std::abs(dx), 4.0f) + std::pow(std::abs(dy), 4.0f), 0.25f);
      mask[y * kMask + x] = static_cast<uint8_t>(std::clamp((1.0f - d) * 40.0f, 0.0f, 1.0f) * 255);
    }
  for (int y = 0; y < kPic; ++y)
    for (int x = 0; x < kPic; ++x) {
      uint8_t* p = &pic[(static_cast<size_t>(y) * kPic + x) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / kPic);
      p[1] = static_cast<uint8_t>(y * 255 / kPic);
      p[2] = static_cast<uint8_t>((x ^ y) & 255);
      p[3] = 255;
    }
  GLuint tex[2];
  glGenTextures(2, tex);
  glBindTexture(GL_TEXTURE_2D, tex[0]);
  // The mask has one byte a texel. Its 128-byte rows would also fit the default alignment of 4,
  // but a width that is no multiple of 4 would not.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kMask, kMask, 0, GL_RED, GL_UNSIGNED_BYTE, mask.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, tex[1]);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPic, kPic, 0, GL_RGBA, GL_UNSIGNED_BYTE, pic.data());
  // The mip levels have to exist for the trilinear filter below. A quad shows 96 picture texels
  // over about 36 pixels, so the picture is sampled well below full size.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // The board's square at the width of the window, 20 x 20 cells, quads 1.5 cells a side.
  const float boardW = 0.9f * 2.0f, boardH = boardW * width / height;
  std::vector<float> at;
  for (int y = 0; y < kCells; ++y)
    for (int x = 0; x < kCells; ++x) {
      at.push_back(-boardW / 2 + (x + 0.5f) * boardW / kCells);
      at.push_back(-boardH / 2 + (y + 0.5f) * boardH / kCells);
    }
  // Ordered for a triangle strip; the same 0 to 1 values serve as mask coordinates in the vertex
  // shader.
  const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  GLuint vao, vbo[2];
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo[0]);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, vbo[1]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(at.size() * sizeof(float)), at.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  // Steps the centre once per instance. Without it the four corners of a quad would each read a
  // different centre.
  glVertexAttribDivisor(1, 1);

  glUseProgram(prog);
  glUniform2f(glGetUniformLocation(prog, "u_size"), 1.5f * boardW / kCells, 1.5f * boardH / kCells);
  glUniform1f(glGetUniformLocation(prog, "u_cells"), kCells);
  glUniform2f(glGetUniformLocation(prog, "u_shadow"), 4.0f / 40.0f / 1.5f * 0.5f,
              -4.0f / 40.0f / 1.5f * 0.5f);
  glUniform1i(glGetUniformLocation(prog, "u_maskTex"), 0);
  glUniform1i(glGetUniformLocation(prog, "u_picTex"), 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex[0]);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, tex[1]);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // Matches the premultiplied output of the fragment shader; multiplying by source alpha again
  // would darken the soft edges.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  auto draw = [&] {
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, kCells * kCells);
    // The swap is part of the timed draw, so the swap interval must already be 0 or the ceiling
    // would measure the display's refresh.
    SDL_GL_SwapWindow(window);
  };
  for (int i = 0; i < 20; ++i) draw();
  Figures f = Time(
      frames, [](int) {}, draw);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vao);
  glDeleteBuffers(2, vbo);
  glDeleteTextures(2, tex);
  glUseProgram(0);
  glDeleteProgram(prog);
  return f;
}

// --- the game's cases ---------------------------------------------------------------------------

struct Game : BenchGame {
  explicit Game(int rows) : BenchGame(rows) { Frame(); }
  // Every piece out of the tray, loose beside its home.
  void SpreadOut() {
    // The board is taken as square: size.x bounds both loops.
    const int n = static_cast<int>(board().size.x);
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y) {
        PuzzleController& pc = *board().boardMatrix[x][y];
        pc.transform()->SetParent(boardNode(), true);
        // Same ratio as CommonUltilities::GetPuzzleRatio: 0.6 on a 10 x 10 board, 0.3 on 20 x 20.
        pc.SetScalePuzzle(6.0f / n);
        pc.transform()->SetLocalPosition(pc.rightPos +
                                         Vector3(0.05f * (x % 3), -0.05f * (y % 2), 0));
        pc.isInScroll = false;
      }
    board().RescaleContentSize(0);
  }
  // A block of pieces joined under one group node, as merges leave them, shifted off home.
  engine::Transform* Group(int x0, int y0, int w, Vector3 shift) {
    // Expects SpreadOut to have run, since the pieces' scale and board parent are not set here.
    auto group = engine::GameObject::Create("Parent bench");
    group->transform()->SetParent(boardNode(), false);
    for (int x = x0; x < x0 + w; ++x)
      for (int y = y0; y < y0 + w; ++y) {
        PuzzleController& pc = *board().boardMatrix[x][y];
        // rightPos is a place under the board node, so it has to be applied before the piece moves
        // under the group.
        pc.transform()->SetLocalPosition(pc.rightPos + shift);
        pc.transform()->SetParent(group->transform(), true);
        pc.isMerged = true;
      }
    return group->transform();
  }
};

enum class Case { Idle, DragOne, Group3, Group10, Pan, Zoom };
const char* Name(Case c) {
  switch (c) {
    case Case::Idle:
      return "idle";
    case Case::DragOne:
      return "drag 1";
    case Case::Group3:
      return "drag 3x3";
    case Case::Group10:
      return "drag 10x10";
    case Case::Pan:
      return "pan";
    case Case::Zoom:
      return "zoom";
  }
  return "?";
}

// Builds a fresh game for each case, so no drag, group or camera change carries over into the next
// one.
Figures Play(engine::Host& host, int rows, Case c, int frames) {
  Game game(rows);
  host.PumpEvents(game.engine);
  game.SpreadOut();
  engine::Camera& cam = *engine::Camera::main();
  cam.orthographicSize = 5.5f;
  PuzzleController* held = game.board().boardMatrix[rows / 2][rows / 2].get();
  if (c == Case::Group3 || c == Case::Group10) {
    const int w = c == Case::Group3 ? 3 : std::min(10, rows);
    // Centres the block: a 10 x 10 group starts at 0 on a 10-row board and at 5 on a 20-row one.
    const int x0 = (rows - w) / 2;
    engine::Transform* group = game.Group(x0, x0, w, {0, -0.3f, 0});
    held =
        group->GetChild(group->childCount() / 2)->owner()->GetComponent<PuzzleController>().get();
  }
  auto draw = [&] { host.RenderAndPresent(game.engine); };
  // Untimed frames let the new layout settle before the press point is worked out and the timing
  // starts.
  for (int i = 0; i < 20; ++i) {
    game.Frame();
    draw();
  }
  engine::Vector2 at = GesturePlanner::ToScreen(GesturePlanner::CellCentre(*held));
  const bool drag = c == Case::DragOne || c == Case::Group3 || c == Case::Group10;
  if (drag) {
    game.engine.input().PointerDown(0, at);
    // Gives the press time to take hold before the timed moves; the isHeld check after the run
    // tells whether it did.
    for (int i = 0; i < 12; ++i) {
      game.Frame();
      draw();
    }
  }
  const Vector3 camHome = cam.transform()->position();
  Figures f = Time(
      frames,
      [&](int i) {
        // One full sway takes about 126 frames. The zoom case swings between 4.5 and 5.5, starting
        // from 5.0 on its first timed frame.
        const float sway = std::sin(i * 0.05f);
        if (drag) {
          // Turns round every 60 frames, so the finger travels 120 units out and then back instead
          // of leaving the board.
          at.x += (i / 60) % 2 ? -2.0f : 2.0f;
          game.engine.input().PointerMove(0, at);
        } else if (c == Case::Pan) {
          cam.transform()->SetPosition(camHome + Vector3(0.8f * sway, 0.5f * sway, 0));
        } else if (c == Case::Zoom) {
          cam.orthographicSize = 5.0f + 0.5f * sway;
        }
        host.PumpEvents(game.engine);
        game.Frame();
      },
      draw);
  // Only a warning: the figures are still returned and printed, but then they do not describe a
  // drag.
  if (drag && !held->isHeld) std::fprintf(stderr, "render_fps_bench: the piece was not held\n");
  if (drag) {
    game.engine.input().PointerUp(0);
    game.Frame();
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // At least 20 frames; text that is not a number reads as 0 and so also gives 20.
  const int frames = argc > 1 ? std::max(20, std::atoi(argv[1])) : 300;
  std::string error;
  engine::HostOptions options;
  options.width = 540;
  options.height = 1200;
  auto host = engine::CreateDesktopHost(options, &error);
  if (!host) {
    std::fprintf(stderr, "render_fps_bench: no display (%s)\n", error.c_str());
    return 1;
  }
  engine::Application::targetFrameRate = 100000;  // measure, don't pace
  {
    // The inner scope ends this game before the ceiling is timed, while the host and its context
    // live on.
    BenchGame warm(10);  // the first frame makes the context current and the shaders
    host->PumpEvents(warm.engine);
    warm.Frame();
    host->RenderAndPresent(warm.engine);
  }
  // The interval belongs to the current context, so this has to follow the first presented frame.
  SDL_GL_SetSwapInterval(0);
  // Measured first because every case below divides its fps by this one.
  const Figures ceiling = Ceiling(options.width, options.height, frames);
  std::printf("540 x 1200 window, zoom 5.5; ceiling: 400 instanced quads with mask and shadow\n");
  std::printf("ceiling: %.1f fps  frame ms p5 %.2f median %.2f p95 %.2f\n", ceiling.fps, ceiling.p5,
              ceiling.median, ceiling.p95);
  for (int rows : {10, 20})
    for (Case c : {Case::Idle, Case::DragOne, Case::Group3, Case::Group10, Case::Pan, Case::Zoom}) {
      const Figures f = Play(*host, rows, c, frames);
      std::printf("%dx%d %s: %.1f fps  ratio %.2f  frame ms p5 %.2f median %.2f p95 %.2f\n", rows,
                  rows, Name(c), f.fps, f.fps / ceiling.fps, f.p5, f.median, f.p95);
      // Shows each result as soon as its case ends, even when the output goes to a pipe or file.
      std::fflush(stdout);
    }
  return 0;
}
