/*
 * Collects the state of the running game into one JSON document and writes it to a file.
 * BuildStateDump reads the engine, camera, board, controllers and menu and puts each part under
 * its own key, with helpers for the parts that take more than a copy. Where a source is absent in
 * the present scene, its part mostly keeps neutral values, so readers find the same keys in each
 * scene; `menu` is an exception and exists only while there is a menu controller. Nothing is
 * cached between calls, so a dump shows the moment it was built.
 */
#include "puzzle/state_dump.h"

#include <cmath>
#include <cstdlib>

#include "board/game_config.h"
#include "board/pass_information.h"
#include "board/puzzle_generator.h"
#include "controls/camera_control.h"
#include "controls/player_controller.h"
#include "data/data_manager.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/music_manager.h"
#include "menu/daily_puzzle.h"
#include "menu/difficult_selection_ui.h"
#include "menu/gallery_scroll.h"
#include "menu/main_menu_ui.h"
#include "menu/new_game_script.h"
#include "menu/profile_scroll.h"
#include "pieces/puzzle_controller.h"
#include "platform/core/engine.h"
#include "platform/device/desktop_device.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/ad_network.h"
#include "platform/storage/file_system.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_query.h"
#include "services/ad_manager.h"
#include "services/fire_base_manager.h"

using nlohmann::json;

namespace {

json Vec(const engine::Vector3& v) { return json::array({v.x, v.y, v.z}); }

// An empty reference counts as inactive. This asks the node for activeSelf, whereas the new-game
// view and the menu panels are asked for activeInHierarchy.
bool Active(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }

// The toolbar's state as the player sees it; neutral outside the game scene.
json ToolbarState(const GameManager* gm) {
  // These are the values for "no game scene" and also the complete set of keys; the code below
  // only overwrites them. A backgroundIndex of -1 means that no listed background is the one
  // shown.
  json t = {{"extensionOpen", false}, {"lockOn", false},          {"backgroundIndex", -1},
            {"previewShown", false},  {"confirmHomeOpen", false}, {"panels", json::array()}};
  if (!gm) return t;
  t["extensionOpen"] = gm->isOpenExtension;
  t["lockOn"] = gm->cameraControl && gm->cameraControl->isLockMoveScreen;
  // The index is found by comparing the shown sprite with each entry. The loop doesn't stop at a
  // match, so a sprite listed twice gives the later index.
  if (gm->backgroundImage)
    for (size_t i = 0; i < gm->backgroundArray.size(); ++i)
      if (gm->backgroundArray[i] == gm->backgroundImage->sprite)
        t["backgroundIndex"] = static_cast<int>(i);
  t["previewShown"] = gm->isShowingPreview;
  t["confirmHomeOpen"] = Active(gm->confirmGoToMenuPanel);
  // Open panels are listed by node name in this fixed order, not in the order they were opened.
  // The home confirmation shows up here as well as in confirmHomeOpen.
  for (const auto* panel : {&gm->settingPanel, &gm->coinBankPanel, &gm->confirmGoToMenuPanel,
                            &gm->rateAppPanel, &gm->backgroundScroll})
    if (Active(*panel)) t["panels"].push_back((*panel)->name);
  return t;
}

// What the hint button shows: the price with its coin, or the watch-an-advert icon.
json HintButtonState(const GameManager* gm) {
  json h = {{"showsPrice", false}, {"price", 0}, {"showsWatchIcon", false}};
  if (!gm) return h;
  // Both the amount and the coin have to be active for the price to count as shown.
  h["showsPrice"] = Active(gm->textCoinAmount) && Active(gm->coinIcon);
  h["showsWatchIcon"] = Active(gm->watchIcon);
  // hintCost is the fallback; a number on the label replaces it, so that the dump gives what the
  // player reads.
  int price = gm->hintCost;
  if (gm->textCoinAmount)
    if (auto label = gm->textCoinAmount->GetComponentInChildren<engine::Text>(true)) {
      // strtol leaves `end` at the first character it did not use, so the label counts only if it
      // is a number to its very end: "50" is taken, "50 x" and an empty label leave hintCost in
      // place.
      char* end = nullptr;
      const long shown = std::strtol(label->text.c_str(), &end, 10);
      if (end && *end == '\0' && !label->text.empty()) price = static_cast<int>(shown);
    }
  h["price"] = price;
  return h;
}
// The new-game view after a win: shown, and the pictures it suggests (none until it wakes).
json NewGameState(const GameManager* gm) {
  json n = {{"shown", false}, {"suggestions", json::array()}};
  if (!gm || !gm->newGameScrollView) return n;
  // Set whether or not the view has its NewGameScript; without that component only the suggestions
  // stay empty.
  n["shown"] = gm->newGameScrollView->activeInHierarchy();
  if (auto view = gm->newGameScrollView->GetComponent<NewGameScript>())
    n["suggestions"] = view->contentLink;
  return n;
}
json Vec2(const engine::Vector2& v) { return json::array({v.x, v.y}); }

// The switch has no default, so compilers that check enum switches can point out a direction added
// later. A value outside the enum falls through to "NONE".
const char* MergeName(PuzzleController::MergeDirection d) {
  switch (d) {
    case PuzzleController::MergeDirection::LEFT:
      return "LEFT";
    case PuzzleController::MergeDirection::RIGHT:
      return "RIGHT";
    case PuzzleController::MergeDirection::TOP:
      return "TOP";
    case PuzzleController::MergeDirection::BOTTOM:
      return "BOTTOM";
    case PuzzleController::MergeDirection::NONE:
      break;
  }
  return "NONE";
}

// The order of the tests decides when several flags are set: the tray comes before everything, and
// a merged piece in its right position is "home", not "group".
std::string Place(const PuzzleController& pc) {
  if (pc.isInScroll) return "tray";
  if (pc.isInRightPos) return "home";
  if (pc.isMerged) return "group";
  return "board";
}

// Describes one piece. Each key is written even for a node without a PuzzleController, with zeros,
// false, "NONE" or the place "board", so readers need no test for missing keys. `cam` may be null;
// screen positions are then 0, 0.
json Piece(const engine::Ref<engine::GameObject>& go, const engine::Camera* cam) {
  json p;
  auto pc = go->GetComponent<PuzzleController>();
  const engine::Transform* t = go->transform();
  engine::Vector3 world = t->position();
  engine::Vector3 screen = cam ? cam->WorldToScreenPoint(world) : engine::Vector3(0);
  p["idPositionX"] = pc ? pc->idPositionX : 0;
  p["idPositionY"] = pc ? pc->idPositionY : 0;
  p["place"] = pc ? Place(*pc) : "board";
  // A node without a parent, or whose parent transform has no owner, gets an empty name.
  p["parent"] = t->parent() && t->parent()->owner() ? t->parent()->owner()->name : "";
  p["localPosition"] = Vec(t->localPosition());
  p["worldPosition"] = Vec(world);
  p["screenPosition"] = json::array({screen.x, screen.y});
  p["localEulerAngles"] = Vec(t->localEulerAngles());
  p["currentIndex"] = pc ? pc->currentIndex : 0;
  p["isInScroll"] = pc && pc->isInScroll;
  p["isInRightPos"] = pc && pc->isInRightPos;
  p["isMerged"] = pc && pc->isMerged;
  p["isCorner"] = pc && pc->isCorner;
  p["active"] = go.alive() && go->activeInHierarchy();
  p["rightPos"] = pc ? Vec(pc->rightPos) : Vec({0, 0, 0});
  p["targetPos"] = pc ? Vec(pc->targetPos) : Vec({0, 0, 0});
  p["isHeld"] = pc && pc->isHeld;
  p["timer"] = pc ? pc->timer : 0.0f;
  p["mergeDir"] = pc ? MergeName(pc->mergeDir) : "NONE";
  p["totalChild"] = pc ? pc->totalChild : 0;
  // Where the piece's home lies now, in the world and on the screen.
  engine::Vector3 home(0);
  // rightPos is taken as a point in the board node's own space, at z 0, and transformed from
  // there, so the reported home follows the board when it moves or scales. Without a controller or
  // a board node the home stays at the world origin.
  if (const engine::Transform* boardNode = GameScene::BoardNode(); pc && boardNode)
    home = boardNode->TransformPoint({pc->rightPos.x, pc->rightPos.y, 0});
  engine::Vector3 homeScreen = cam ? cam->WorldToScreenPoint(home) : engine::Vector3(0);
  p["homeWorldPosition"] = Vec(home);
  p["homeScreenPosition"] = json::array({homeScreen.x, homeScreen.y});
  p["lightUp"] = pc ? pc->lightUp() : 0.0f;
  return p;
}

// Reads the desktop device's toast history. When CurrentDesktopDevice gives null, the list is
// empty.
json Toasts() {
  json toasts = json::array();
  if (const engine::DesktopDevice* device = engine::CurrentDesktopDevice())
    for (const engine::ToastQueue::Shown& t : device->toasts().history())
      toasts.push_back({{"text", t.text}, {"long", t.isLong}, {"frame", t.frame}});
  return toasts;
}

json Ads(const engine::Engine& e) {
  // Null marks what may be absent altogether (banner rectangle, listener, advert on screen), while
  // counters start at zero. Without an AdNetwork module this is returned as it stands.
  json ads = {{"initialized", false},  {"bannerShown", false},
              {"bannerRect", nullptr}, {"interstitialsShown", json::object()},
              {"rewardedShown", 0},    {"rewardedEarned", 0},
              {"rewardedClosed", 0},   {"listener", nullptr},
              {"showing", nullptr}};
  const engine::AdNetwork* network = e.module<engine::AdNetwork>();
  if (!network) return ads;
  const engine::AdStats& stats = network->stats();
  ads["initialized"] = network->initialized();
  ads["bannerShown"] = network->bannerShown();
  // The network counts from the top, the input script from the bottom.
  if (std::optional<engine::AdRect> r = network->bannerRect())
    ads["bannerRect"] = json::array({r->x, e.screenHeight() - r->y - r->h, r->w, r->h});
  // Keyed by tag, so a tag without an entry in the network's statistics is missing here rather
  // than zero.
  for (const auto& [tag, count] : stats.interstitialsShown) ads["interstitialsShown"][tag] = count;
  ads["rewardedShown"] = stats.rewardedShown;
  ads["rewardedEarned"] = stats.rewardedEarned;
  ads["rewardedClosed"] = stats.rewardedClosed;
  if (auto manager = AdManager::Instance(); manager && manager->AdmobHandler())
    ads["listener"] = manager->AdmobHandler()->keyListener;
  // With no advert screen up, `showing` stays null instead of naming the None kind.
  if (network->screen().kind != engine::AdScreen::Kind::None)
    ads["showing"] = engine::AdScreenKindName(network->screen().kind);
  return ads;
}

// What a press can reach now, back to front. To a hundredth of a pixel: the float noise of the
// world's transforms goes, and -0 with it.
json Ui() {
  // For example 12.3456 becomes 1234.56, rounds to 1235 and comes out as 12.35, while -0.001
  // rounds to -0, which the added 0.0 turns into 0.
  auto px = [](float v) { return std::round(v * 100.0) / 100.0 + 0.0; };
  json ui = json::array();
  for (const engine::PressableNode& n : engine::PressableNodes()) {
    const engine::Rect& r = n.screenRect;
    ui.push_back({{"name", n.node->name},
                  {"rect", json::array({px(r.x), px(r.y), px(r.width), px(r.height)})},
                  {"interactable", n.interactable}});
  }
  return ui;
}

// The menu scene's controller: the open page and panels, the start flow's flags, the balance
// shown, the hand-off, the gallery on screen, the open category, the feature cards, the calendar
// and the profile list.
json Menu(const MainMenuUI& m) {
  json panels = json::array();
  // The names written are the ones in this table, not the nodes' own, so renaming a node leaves
  // the dump unchanged. The toolbar's panels, in contrast, go by node name.
  const std::pair<const char*, const engine::Ref<engine::GameObject>*> named[] = {
      {"difficultSelectionPanel", &m.difficultSelectionPanel},
      {"continueProgressPanel", &m.continueProgressPanel},
      {"coinBankPanel", &m.coinBankPanel},
      {"freecoinPanel", &m.freecoinPanel},
      {"settingPanel", &m.settingPanel},
      {"rateAppPanel", &m.rateAppPanel}};
  for (const auto& [name, panel] : named)
    if (*panel && (*panel)->activeInHierarchy()) panels.push_back(name);
  // Stays null while there is no PassInformation. Inside it, `gameplayImage` is reduced to its
  // size, or null when no picture has been handed over.
  json handoff = nullptr;
  if (auto pass = PassInformation::Instance()) {
    json picture = nullptr;
    if (pass->gameplayImage)
      picture = {{"width", pass->gameplayImage->width}, {"height", pass->gameplayImage->height}};
    handoff = {{"contentLink", pass->contentLink},
               {"rowNumber", pass->rowNumber},
               {"slotNumber", pass->slotNumber},
               {"isLoad", pass->isLoad},
               {"isIncompletedMode", pass->isIncompletedMode},
               {"isNewGame", pass->isNewGame},
               {"isRotatingGameMode", pass->isRotatingGameMode},
               {"gameplayImage", picture},
               {"difficultSelection", static_cast<bool>(pass->difficultSelection)}};
  }
  json cards = json::array();
  // These three arrays run in parallel and must keep the same order: index 0 is the today card and
  // index 1 the editor card. The first therefore takes contentLinkTwo and the second
  // contentLinkOne.
  const bool ready[] = {m.isLoadingDoneToday, m.isLoadingDoneEditor};
  const std::string* links[] = {&m.contentLinkTwo, &m.contentLinkOne};
  const std::string* handOff[] = {&m.todayHandOffLink, &m.editorHandOffLink};
  for (int i = 0; i < 2; ++i) {
    json picture = nullptr;
    // The list may hold fewer images than there are cards, so the length is tested before the
    // index is used. A card without an image or texture gets a null picture.
    if (i < static_cast<int>(m.mainScrollViewImage.size()) && m.mainScrollViewImage[i] &&
        m.mainScrollViewImage[i]->texture)
      picture = {{"width", m.mainScrollViewImage[i]->texture->width},
                 {"height", m.mainScrollViewImage[i]->texture->height}};
    cards.push_back({{"link", *links[i]},
                     {"handOffLink", *handOff[i]},
                     {"ready", ready[i]},
                     {"picture", picture}});
  }
  const std::string category = m.OpenCategory();
  // The gallery on screen: the open category's, else the home page's; none on the other pages.
  json gallery = nullptr;
  // Walks the engine's objects and takes the first active one with a GalleryScroll, then stops.
  for (const auto& go : engine::Engine::Current().objects()) {
    // A destroyed object can still be in the list, so it is ruled out before anything else is
    // asked of it.
    if (go->IsDestroyed() || !go->activeInHierarchy()) continue;
    if (auto g = go->GetComponent<GalleryScroll>()) {
      gallery = g->StateJson();
      break;
    }
  }
  return {{"page", m.currentButtonIndex},
          {"panels", panels},
          {"isLoadingTexture", m.isLoadingTexture},
          {"isLoadingNewTextureDone", m.isLoadingNewTextureDone},
          {"coinText", m.coinText ? m.coinText->text : std::string()},
          {"handoff", handoff},
          {"gallery", gallery},
          {"category", category.empty() ? json(nullptr) : json(category)},
          {"cards", cards},
          // Null until their page is first shown.
          {"daily", m.dailyPuzzleScript && m.dailyPuzzleScript->built()
                        ? m.dailyPuzzleScript->StateJson()
                        : json(nullptr)},
          {"profile", m.profileScroll && m.profileScroll->shown() ? m.profileScroll->StateJson()
                                                                  : json(nullptr)}};
}

}  // namespace

// Most parts are built in a local object that starts with neutral values, is overwritten where its
// source exists, and is then stored in `d`. When adding a field, give it a neutral value too, so
// that it appears in scenes without that source.
json BuildStateDump() {
  engine::Engine& e = engine::Engine::Current();
  json d;
  d["scene"] = e.activeScene() ? e.activeScene()->name() : "";
  d["frame"] = e.frameCount();
  d["screen"] = json::array({e.screenWidth(), e.screenHeight()});
  const engine::Camera* cam = engine::Camera::main();
  d["camera"] = {{"position", cam ? Vec(cam->transform()->position()) : Vec({0, 0, 0})},
                 {"orthographicSize", cam ? cam->orthographicSize : 0.0f}};
  json board = json::object();
  json pieces = json::array();
  // The two branches must write the same keys: a field added here needs its neutral value in the
  // else branch below.
  if (auto g = GameScene::Board()) {
    board["size"] = Vec2(g->size);
    board["isRotatingMode"] = g->isRotatingMode;
    board["totalCorner"] = g->totalCorner;
    board["totalCornerNotInPos"] = g->totalCornerNotInPos;
    board["outScrollPuzzle"] = g->outScrollPuzzle;
    board["isShowingCorner"] = g->isShowingCorner;
    float trayWidth = 0;
    json order = json::array();
    if (g->contentPuzzleScroll) {
      // Only a RectTransform has a width to report; for a plain transform trayWidth stays 0.
      if (auto* rect = dynamic_cast<const engine::RectTransform*>(g->contentPuzzleScroll.get()))
        trayWidth = rect->rect().width;
      // The tray's order is the order of its child nodes. Children without a PuzzleController are
      // left out, so a position in this list can differ from the child index.
      for (const engine::Transform* child : g->contentPuzzleScroll->children())
        if (auto pc = child->owner()->GetComponent<PuzzleController>())
          order.push_back(json::array({pc->idPositionX, pc->idPositionY}));
    }
    board["trayWidth"] = trayWidth;
    board["trayOrder"] = order;
    // Goes through the generator's own list rather than the scene tree, so a piece is listed
    // whether it hangs in the tray, on the board or in a group.
    for (const auto& go : g->defaultPieces) pieces.push_back(Piece(go, cam));
  } else {
    board = {{"size", json::array({0, 0})},
             {"isRotatingMode", false},
             {"totalCorner", 0},
             {"totalCornerNotInPos", 0},
             {"outScrollPuzzle", 0},
             {"isShowingCorner", false},
             {"trayWidth", 0.0},
             {"trayOrder", json::array()}};
  }
  d["board"] = board;
  d["pieces"] = pieces;

  // Groups: the group nodes under the board node, with their members' home cells.
  json groups = json::array();
  if (const engine::Transform* boardNode = GameScene::BoardNode()) {
    for (const engine::Transform* node : boardNode->children()) {
      // A direct child with a PuzzleController is a single piece; any other child is taken for a
      // group node, even when it has no members.
      if (node->owner()->GetComponent<PuzzleController>()) continue;
      json members = json::array();
      for (const engine::Transform* m : node->children())
        if (auto pc = m->owner()->GetComponent<PuzzleController>())
          members.push_back(json::array({pc->idPositionX, pc->idPositionY}));
      groups.push_back({{"name", node->owner()->name}, {"members", members}});
    }
  }
  d["groups"] = groups;
  json controller = {{"currClickPuzzle", nullptr},
                     {"isDraggingScroll", false},
                     {"isSwappingPuzzle", false},
                     {"isMouseOnScroll", false}};
  json score = {{"currentScore", 0}, {"totalScore", 0}};
  // Kept for the rest of the function. It is empty outside the game scene, so each use either
  // tests it or passes the pointer to a helper that accepts null.
  auto gm = GameManager::Instance();
  if (const PlayerController* tray = GameScene::Tray()) {
    const PlayerController& pl = *tray;
    if (pl.currClickPuzzle) controller["currClickPuzzle"] = pl.currClickPuzzle->name;
    controller["isDraggingScroll"] = pl.isDraggingScroll;
    controller["isSwappingPuzzle"] = pl.isSwappingPuzzle;
    controller["isMouseOnScroll"] = pl.isMouseOnScroll;
  }
  if (gm) score = {{"currentScore", gm->currentScore}, {"totalScore", gm->totalScore}};
  d["controller"] = controller;
  d["score"] = score;
  // The coins are read from the stored preferences, not from GameManager, so the balance is right
  // in the menu too.
  json game = {{"isVictoryRunning", false},
               {"isShowingPreview", false},
               {"isSettingOpen", false},
               {"isBackgroundScrollOn", false},
               {"coins", engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0)},
               {"coinTextWin", ""},
               {"notification", nullptr},
               {"victoryObjectScale", 0.0}};
  // Copies the position and size stored above, adds the two flags, and replaces the whole entry
  // near the end. The entry in `d` must therefore be set before this line, and later camera fields
  // belong in cameraState.
  json cameraState = d["camera"];
  cameraState["isLockMoveScreen"] = false;
  cameraState["isDragScreen"] = false;
  if (gm) {
    game["isVictoryRunning"] = gm->isVictoryRunning;
    game["isShowingPreview"] = gm->isShowingPreview;
    game["isSettingOpen"] = gm->isSettingOpen;
    game["isBackgroundScrollOn"] = gm->isBackgroundScrollOn;
    if (gm->coinTextWin) game["coinTextWin"] = gm->coinTextWin->text;
    // Needs both the text and its background image, since the entry reports the alpha of each;
    // otherwise `notification` stays null.
    if (gm->textNotification && gm->popUpNotification)
      game["notification"] = {{"text", gm->textNotification->text},
                              {"textAlpha", gm->textNotification->color.a},
                              {"imageAlpha", gm->popUpNotification->color.a},
                              {"active", gm->popUpNotification->gameObject()->activeInHierarchy()}};
    if (gm->victoryObject)
      game["victoryObjectScale"] = gm->victoryObject->transform()->localScale().x;
    if (gm->cameraControl) {
      cameraState["isLockMoveScreen"] = gm->cameraControl->isLockMoveScreen;
      cameraState["isDragScreen"] = gm->cameraControl->isDragScreen;
    }
  }
  game["toolbar"] = ToolbarState(gm.get());
  game["hintButton"] = HintButtonState(gm.get());
  game["newGame"] = NewGameState(gm.get());
  d["game"] = game;
  // A slotIndex of -1 and an empty link stand for "no board"; the counts stay 0 without a
  // DataManager.
  json data = {{"slots", 0},
               {"inCompletedLink", 0},
               {"completedLink", 0},
               {"slotIndex", -1},
               {"contentLink", ""}};
  if (auto dm = DataManager::Instance()) {
    data["slots"] = static_cast<int>(dm->saveFile.saveSlotList.size());
    data["inCompletedLink"] = static_cast<int>(dm->inCompletedLink.size());
    data["completedLink"] = static_cast<int>(dm->completedLink.size());
  }
  // The board's slot and link come from the generator and not from DataManager, so they are filled
  // even if the latter is absent.
  if (auto g = GameScene::Board()) {
    data["slotIndex"] = g->slotIndex;
    data["contentLink"] = g->contentLink;
  }
  d["data"] = data;
  // Overwrites the entry made at the start with the copy that also holds the lock and drag flags.
  d["camera"] = cameraState;
  d["audio"] = AudioStateJson();
  d["remoteConfig"] = RemoteConfigStateJson();
  d["toasts"] = Toasts();
  d["ads"] = Ads(e);
  d["ui"] = Ui();
  // The key is left out altogether without a menu controller, so readers must test for it.
  if (auto menu = MainMenuUI::Instance()) d["menu"] = Menu(*menu);
  return d;
}

// dump(1) puts each value on its own line, indented by one space a level, and nlohmann's json
// sorts object keys by default, so two dumps can be compared line by line. The order in which
// fields are assigned above has no effect on the file.
bool WriteStateDump(const std::string& path, std::string* error) {
  return engine::FileSystem::WriteFileAtomic(path, BuildStateDump().dump(1) + "\n", error);
}
