#include "puzzle/state_dump.h"

#include "board/puzzle_generator.h"
#include "pieces/puzzle_controller.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/storage/file_system.h"
#include "platform/ui/rect_transform.h"

using nlohmann::json;

namespace {

json Vec(const engine::Vector3& v) { return json::array({v.x, v.y, v.z}); }
json Vec2(const engine::Vector2& v) { return json::array({v.x, v.y}); }

engine::Ref<PuzzleGenerator> FindBoard() {
  for (const auto& go : engine::Engine::Current().objects())
    if (!go->IsDestroyed())
      if (auto g = go->GetComponent<PuzzleGenerator>()) return g;
  return {};
}

std::string Place(const PuzzleController& pc) {
  if (pc.isInScroll) return "tray";
  if (pc.isInRightPos) return "home";
  if (pc.isMerged) return "group";
  return "board";
}

json Piece(const engine::Ref<engine::GameObject>& go, const engine::Camera* cam) {
  json p;
  auto pc = go->GetComponent<PuzzleController>();
  const engine::Transform* t = go->transform();
  engine::Vector3 world = t->position();
  engine::Vector3 screen = cam ? cam->WorldToScreenPoint(world) : engine::Vector3(0);
  p["idPositionX"] = pc ? pc->idPositionX : 0;
  p["idPositionY"] = pc ? pc->idPositionY : 0;
  p["place"] = pc ? Place(*pc) : "board";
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
  return p;
}

}  // namespace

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
  if (auto g = FindBoard()) {
    board["size"] = Vec2(g->size);
    board["isRotatingMode"] = g->isRotatingMode;
    board["totalCorner"] = g->totalCorner;
    board["totalCornerNotInPos"] = g->totalCornerNotInPos;
    board["outScrollPuzzle"] = g->outScrollPuzzle;
    board["isShowingCorner"] = g->isShowingCorner;
    float trayWidth = 0;
    json order = json::array();
    if (g->contentPuzzleScroll) {
      if (auto* rect = dynamic_cast<const engine::RectTransform*>(g->contentPuzzleScroll.get()))
        trayWidth = rect->rect().width;
      for (const engine::Transform* child : g->contentPuzzleScroll->children())
        if (auto pc = child->owner()->GetComponent<PuzzleController>())
          order.push_back(json::array({pc->idPositionX, pc->idPositionY}));
    }
    board["trayWidth"] = trayWidth;
    board["trayOrder"] = order;
    for (const auto& go : g->defaultPieces) pieces.push_back(Piece(go, cam));
  } else {
    board = {{"size", json::array({0, 0})}, {"isRotatingMode", false}, {"totalCorner", 0},
             {"totalCornerNotInPos", 0},     {"outScrollPuzzle", 0},    {"isShowingCorner", false},
             {"trayWidth", 0.0},             {"trayOrder", json::array()}};
  }
  d["board"] = board;
  d["pieces"] = pieces;
  return d;
}

bool WriteStateDump(const std::string& path, std::string* error) {
  return engine::FileSystem::WriteFileAtomic(path, BuildStateDump().dump(1) + "\n", error);
}
