// Frames per second of the desktop host drawing the MeshDemo scene: 20 x 20 generated pieces
// of the default picture, spread apart and assembled, 540 x 1200 window. Each case is measured
// with the kept world (the renderer's default) and with every frame drawn whole. Run it with a
// display (xvfb-run works):
//   xvfb-run -a -s "-screen 0 1200x1400x24" build/mesh_demo_fps_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/host/host.h"
#include "platform/render/camera.h"
#include "scenes/scene_setup.h"

namespace {

struct Figures {
  double fps, p5, median, p95;
};

// Frames while the camera sways by a pixel or so when `moving`, so every frame is drawn whole
// whatever the renderer keeps.
Figures Measure(engine::Host& host, engine::Engine& engine, int frames, bool moving) {
  engine::Transform* cam = engine::Camera::main()->transform();
  const engine::Vector3 home = cam->position();
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    if (moving) cam->SetPosition(home + engine::Vector3(0.01f * (i % 2), 0, 0));
    host.PumpEvents(engine);
    engine.Frame(1.0 / 60, 1.0 / 60);
    host.RenderAndPresent(engine);
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  cam->SetPosition(home);
  std::sort(ms.begin(), ms.end());
  double total = 0;
  for (double m : ms) total += m;
  return {1000.0 * ms.size() / total, ms[ms.size() / 20], ms[ms.size() / 2],
          ms[ms.size() * 19 / 20]};
}

}  // namespace

int main() {
  std::string error;
  engine::HostOptions options;
  options.width = 540;
  options.height = 1200;
  auto host = engine::CreateDesktopHost(options, &error);
  if (!host) {
    std::fprintf(stderr, "mesh_demo_fps_bench: no display (%s)\n", error.c_str());
    return 1;
  }
  engine::Application::assetsPath = PUZZLE_BENCH_ASSETS;
  engine::Application::persistentDataPath = "/tmp/puzzle-bench";
  engine::Application::targetFrameRate = 100000;  // measure, don't pace
  std::printf("MeshDemo, 20 x 20 generated pieces, 540 x 1200 window\n");
  for (bool assembled : {false, true}) {
    engine::Engine engine;
    engine::Random::Seed(1);
    BootGame(engine, AppManagers::None);
    SetUpMeshDemo({20, assembled});
    engine.LoadSceneNow("MeshDemo");
    for (int i = 0; i < 30; ++i) {
      host->PumpEvents(engine);
      engine.Frame(1.0 / 60, 1.0 / 60);
      host->RenderAndPresent(engine);
    }
    const char* name = assembled ? "assembled" : "spread";
    for (bool moving : {false, true}) {
      Figures f = Measure(*host, engine, 300, moving);
      std::printf("%-9s %-13s %7.1f fps  frame ms p5 %.2f median %.2f p95 %.2f\n", name,
                  moving ? "whole frames:" : "kept world:", f.fps, f.p5, f.median, f.p95);
    }
  }
  return 0;
}
