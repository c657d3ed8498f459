// `F tap NAME` on the menu's canvas: names with parentheses and slashes, names given twice, and
// names of nothing a press can reach.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "puzzle/input_script.h"
#include "scenes/ui_kit.h"
#include "support/game_scene_fixture.h"

using engine::Vector2;
using ui_kit::At;

namespace {

class TapPointTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    engine_->LoadSceneNow("MainMenu");
    RunFrames(1);
    canvas_ = engine::GameObject::Find("Canvas")->transform();
  }

  // A button that counts its clicks under `label`.
  engine::Ref<engine::GameObject> Button(const std::string& name, const std::string& label,
                                         Vector2 at, engine::Transform* parent = nullptr) {
    return ui_kit::Button(name, parent ? parent : canvas_, At({0.5f, 0.5f}, at, {300, 150}), name,
                          40, ui_kit::kButtonOn, [this, label] { ++clicks_[label]; });
  }

  // What the app does for the line: press at the point in one frame, release in the next.
  bool Tap(const std::string& name) {
    Vector2 at;
    if (!TapPoint(name, at)) return false;
    engine_->input().PointerDown(0, at);
    RunFrames(1);
    engine_->input().PointerUp(0);
    RunFrames(1);
    return true;
  }

  engine::Transform* canvas_ = nullptr;
  std::map<std::string, int> clicks_;
};

}  // namespace

TEST_F(TapPointTest, TheNamedNodeAPressReaches) {
  // Over the Start buttons' column, below the title: nothing else lies there.
  Button("MainButton(2)", "asleep", {0, -900})->SetActive(false);
  Button("MainButton(2)", "buried", {-250, -900});
  ui_kit::Panel("Shade", canvas_, At({0.5f, 0.5f}, {-250, -900}, {400, 250}));
  Button("MainButton(2)", "main", {250, -900});
  // A node "close" under "FreeCoinButton" is not "FreeCoinButton/close".
  auto freeCoin = Button("FreeCoinButton", "freeCoin", {-250, -1100});
  Button("close", "child close", {0, 0}, freeCoin->transform());
  Button("FreeCoinButton/close", "close", {250, -1100});
  Button("Buried", "buried alone", {-250, -900})->transform()->SetAsFirstSibling();

  std::vector<ScriptEvent> script;
  std::string error;
  ASSERT_TRUE(ParseInputScript(
      "1 tap MainButton(2)\n2 tap FreeCoinButton/close   # its role after the slash\n", script,
      &error))
      << error;
  for (const ScriptEvent& e : script) ASSERT_TRUE(Tap(e.text)) << e.text;
  EXPECT_EQ(clicks_, (std::map<std::string, int>{{"main", 1}, {"close", 1}}));

  // Only a covered one: the press lands where it is, on what covers it, as a finger's would.
  clicks_.clear();
  EXPECT_TRUE(Tap("Buried"));
  EXPECT_TRUE(clicks_.empty());
  for (const char* none : {"Nobody", "Main Camera", "FreeCoinButton/", "MainButton"})
    EXPECT_FALSE(Tap(none)) << none;
  EXPECT_EQ(engine_->activeScene()->name(), "MainMenu");
}
