// The rate-us panel in the menu, tapped as a player taps it: stars, submit, the store page or the
// thanks, and a fresh panel at every opening.
#include "game/rate_us.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/music_manager.h"
#include "platform/device/desktop_device.h"
#include "platform/device/toast_overlay.h"
#include "platform/net/frame_loop.h"
#include "platform/services/analytics_client.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/game_scene_fixture.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector4;

namespace {

const Vector4 kGrey{0.5f, 0.5f, 0.5f, 1};
const Vector4 kLit{1, 1, 1, 1};
const char* kStorePage = "https://play.google.com/store/apps/details?id=com.Vondrel.Kestrune";

class RateUsTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    // Headless: the store page is recorded, never opened in a browser.
    engine::Device::Install(new engine::DesktopDevice(true));
    OpenMenu();
  }
  // The menu, once the services' start-up (off the main thread) has answered: from then on an
  // event is in the analytics file as soon as it is logged.
  void OpenMenu() {
    engine_->LoadSceneNow("MainMenu");
    ASSERT_TRUE(engine::RunFramesUntil(
        *engine_, [] { return engine::AnalyticsClient::Default().collectionEnabled(); }));
  }
  void TearDown() override {
    GameSceneTest::TearDown();
    engine::Device::Install(nullptr);
  }

  engine::DesktopDevice& device() { return *engine::CurrentDesktopDevice(); }

  // Down in one frame and up in the next, at the centre of the active node of that name.
  void TapNode(const std::string& name) {
    auto go = GameObject::Find(name);
    ASSERT_TRUE(go) << "no active node " << name;
    Vector2 at;
    ASSERT_TRUE(engine::UiScreenCenter(*go, at)) << name;
    Down(at);
    RunFrames(1);
    Up();
    RunFrames(1);
  }
  void TapStar(int index) { TapNode("StartRateButton(" + std::to_string(index) + ")"); }
  // The rate-us button lives in the settings panel.
  void OpenRatePanel() {
    if (!GameObject::Find("SettingPanel")) TapNode("SettingButton");
    TapNode("RateAppButton");
  }

  bool PanelOpen() { return bool(GameObject::Find("RateAppPanel")); }
  // The stars' colours as drawn, left to right.
  std::vector<Vector4> Stars() {
    std::vector<Vector4> out;
    for (int i = 1; i <= 5; ++i) {
      auto star = GameObject::Find("StartRateButton(" + std::to_string(i) + ")");
      out.push_back(star ? star->GetComponent<engine::Image>()->color : Vector4(0));
    }
    return out;
  }
  engine::Ref<engine::Button> Submit() {
    auto go = GameObject::Find("SubmitButton");
    return go ? go->GetComponent<engine::Button>() : engine::Ref<engine::Button>();
  }
  // What the player reads in the toast pill now, or "" while none is shown.
  std::string ToastOnScreen() {
    auto overlay = GameObject::Find("ToastOverlay");
    if (!overlay) return "";
    auto toast = overlay->GetComponent<engine::ToastOverlay>();
    if (!toast || !toast->pill() || !toast->pill()->activeInHierarchy()) return "";
    return toast->label()->text;
  }
  // The "star_rate" of every "rate_star" event written so far.
  std::vector<std::string> RatingsLogged() {
    std::vector<std::string> out;
    std::ifstream in(dataDir_ + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto record = nlohmann::json::parse(line, nullptr, false);
      if (!record.is_discarded() && record["event"] == "rate_star")
        out.push_back(record["params"].value("star_rate", "?"));
    }
    return out;
  }
  std::vector<std::string> StorePagesOpened() {
    std::vector<std::string> out;
    for (const auto& r : device().requests())
      if (r.kind == engine::DesktopDevice::Request::Kind::OpenUrl) out.push_back(r.text);
    return out;
  }
};

TEST_F(RateUsTest, TheMenuButtonOpensAFreshPanelWithThePopUpSound) {
  EXPECT_FALSE(PanelOpen()) << "the panel starts hidden";
  TapNode("SettingButton");
  const int pops = MusicManager::Instance()->effectsPlayed(SoundEffect::POP_UP);
  TapNode("RateAppButton");
  ASSERT_TRUE(PanelOpen());
  EXPECT_EQ(Stars(), std::vector<Vector4>(5, kGrey));
  ASSERT_TRUE(Submit());
  EXPECT_FALSE(Submit()->IsInteractable());
  EXPECT_EQ(Submit()->graphic()->tint, Submit()->disabledColor) << "the player sees it off";
  EXPECT_EQ(MusicManager::Instance()->effectsPlayed(SoundEffect::POP_UP), pops + 1);
  TapNode("RateAppButton/close");
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(MusicManager::Instance()->effectsPlayed(SoundEffect::POP_UP), pops + 2);
}

TEST_F(RateUsTest, ASubmittedRatingThanksOrSendsToTheStore) {
  struct Case {
    std::vector<int> taps;
    std::vector<Vector4> stars;  // before submitting
    bool toStore;
  };
  const Case cases[] = {
      {{5, 2}, {kLit, kLit, kGrey, kGrey, kGrey}, false},
      {{4}, {kLit, kLit, kLit, kLit, kGrey}, true},
      {{1}, {kLit, kGrey, kGrey, kGrey, kGrey}, false},
      {{3}, {kLit, kLit, kLit, kGrey, kGrey}, false},
      {{2, 5}, {kLit, kLit, kLit, kLit, kLit}, true},
  };
  for (const Case& c : cases) {
    const std::string chosen = std::to_string(c.taps.back());
    SCOPED_TRACE("stars chosen last: " + chosen);
    StartEngine(1);
    engine::Device::Install(new engine::DesktopDevice(true));
    engine::PlayerPrefs::DeleteAll();
    std::remove((dataDir_ + "/analytics.jsonl").c_str());
    OpenMenu();

    OpenRatePanel();
    for (int star : c.taps) TapStar(star);
    EXPECT_EQ(Stars(), c.stars);
    EXPECT_TRUE(Submit()->IsInteractable());
    TapNode("SubmitButton");
    RunFrames(3);

    EXPECT_FALSE(PanelOpen());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("already_rate", 0), 1);
    EXPECT_EQ(RatingsLogged(), std::vector<std::string>{chosen});
    if (c.toStore) {
      EXPECT_EQ(StorePagesOpened(), std::vector<std::string>{kStorePage});
      EXPECT_EQ(ToastOnScreen(), "");
    } else {
      EXPECT_TRUE(StorePagesOpened().empty());
      EXPECT_EQ(ToastOnScreen(), "Thanks for your feedback!");
      ASSERT_EQ(device().toasts().history().size(), 1u);
      EXPECT_FALSE(device().toasts().history()[0].isLong);
    }
  }
}

TEST_F(RateUsTest, ReopeningForgetsTheLastChoiceAndAnOffSubmitDoesNothing) {
  // Chosen, then closed without submitting: nothing recorded.
  OpenRatePanel();
  TapStar(3);
  TapNode("RateAppButton/close");
  OpenRatePanel();
  EXPECT_EQ(Stars(), std::vector<Vector4>(5, kGrey));
  EXPECT_FALSE(Submit()->IsInteractable());

  // Submit before any star: the tap does nothing, and neither does the call itself.
  TapNode("SubmitButton");
  auto rate = GameObject::Find("RateAppPanel")->GetComponent<RateUs>();
  rate->SubmitButton();
  // Nor do stars the panel has not got.
  rate->StartRateButton(0);
  rate->StartRateButton(6);
  RunFrames(3);
  EXPECT_TRUE(PanelOpen());
  EXPECT_EQ(Stars(), std::vector<Vector4>(5, kGrey));
  EXPECT_FALSE(Submit()->IsInteractable());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("already_rate"));
  EXPECT_TRUE(RatingsLogged().empty());
  EXPECT_EQ(ToastOnScreen(), "");
  EXPECT_TRUE(device().requests().empty());

  // Submitted, then reopened: fresh again.
  TapStar(4);
  TapNode("SubmitButton");
  OpenRatePanel();
  EXPECT_EQ(Stars(), std::vector<Vector4>(5, kGrey));
  EXPECT_FALSE(Submit()->IsInteractable());
  EXPECT_EQ(rate->totalStar, 0);
  TapNode("SubmitButton");
  RunFrames(3);
  EXPECT_TRUE(PanelOpen());
  EXPECT_EQ(StorePagesOpened().size(), 1u);
  EXPECT_EQ(RatingsLogged(), std::vector<std::string>{"4"});
}

TEST_F(RateUsTest, TheOpenPanelKeepsTapsOffTheMenuUnderIt) {
  // The menu's prompt, over the whole menu: the page buttons under it hear nothing.
  StartEngine(1);
  engine::Device::Install(new engine::DesktopDevice(true));
  engine::PlayerPrefs::SetInt("back_to_menu_count", 2);
  OpenMenu();
  ASSERT_TRUE(PanelOpen());
  auto categories = GameObject::Find("MainButton(2)");
  ASSERT_TRUE(categories);
  Vector2 at;
  ASSERT_TRUE(engine::UiScreenCenter(*categories, at));
  Down(at);
  RunFrames(1);
  Up();
  RunFrames(3);
  EXPECT_TRUE(GameObject::Find("HomePage"));
  EXPECT_FALSE(GameObject::Find("CategoriesPage"));
  EXPECT_TRUE(PanelOpen());
}

}  // namespace
