// A gallery-sized recycling list, headless: 612 rows of two pictures (1,224 in all), each row
// view with two images (buttons) and two labels, in a 1080 x 1900 viewport on a 1080 x 2400
// screen. One frame while the list scrolls at the top, in the middle and at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace engine {
namespace {

constexpr int kRows = 612;
constexpr int kRowHeight = 600;

RectTransform* RT(const Ref<GameObject>& go) {
  return static_cast<RectTransform*>(go->transform());
}

struct Gallery {
  Engine engine;
  Ref<GameObject> list;
  Ref<RecyclingList> rows;
  int fills = 0;

  explicit Gallery(bool fill = true) {
    engine.SetScreenSize(1080, 2400);
    auto cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    auto canvasObject = CreateUIObject("Canvas", nullptr);
    canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<CanvasScaler>();
    EventSystem::Install(engine);

    list = CreateUIObject("Gallery", canvasObject->transform());
    RT(list)->SetSizeDelta({1080, 1900});
    list->AddComponent<Image>()->color = {0.1f, 0.1f, 0.1f, 1};
    list->AddComponent<RectMask2D>();

    auto row = CreateUIObject("Row", canvasObject->transform());
    RT(row)->Place({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kRowHeight});
    for (int side = 0; side < 2; ++side) {
      std::string n = std::to_string(side);
      auto picture = CreateUIObject("Picture" + n, row->transform());
      RT(picture)->Place({0.25f + 0.5f * side, 1}, {0.25f + 0.5f * side, 1}, {0.5f, 1}, {0, -20},
                         {500, 500});
      picture->AddComponent<Image>();
      picture->AddComponent<Button>();
      auto label = CreateUIObject("Label" + n, row->transform());
      RT(label)->Place({0.25f + 0.5f * side, 0}, {0.25f + 0.5f * side, 0}, {0.5f, 0}, {0, 10},
                       {500, 60});
      auto text = label->AddComponent<Text>();
      text->alignment = Text::Alignment::MiddleCenter;
      text->raycastTarget = false;
    }

    rows = list->AddComponent<RecyclingList>();
    rows->SetRowTemplate(row);
    rows->SetRowHeightCallback([](int) { return kRowHeight; });
    rows->SetFillCallback([this](int r, GameObject& view) {
      ++fills;
      for (int side = 0; side < 2; ++side) {
        int picture = r * 2 + side;
        std::string n = std::to_string(side);
        Transform* t = view.transform();
        t->Find("Picture" + n)->gameObjectPtr()->GetComponent<Image>()->color = {
            (picture % 7) / 7.0f, (picture % 5) / 5.0f, (picture % 3) / 3.0f, 1};
        t->Find("Picture" + n)->gameObjectPtr()->GetComponent<Button>()->onClick = {
            [picture] { benchmark::DoNotOptimize(picture); }};
        t->Find("Label" + n)->gameObjectPtr()->GetComponent<Text>()->text =
            "Picture " + std::to_string(picture + 1);
      }
    });
    if (!fill) return;
    rows->SetRowCount(kRows);
    Frame();
  }
  void Frame() { engine.Frame(1.0 / 60, 1.0 / 60); }
};

enum Where { kTop, kMiddle, kEnd };
int StartRow(int where) { return where == kTop ? 0 : where == kMiddle ? kRows / 2 : kRows - 1; }
const char* WhereName(int where) {
  return where == kTop ? "top" : where == kMiddle ? "middle" : "end";
}

// Frame times of the loop body, reported beside the mean.
struct FrameTimes {
  std::vector<double> us;
  template <class F>
  void Time(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  void Report(benchmark::State& state, const Gallery& g) {
    std::sort(us.begin(), us.end());
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["max_us"] = us.back();
    state.counters["fills_per_frame"] = static_cast<double>(g.fills) / us.size();
    state.SetLabel(WhereName(static_cast<int>(state.range(0))));
  }
};

// A finger drags the list to and fro over two rows from the place, 40 px a frame: a row comes
// in every 15 frames. At the end it first drags back towards the top.
void BM_FrameWhileDragging(benchmark::State& state) {
  Gallery g;
  const int where = static_cast<int>(state.range(0));
  g.rows->ScrollToRow(StartRow(where));
  const float step = where == kEnd ? -40.0f : 40.0f;
  Vector2 at(540, 1200);
  g.engine.input().PointerDown(0, at);
  g.Frame();
  g.fills = 0;
  FrameTimes times;
  int i = 0;
  for (auto _ : state) {
    at.y += (i++ / 30) % 2 ? -step : step;
    g.engine.input().PointerMove(0, at);
    times.Time([&] { g.Frame(); });
  }
  times.Report(state, g);
}
BENCHMARK(BM_FrameWhileDragging)->DenseRange(kTop, kEnd)->Unit(benchmark::kMicrosecond);

// A hard fling, turned every 20 frames: about a row every frame, each one a view recycled and
// filled. At the end it first flings towards the top.
void BM_FrameWhileFlinging(benchmark::State& state) {
  Gallery g;
  const int where = static_cast<int>(state.range(0));
  g.rows->ScrollToRow(StartRow(where));
  const float speed = where == kEnd ? -40000.0f : 40000.0f;
  g.Frame();
  g.fills = 0;
  FrameTimes times;
  int i = 0;
  for (auto _ : state) {
    if (i++ % 20 == 0) g.rows->scrollRect()->velocity.y = (i / 20) % 2 ? -speed : speed;
    times.Time([&] { g.Frame(); });
  }
  times.Report(state, g);
}
BENCHMARK(BM_FrameWhileFlinging)->DenseRange(kTop, kEnd)->Unit(benchmark::kMicrosecond);

// A gallery tab opened again: every view back to the pool, the 612 rows laid out anew and the
// visible ones filled.
void BM_RecycleAllAndSetRowCount(benchmark::State& state) {
  Gallery g;
  for (auto _ : state) {
    g.rows->RecycleAll();
    g.rows->SetRowCount(kRows);
  }
}
BENCHMARK(BM_RecycleAllAndSetRowCount)->Unit(benchmark::kMicrosecond);

// The first fill of a new list: the 612 rows laid out and a view made for each visible row.
void BM_FirstSetRowCount(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<Gallery>(false);
    state.ResumeTiming();
    g->rows->SetRowCount(kRows);
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstSetRowCount)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
