#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/main_menu_ui.h"
#include "platform/core/local_clock.h"
#include "support/game_scene_fixture.h"
#include "support/served_pack.h"

namespace engine {
class DesktopDevice;
class RawImage;
}  // namespace engine

// The real "MainMenu" in a headless engine booted as the app boots, with the catalogue pointing
// at a served picture pack, on a fixed day. Taps go where an input script's `F tap NAME` goes.
class MenuSceneTest : public GameSceneTest {
 protected:
  static constexpr engine::LocalDate kToday{2024, 3, 5};
  // The pack makes each picture on its first request, which on a fresh build tree under load can
  // take longer than a device waits for a thumbnail: the menu's lists wait this long here (tests
  // of the time-out set their own).
  static constexpr double kPackWaitSeconds = 60;

  void SetUp() override;
  void TearDown() override;

  // A new engine on the same data folder (the app started again), then the menu.
  void RestartApp(unsigned seed = 1);
  // The menu's first frame, its lists waiting kPackWaitSeconds for a thumbnail.
  void OpenMenu();
  // The menu's first frame has run.
  MainMenuUI& menu();

  // Down in one frame, up in the next, where `F tap NAME` presses; false when nothing has the
  // name.
  bool Tap(const std::string& name);
  using GameSceneTest::Tap;
  // The home button and its confirmation: back in the menu.
  bool GoHome();
  // Frames (with a little real time each, for downloads) until `done` or `seconds` of wall time.
  // The bound is generous: a sanitizer build makes the pack's pictures slowly.
  bool RunUntil(const std::function<bool()>& done, double seconds = 60);
  bool CardsReady();
  bool Shown(const std::string& name);
  std::string TextOf(const std::string& name);
  std::string Scene();

  // The toasts shown so far, in order.
  std::vector<std::string> Toasts();
  // The analytics events written so far (with their one parameter's value, "name=value").
  std::vector<std::string> Events();
  int PopUps();
  engine::DesktopDevice& device();

  // A picture as a gallery tile holds it: a thumbnail-sized texture.
  engine::Ref<engine::RawImage> Thumbnail(int side = 320);
  // A saved board of the default size for `link`: finished, or with every piece in the tray.
  void SaveBoard(const std::string& link, bool finished, int rows = 6, bool rotating = false);

  std::string ThumbnailLink(const std::string& category, int n) const;

 private:
  std::string savedServer_;
};
