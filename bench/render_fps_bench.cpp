// Frames per second of the desktop host drawing a 20 x 20 board at full zoom-out, 540 x 1200
// window, every piece out on the board. Run it with a display (xvfb-run works):
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/render_fps_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_game.h"
#include "pieces/puzzle_controller.h"
#include "platform/host/host.h"
#include "platform/render/camera.h"
#include "puzzle/gesture_planner.h"

namespace {

struct Figures {
  double fps, p5, median, p95;
};

Figures Measure(engine::Host& host, BenchGame& game, int frames, bool drag) {
  std::vector<double> ms;
  PuzzleController& piece = *game.board().boardMatrix[10][10];
  engine::Vector2 at = GesturePlanner::ToScreen(GesturePlanner::CellCentre(piece));
  if (drag) {
    game.engine.input().PointerDown(0, at);
    for (int i = 0; i < 12; ++i) {
      game.Frame();
      host.RenderAndPresent(game.engine);
    }
  }
  for (int i = 0; i < frames; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    if (drag) {
      at.x += (i / 60) % 2 ? -2.0f : 2.0f;
      game.engine.input().PointerMove(0, at);
    }
    host.PumpEvents(game.engine);
    game.Frame();
    host.RenderAndPresent(game.engine);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  if (drag) {
    game.engine.input().PointerUp(0);
    game.Frame();
  }
  std::sort(ms.begin(), ms.end());
  double total = 0;
  for (double m : ms) total += m;
  return {1000.0 * ms.size() / total, ms[ms.size() / 20], ms[ms.size() / 2], ms[ms.size() * 19 / 20]};
}

}  // namespace

int main() {
  std::string error;
  engine::HostOptions options;
  options.width = 540;
  options.height = 1200;
  auto host = engine::CreateDesktopHost(options, &error);
  if (!host) {
    std::fprintf(stderr, "render_fps_bench: no display (%s)\n", error.c_str());
    return 1;
  }
  BenchGame game(20);
  host->PumpEvents(game.engine);
  game.Frame();  // builds the board
  engine::Application::targetFrameRate = 100000;  // measure, don't pace
  engine::Camera::main()->orthographicSize = 5.5f;
  // Every piece out of the tray, loose beside its home.
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) {
      PuzzleController& pc = *game.board().boardMatrix[x][y];
      pc.transform()->SetParent(game.boardNode(), true);
      pc.SetScalePuzzle(0.3f);
      pc.transform()->SetLocalPosition(pc.rightPos + engine::Vector3(0.05f * (x % 3), -0.05f * (y % 2), 0));
      pc.isInScroll = false;
    }
  game.board().RescaleContentSize(0);
  for (int i = 0; i < 30; ++i) {
    game.Frame();
    host->RenderAndPresent(game.engine);
  }
  Figures still = Measure(*host, game, 300, false);
  Figures dragging = Measure(*host, game, 300, true);
  std::printf("20 x 20 board, zoom 5.5, 540 x 1200 window\n");
  std::printf("still:    %7.1f fps  frame ms p5 %.2f median %.2f p95 %.2f\n", still.fps, still.p5,
              still.median, still.p95);
  std::printf("dragging: %7.1f fps  frame ms p5 %.2f median %.2f p95 %.2f\n", dragging.fps,
              dragging.p5, dragging.median, dragging.p95);
  return 0;
}
