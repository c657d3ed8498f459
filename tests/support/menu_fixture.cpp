/*
 * Opens the main menu on a fixed day against a served picture pack, taps nodes by name and reads
 * back what the app shows, logs and plays. SetUp only boots, so a test calls OpenMenu before it
 * uses menu(). The server address, date and device are set before the base fixture boots the
 * engine and undone after it has destroyed it. Waits for downloads are bounded by real time, not
 * by a number of frames.
 */
#include "support/menu_fixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "data/catalogue_settings.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "game/music_manager.h"
#include "menu/daily_puzzle.h"
#include "menu/gallery_scroll.h"
#include "menu/profile_scroll.h"
#include "platform/device/desktop_device.h"
#include "platform/net/image_loader.h"
#include "platform/net/network_reachability.h"
#include "platform/net/server_reachability.h"
#include "platform/services/analytics_client.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "puzzle/input_script.h"

namespace {

// One pack for every test program of the build: its pictures are made on their first request
// and kept in the build tree for the next run (the builder's writes are atomic, so programs
// running at once share it safely).
ServedPack& SharedPack() {
  // Built on first use and then shared by all tests of the process. The lambda runs before the
  // constructor, so the folder is there when the pack opens it; the error code keeps a failed
  // creation from throwing.
  static ServedPack pack([] {
    std::error_code ec;
    std::filesystem::create_directories(PUZZLE_TEST_PACK_DIR, ec);
    return std::string(PUZZLE_TEST_PACK_DIR);
  }());
  return pack;
}

}  // namespace

void MenuSceneTest::SetUp() {
  // Kept because AssetServer hands out a reference to a process-wide setting, which TearDown has
  // to restore.
  savedServer_ = CatalogueSettings::AssetServer();
  CatalogueSettings::AssetServer() = SharedPack().base();
  engine::LocalClock::OverrideToday(kToday);
  engine::Device::Install(new engine::DesktopDevice(true));
  GameSceneTest::SetUp();
}

void MenuSceneTest::TearDown() {
  GameSceneTest::TearDown();
  engine::NetworkReachability::ForceOffline(false);
  engine::LocalClock::OverrideToday(std::nullopt);
  engine::Device::Install(nullptr);
  CatalogueSettings::AssetServer() = savedServer_;
}

void MenuSceneTest::RestartApp(unsigned seed) {
  StartEngine(seed);
  OpenMenu();
}

void MenuSceneTest::OpenMenu() {
  // A busy test machine can keep the pack's server from answering the reachability probe in a
  // device's time, and the menu would take itself for offline.
  if (auto* server = engine::ServerReachability::Of(*engine_)) server->probe().timeoutMs = 8000;
  engine_->LoadSceneNow("MainMenu");
  RunFrames(1);
  // The same for one request to the server: the catalogue's shared loader waits as long.
  if (auto catalogue = ImageLinkManager::Instance())
    if (auto loader = catalogue->GetImageLoad())
      loader->options.totalTimeoutMs = static_cast<int>(kPackWaitSeconds * 1000);
  // Each list keeps its own time-out, so it is set on all three kinds. This happens after the
  // first frame, when the scene's objects exist.
  for (const auto& go : engine_->objects()) {
    if (go->IsDestroyed()) continue;
    if (auto g = go->GetComponent<GalleryScroll>()) g->thumbnailTimeoutSeconds = kPackWaitSeconds;
    if (auto d = go->GetComponent<DailyPuzzle>()) d->thumbnailTimeoutSeconds = kPackWaitSeconds;
    if (auto p = go->GetComponent<ProfileScroll>()) p->thumbnailTimeoutSeconds = kPackWaitSeconds;
  }
}

MainMenuUI& MenuSceneTest::menu() {
  auto m = MainMenuUI::Instance();
  if (!m) {
    ADD_FAILURE() << "no menu";
    static MainMenuUI none;
    return none;
  }
  return *m;
}

// Unlike TapUi, records the failure itself, so callers may ignore the result.
bool MenuSceneTest::Tap(const std::string& name) {
  engine::Vector2 at;
  if (!TapPoint(name, at)) {
    ADD_FAILURE() << "nothing named " << name << " to tap";
    return false;
  }
  Down(at);
  RunFrames(1);
  Up();
  RunFrames(1);
  return true;
}

// The confirmation is tapped only if the first tap found its button, and it must be on screen by
// the frame that lifts the finger.
bool MenuSceneTest::GoHome() { return Tap("HomeButton") && Tap("BackToHome"); }

// The condition is tested before the clock, so one that already holds runs no frame. A frame moves
// game time on by 1/60 s but may take far less real time; a bound counted in frames could run out
// before a download ends. The short sleep leaves time for the download's threads.
bool MenuSceneTest::RunUntil(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool MenuSceneTest::CardsReady() {
  auto m = MainMenuUI::Instance();
  return m && m->isLoadingDoneToday && m->isLoadingDoneEditor;
}

// One active node of that name is enough; a node under an inactive parent doesn't count as shown.
bool MenuSceneTest::Shown(const std::string& name) {
  for (const auto& go : engine_->objects())
    if (!go->IsDestroyed() && go->name == name && go->activeInHierarchy()) return true;
  return false;
}

// A missing node and a node without text both give "(no NAME)", which reads clearly in a failed
// comparison.
std::string MenuSceneTest::TextOf(const std::string& name) {
  auto go = engine::GameObject::Find(name);
  auto text = go ? go->GetComponent<engine::Text>() : engine::Ref<engine::Text>();
  return text ? text->text : "(no " + name + ")";
}

std::string MenuSceneTest::Scene() {
  return engine_->activeScene() ? engine_->activeScene()->name() : "";
}

std::vector<std::string> MenuSceneTest::Toasts() {
  std::vector<std::string> out;
  for (const auto& t : device().toasts().history()) out.push_back(t.text);
  return out;
}

std::vector<std::string> MenuSceneTest::Events() {
  // Written once the services' start-up has answered; held until then.
  RunUntil([] { return engine::AnalyticsClient::Default().collectionEnabled(); }, 5);
  std::vector<std::string> out;
  std::ifstream in(dataDir_ + "/" + engine::AnalyticsClient::kFileName);
  for (std::string line; std::getline(in, line);) {
    // Parses without exceptions; a line that isn't valid JSON comes back discarded and is skipped.
    auto record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_discarded()) continue;
    std::string event = record.value("event", "");
    // An open_scene record whose scene_name is X becomes "open_scene=X"; a record without
    // parameters stays a bare name.
    if (record.contains("params") && record["params"].is_object())
      for (const auto& [k, v] : record["params"].items())
        event += "=" + (v.is_string() ? v.get<std::string>() : v.dump());
    out.push_back(event);
  }
  return out;
}

int MenuSceneTest::PopUps() {
  auto music = MusicManager::Instance();
  // -1 tells a missing music manager from one that has played no such sound yet.
  return music ? music->effectsPlayed(SoundEffect::POP_UP) : -1;
}

engine::DesktopDevice& MenuSceneTest::device() { return *engine::CurrentDesktopDevice(); }

engine::Ref<engine::RawImage> MenuSceneTest::Thumbnail(int side) {
  auto go = engine::CreateUIObject("TestTile", nullptr);
  auto raw = go->AddComponent<engine::RawImage>();
  raw->texture = engine::Texture::Solid(side, side, 0x8080ffffu);
  return raw;
}

void MenuSceneTest::SaveBoard(const std::string& link, bool finished, int rows, bool rotating) {
  SaveSlot slot;
  slot.rowNumber = rows;
  slot.imageLink = link;
  slot.isRotating = rotating;
  slot.percentFinish = finished ? 100 : 0;
  // One entry per cell, 36 for 6 rows. Unfinished pieces lie in the tray 100 apart, at 0, 100 and
  // so on up to 3500; finished ones all have 0.
  for (int i = 0; i < rows * rows; ++i) {
    PuzzleData piece;
    piece.isInRightSpot = finished;
    piece.isInScroll = !finished;
    piece.currentPosX = finished ? 0.0f : i * 100.0f;
    slot.puzzleDataList.push_back(piece);
  }
  auto data = DataManager::Instance();
  ASSERT_TRUE(data);
  data->SaveGame(slot, -1);
  // Flushed before returning, so a test that restarts the app next finds the board on disk.
  data->FlushWrites();
}

std::string MenuSceneTest::ThumbnailLink(const std::string& category, int n) const {
  char file[64];
  // The number is padded to three digits: category "city" and 7 give city_007_1280x1280.jpg. Names
  // over 63 characters would be cut off.
  std::snprintf(file, sizeof file, "%s_%03d_1280x1280.jpg", category.c_str(), n);
  return SharedPack().base() + "GameAssets/Quarnival/quarnival-Thumbnail/" + category + "/" + file;
}
