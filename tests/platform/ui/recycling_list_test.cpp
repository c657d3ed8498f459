#include "platform/ui/recycling_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "support/log_capture.h"
#include "ui_test_scene.h"

namespace engine {
namespace {

using uitest::RT;
using uitest::UiScene;

constexpr int kRow = 200;  // canvas units, 100 screen pixels

std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int r = first; r <= last; ++r) out.push_back(r);
  return out;
}

// A list over the middle of the screen: 1080 x 1200 canvas units, screen pixels x 0..540 and
// y 300..900, so six 200-unit rows fit. Each row view has a button on its left and a label; the
// fill writes the row into both. The list makes its ScrollRect and content, or finds the ones
// a screen made (an elastic one, scrolling both ways, with a viewport and a content of its own).
struct ListScene : UiScene {
  enum class Setup { ListMakesItsScrollRect, OwnScrollRect };
  Ref<GameObject> list, rowTemplate;
  Ref<RecyclingList> rows;
  struct Fill {
    uint64_t frame;
    int row;
  };
  std::vector<Fill> fills;
  std::vector<int> clicked;
  std::function<void(int row)> duringFill;
  int fillDepth = 0, deepestFill = 0;  // fills running inside fills

  explicit ListScene(int count = 612, Setup setup = Setup::ListMakesItsScrollRect) {
    list = Box("list", nullptr, {0, 0}, {1080, 1200});
    if (setup == Setup::OwnScrollRect) {
      auto viewport = CreateUIObject("viewport", list->transform());
      RT(viewport)->Place({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
      viewport->AddComponent<RectMask2D>();
      auto content = CreateUIObject("content", viewport->transform());
      auto scroll = list->AddComponent<ScrollRect>();
      scroll->content = RefTo(RT(content));
      scroll->viewport = RefTo(RT(viewport));
    } else {
      list->AddComponent<RectMask2D>();
    }
    rowTemplate = CreateUIObject("row", root());
    RT(rowTemplate)->Place({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kRow});
    rowTemplate->AddComponent<Image>()->raycastTarget = false;
    Box("button", rowTemplate->transform(), {-340, 0}, {300, 160})->AddComponent<Button>();
    auto label = CreateUIObject("label", rowTemplate->transform());
    RT(label)->SetAnchoredPosition({200, 0});
    label->AddComponent<Text>()->raycastTarget = false;

    rows = list->AddComponent<RecyclingList>();
    rows->SetRowTemplate(rowTemplate);
    rows->SetRowHeightCallback([](int) { return kRow; });
    rows->SetFillCallback([this](int row, GameObject& view) {
      fills.push_back({engine.frameCount(), row});
      Label(view) = "row " + std::to_string(row);
      view.transform()->Find("button")->gameObjectPtr()->GetComponent<Button>()->onClick = {
          [this, row] { clicked.push_back(row); }};
      deepestFill = std::max(deepestFill, ++fillDepth);
      if (duringFill) duringFill(row);
      --fillDepth;
    });
    if (count >= 0) rows->SetRowCount(count);
  }

  static std::string& Label(GameObject& view) {
    return view.transform()->Find("label")->gameObjectPtr()->GetComponent<Text>()->text;
  }
  float top() const { return RT(rows->content()->gameObject())->anchoredPosition().y; }
  float viewHeight() const { return RT(list)->rect().height; }  // the viewport fills it
  float maxTop() const { return std::max(0.0f, rows->contentHeight() - viewHeight()); }
  float scale() const { return canvas->scaleFactor(); }
  float listTopPx() { return Center(list).y + viewHeight() / 2 * scale(); }

  // Rows that meet the list's rect by more than float noise, and one more on either side.
  std::vector<int> Wanted() const {
    int n = rows->rowCount();
    float t = top(), b = top() + viewHeight();
    int first = n, last = -1;
    for (int r = 0; r < n; ++r)
      if (rows->rowTop(r + 1) > t + 0.01f && rows->rowTop(r) < b - 0.01f)
        first = std::min(first, r), last = r;
    if (last < 0) return {};
    return Range(std::max(0, first - 1), std::min(n - 1, last + 1));
  }

  int ActiveViews() const {
    int n = 0;
    for (Transform* t : rows->content()->children()) n += t->owner()->activeSelf();
    return n;
  }

  // What the player sees matches the scroll position: the wanted rows have views, each where its
  // row lies and labelled with it, and no other view is out.
  void ExpectShowsItsRows() {
    ASSERT_EQ(rows->rowsWithViews(), Wanted()) << "top " << top();
    EXPECT_EQ(ActiveViews(), static_cast<int>(Wanted().size()));
    for (int r : rows->rowsWithViews()) {
      GameObject* view = rows->viewOf(r);
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(Label(*view), "row " + std::to_string(r));
      float middle = rows->rowTop(r) + (rows->rowTop(r + 1) - rows->rowTop(r)) / 2 - top();
      EXPECT_NEAR(Center(RefTo(view)).y, listTopPx() - middle * scale(), 0.01f) << "row " << r;
    }
  }

  bool FilledTwiceInAFrame() const {
    std::set<std::pair<uint64_t, int>> seen;
    for (const Fill& f : fills)
      if (!seen.insert({f.frame, f.row}).second) return true;
    return false;
  }

  // Screen centre of the button in that row's view.
  Vector2 ButtonOf(int row) {
    return Center(RefTo(rows->viewOf(row)->transform()->Find("button")->gameObjectPtr()));
  }
  // Presses at `from` and moves by `step` pixels a frame.
  void Drag(Vector2 from, Vector2 step, int frames, bool release = true) {
    Down(from);
    for (int i = 1; i <= frames; ++i) Move(from + step * static_cast<float>(i));
    if (release) Up();
  }
};

TEST(RecyclingList, OnlyTheRowsOnScreenHaveViews) {
  struct Case {
    int row;
    float top;
    std::vector<int> views;
  };
  const Case cases[] = {
      {0, 0, Range(0, 6)},
      {300, 300 * kRow, Range(299, 306)},
      {611, 612 * kRow - 1200, Range(605, 611)},  // as far as the end allows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ListScene s;
    EXPECT_EQ(s.fills.size(), 7u);  // rows 0 to 5 and the spare below, once each
    s.rows->ScrollToRow(c.row);
    s.Frame();
    EXPECT_FLOAT_EQ(s.top(), c.top);
    EXPECT_EQ(s.rows->rowsWithViews(), c.views);
    s.ExpectShowsItsRows();
    EXPECT_LE(s.rows->content()->childCount(), 9);
    EXPECT_FALSE(s.rowTemplate->activeSelf());
    EXPECT_FALSE(s.FilledTwiceInAFrame());
  }
}

TEST(RecyclingList, RowsAreAtLeastOneUnitTall) {
  ListScene s(-1);
  const int heights[] = {0, -7, 350};
  s.rows->SetRowHeightCallback([&](int row) { return heights[row % 3]; });
  s.rows->SetRowCount(612);
  s.Frame();
  EXPECT_FLOAT_EQ(s.rows->rowTop(3), 352);
  EXPECT_FLOAT_EQ(s.rows->contentHeight(), 204 * 352);
  EXPECT_FLOAT_EQ(RT(s.rows->content()->gameObject())->rect().height, 204 * 352);
  EXPECT_EQ(s.rows->rowsWithViews(), Range(0, 12));  // row 11 starts at 1058, row 12 at 1408
  s.ExpectShowsItsRows();
  EXPECT_FLOAT_EQ(RT(RefTo(s.rows->viewOf(2)))->rect().height, 350);
  EXPECT_FLOAT_EQ(RT(RefTo(s.rows->viewOf(3)))->rect().height, 1);
}

TEST(RecyclingList, DragAndWheelFillTheRowsComingInWithTheSameViews) {
  ListScene s;
  std::set<GameObject*> views;
  s.Down({270, 600});
  for (int i = 1; i <= 60; ++i) {  // 20 px a frame upwards: the list scrolls down
    s.Move({270, 600.0f + 20 * i});
    s.ExpectShowsItsRows();
    for (int r : s.rows->rowsWithViews()) views.insert(s.rows->viewOf(r));
  }
  s.Up();
  EXPECT_GT(s.top(), 10 * kRow);
  for (int i = 0; i < 30; ++i) {  // coasting on
    s.Frame();
    s.ExpectShowsItsRows();
    for (int r : s.rows->rowsWithViews()) views.insert(s.rows->viewOf(r));
  }
  // Seven rows on screen at most while scrolling, and a spare on either side.
  EXPECT_LE(views.size(), 9u);
  EXPECT_LE(s.rows->content()->childCount(), 9);
  EXPECT_FALSE(s.FilledTwiceInAFrame());
  std::set<int> filled;
  for (const auto& f : s.fills) filled.insert(f.row);
  EXPECT_EQ(filled.size(), s.fills.size());  // one way down: every row filled once

  s.rows->ScrollToRow(50);
  s.rows->scrollRect()->scrollSensitivity = 100;
  s.engine.input().Wheel({270, 600}, {0, -6});  // towards the player: further down
  s.Frame();
  EXPECT_FLOAT_EQ(s.top(), 50 * kRow + 600);
  s.ExpectShowsItsRows();
  s.engine.input().Wheel({270, 600}, {0, 200});
  s.Frame();
  EXPECT_NEAR(s.top(), 0, 0.05f);
  s.ExpectShowsItsRows();
  EXPECT_LE(s.rows->content()->childCount(), 9);
}

TEST(RecyclingList, AFlingStopsAtEitherEnd) {
  using Setup = ListScene::Setup;
  struct Case {
    int from;
    float stepPx;
    bool toEnd;
    Setup setup;
  };
  const Case cases[] = {{595, 60, true, Setup::ListMakesItsScrollRect},
                        {10, -60, false, Setup::ListMakesItsScrollRect},
                        {595, 60, true, Setup::OwnScrollRect},
                        {10, -60, false, Setup::OwnScrollRect}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    SCOPED_TRACE(static_cast<int>(c.setup));
    ListScene s(612, c.setup);
    s.Drag({270, 600}, {20, 0}, 3);  // sideways: nothing moves
    EXPECT_FLOAT_EQ(RT(s.rows->content()->gameObject())->anchoredPosition().x, 0);
    s.rows->ScrollToRow(c.from);
    s.Drag({270, 600}, {0, c.stepPx}, 8);
    for (int i = 0; i < 240; ++i) {
      s.Frame();
      ASSERT_GE(s.top(), -0.05f);
      ASSERT_LE(s.top(), s.maxTop() + 0.05f);
    }
    EXPECT_NEAR(s.top(), c.toEnd ? s.maxTop() : 0, 0.05f);
    s.ExpectShowsItsRows();
    // The end row sits on the list's edge.
    int edge = c.toEnd ? 611 : 0;
    EXPECT_NEAR(s.Center(RefTo(s.rows->viewOf(edge))).y, c.toEnd ? 350 : 850, 0.01f);
  }
}

TEST(RecyclingList, AButtonInARowClicksOnATapAndGivesWayToADrag) {
  struct Case {
    const char* what;
    bool flingFirst;
    std::vector<Vector2> moves;  // after the press, a frame each
    bool clicks, scrolls;
  };
  const Case cases[] = {
      {"tap", false, {}, true, false},
      {"small slide", false, {{4, 4}}, true, false},
      {"drag", false, {{0, 15}, {0, 40}}, false, true},
      {"tap on a coasting list", true, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListScene s;
    s.rows->ScrollToRow(100);
    if (c.flingFirst) {
      s.Drag({400, 400}, {0, 50}, 4);
      float a = s.top();
      s.Frame();
      ASSERT_GT(s.top(), a);  // still coasting
    }
    int row = s.rows->rowsWithViews()[3];
    Vector2 at = s.ButtonOf(row);
    s.Down(at);
    float pressed = s.top();
    for (Vector2 m : c.moves) s.Move(at + m);
    s.Up();
    s.Frame();
    EXPECT_EQ(s.clicked, c.clicks ? std::vector<int>{row} : std::vector<int>{});
    EXPECT_EQ(s.top() != pressed, c.scrolls);
    if (c.flingFirst) {  // the touch stopped the list; now a tap clicks
      s.Tap(at);
      EXPECT_EQ(s.clicked, std::vector<int>{row});
    }
  }
}

TEST(RecyclingList, ShrinkingTheCountAndRecyclingEveryView) {
  ListScene s;
  s.rows->ScrollToRow(611);
  s.Frame();
  s.rows->SetRowCount(10);
  EXPECT_FLOAT_EQ(s.top(), 10 * kRow - 1200);
  EXPECT_EQ(s.rows->rowsWithViews(), Range(3, 9));
  s.Frame();
  s.ExpectShowsItsRows();

  const int made = s.rows->content()->childCount();
  s.rows->RecycleAll();
  EXPECT_TRUE(s.rows->rowsWithViews().empty());
  EXPECT_EQ(s.ActiveViews(), 0);
  size_t filled = s.fills.size();
  s.Drag({270, 600}, {0, -30}, 4);
  for (int i = 0; i < 10; ++i) s.Frame();
  EXPECT_TRUE(s.rows->rowsWithViews().empty());
  EXPECT_EQ(s.fills.size(), filled);

  s.rows->SetRowCount(3);
  EXPECT_FLOAT_EQ(s.top(), 0);
  s.Frame();
  s.ExpectShowsItsRows();
  EXPECT_EQ(s.rows->rowsWithViews(), Range(0, 2));
  EXPECT_EQ(s.rows->content()->childCount(), made);  // from the pool

  for (int count : {1, 0}) {
    SCOPED_TRACE(count);
    s.rows->SetRowCount(count);
    s.Drag({270, 600}, {0, 40}, 5);
    for (int i = 0; i < 20; ++i) s.Frame();
    EXPECT_NEAR(s.top(), 0, 0.05f);
    EXPECT_EQ(s.rows->rowsWithViews(), Range(0, count - 1));
    s.ExpectShowsItsRows();
  }
  EXPECT_FLOAT_EQ(s.rows->contentHeight(), 0);
}

TEST(RecyclingList, CallsFromTheFillCallbackWaitForItToReturn) {
  struct Case {
    const char* what;
    int atRow;  // the fill of this row makes the call, once
    std::function<void(RecyclingList& list)> call;
    std::vector<int> views;
  };
  const Case cases[] = {
      {"RecycleAll", 3, [](RecyclingList& l) { l.RecycleAll(); }, {}},
      {"SetRowCount", 4, [](RecyclingList& l) { l.SetRowCount(2); }, Range(0, 1)},
      {"SetRowCount(0)", 2, [](RecyclingList& l) { l.SetRowCount(0); }, {}},
      {"ScrollToRow", 0, [](RecyclingList& l) { l.ScrollToRow(100); }, Range(99, 106)},
      {"Refresh", 5, [](RecyclingList& l) { l.Refresh(); }, Range(0, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListScene s(-1);
    bool called = false;
    s.duringFill = [&](int row) {
      if (row != c.atRow || std::exchange(called, true)) return;
      c.call(*s.rows);
    };
    s.rows->SetRowCount(612);
    EXPECT_TRUE(called);
    EXPECT_EQ(s.deepestFill, 1);
    EXPECT_EQ(s.rows->rowsWithViews(), c.views);
    s.Frame();
    EXPECT_EQ(s.rows->rowsWithViews(), c.views);
    EXPECT_EQ(s.ActiveViews(), static_cast<int>(c.views.size()));
    if (s.rows->rowCount() == 0 || !c.views.empty()) s.ExpectShowsItsRows();
  }
}

TEST(RecyclingList, AFillCallbackThatAlwaysResetsTheListIsReportedAndSurvived) {
  LogCapture log;
  ListScene s(-1);
  s.duringFill = [&](int) { s.rows->SetRowCount(612); };
  s.rows->SetRowCount(612);
  for (int i = 0; i < 5; ++i) s.Drag({270, 600}, {0, 30}, 3);
  EXPECT_EQ(log.Count("[engine.recycling-list-loop]"), 1);
  s.duringFill = nullptr;
  s.rows->SetRowCount(612);
  s.ExpectShowsItsRows();
}

TEST(RecyclingList, AResizedWindowFillsTheRowsNowOnScreen) {
  ListScene s;
  // Canvas units follow the screen's width, so a taller window is a taller canvas; the list
  // keeps 600 units above and below it.
  s.canvasObject->GetComponent<CanvasScaler>()->matchWidthOrHeight = 0;
  RT(s.list)->SetAnchors({0, 0}, {1, 1});
  RT(s.list)->SetSizeDelta({0, -1200});
  s.rows->ScrollToRow(40);
  s.Frame();
  s.ExpectShowsItsRows();
  for (int height : {1600, 1000, 1200}) {
    SCOPED_TRACE(height);
    s.engine.SetScreenSize(540, height);
    s.fills.clear();
    s.Frame();
    EXPECT_FLOAT_EQ(s.viewHeight(), height * 2 - 1200);
    s.ExpectShowsItsRows();
    // Every row on screen is filled for the new size, once.
    std::vector<int> filled;
    for (const auto& f : s.fills) filled.push_back(f.row);
    std::sort(filled.begin(), filled.end());
    EXPECT_EQ(filled, s.rows->rowsWithViews());
  }
}

}  // namespace
}  // namespace engine
