#include <cstdlib>

#include "board/game_config.h"
#include "board/game_layers.h"
#include "board/pass_information.h"
#include "board/puzzle_generator.h"
#include "board/puzzle_main.h"
#include "controls/camera_control.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "helpers/event_trigger.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "scenes/board_art.h"
#include "scenes/gameplay_toolbar.h"
#include "scenes/new_game_view.h"
#include "scenes/palette.h"
#include "scenes/piece_templates.h"
#include "scenes/rect_collider_fit.h"
#include "scenes/scene_geometry.h"
#include "scenes/scene_setup.h"
#include "scenes/stand_on_banner.h"
#include "scenes/ui_kit.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
namespace geo = scene_geometry;
using ui_kit::At;

namespace {

engine::MaterialPtr Unlit(engine::TexturePtr tex, Vector4 color = {1, 1, 1, 1}) {
  auto m = std::make_shared<engine::Material>();
  m->shader = "Unlit";
  m->mainTexture = std::move(tex);
  m->color = color;
  return m;
}

Ref<GameObject> Quad(const std::string& name, engine::Transform* parent, engine::MaterialPtr m,
                     const std::string& sortingLayer, int order) {
  auto q = engine::CreatePrimitive(engine::PrimitiveType::Quad, name);
  q->transform()->SetParent(parent, false);
  auto r = q->GetComponent<engine::MeshRenderer>();
  r->materials = {std::move(m)};
  r->SetSortingLayerName(sortingLayer);
  r->sortingOrder = order;
  return q;
}

// The coin balance, the home button and the victory's displays.
void BuildGameDisplays(engine::Transform* canvas, engine::Transform* dock, GameManager& gm) {
  auto gmRef = engine::RefTo(&gm);
  // In the dock's toolbar row, beside the border filter: anywhere above the dock a loose piece
  // can lie under it, and a tap meant to turn that piece would leave the game. A child of the
  // dock like the other toolbar buttons, so a finger pulling a piece up out of the tray across it
  // does not leave the tray early.
  // It asks first (the confirmation panel); leaving is the panel's "BackToHome".
  ui_kit::IconButton("HomeButton", dock, {0, 0}, {310, geo::kToolbarY}, ui_kit::LoadIcon("home"),
                     [gmRef] {
                       if (gmRef) gmRef->InGameButton(5);
                     });

  auto coins =
      ui_kit::Panel("CoinBalance", canvas, {{1, 1}, {1, 1}, {1, 0.5f}, {-40, -110}, {340, 110}},
                    palette::kSurfaceBadge);
  auto coinIcon = ui_kit::Node("CoinIcon", coins->transform(), At({0, 0.5f}, {60, 0}, {84, 84}));
  auto coinImage = coinIcon->AddComponent<engine::Image>();
  coinImage->sprite = ui_kit::LoadIcon("coin");
  coinImage->raycastTarget = false;
  gm.coinText = ui_kit::Label("CoinText", coins->transform(), At({0.5f, 0.5f}, {0, 0}, {170, 90}),
                              "0", 54, true);
  gm.coinText->raycastTarget = false;
  gm.coinDestination = engine::RefTo(coinIcon->transform());
  // The whole balance opens the coin bank; the plus at its end says so.
  auto bank = ui_kit::Node("CoinBankButton", coins->transform(),
                           {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  bank->AddComponent<engine::Image>()->color = palette::kFadedOut;
  auto plus = ui_kit::Node("CoinBankPlus", bank->transform(), At({1, 0.5f}, {-50, 0}, {68, 68}))
                  ->AddComponent<engine::Image>();
  plus->sprite = ui_kit::LoadIcon("plus");
  plus->raycastTarget = false;
  auto bankButton = bank->AddComponent<engine::Button>();
  bankButton->targetGraphic = plus;
  bankButton->onClick.push_back([gmRef] {
    if (gmRef) gmRef->OpenCoinBankButton();
  });

  // The victory: a decoration that shrinks away, the puzzle-complete display, the coins won.
  auto victory = ui_kit::Node("VictoryObject", canvas, At({0.5f, 0.5f}, {0, 380}, {420, 420}));
  victory->AddComponent<engine::Image>()->sprite = ui_kit::LoadIcon("victory");
  victory->SetActive(false);
  gm.victoryObject = victory;
  auto complete = ui_kit::Panel("PuzzleComplete", canvas, At({0.5f, 0.5f}, {0, 90}, {900, 150}));
  ui_kit::Label("PuzzleCompleteText", complete->transform(), At({0.5f, 0.5f}, {0, 0}, {860, 130}),
                "Puzzle complete!", 84, true);
  complete->SetActive(false);
  gm.puzzleComplete = complete;
  auto coinWin = ui_kit::Node("CoinWinImage", canvas, At({0.5f, 0.5f}, {-90, -60}, {120, 120}));
  auto coinWinImage = coinWin->AddComponent<engine::Image>();
  coinWinImage->sprite = ui_kit::LoadIcon("coin");
  coinWinImage->color = palette::kFadedOut;
  coinWin->SetActive(false);
  gm.coinWinImage = coinWinImage;
  gm.coinTextWin =
      ui_kit::Label("CoinTextWin", canvas, At({0.5f, 0.5f}, {60, -60}, {200, 120}), "+0", 80, true);
  gm.coinTextWin->richText = true;
  gm.coinTextWin->color = palette::kFadedOut;
  gm.coinTextWin->gameObject()->SetActive(false);
}

struct Tray {
  engine::Transform* strip = nullptr;
  Ref<engine::ScrollRect> scroll;
  Ref<engine::Transform> content;
  Ref<engine::Transform> firstSlot;
};

Tray BuildTray(engine::Transform* canvas) {
  Tray tray;
  // Its top stays at the same share of the screen on a canvas taller than the reference, where
  // the tray's rules of viewport height expect it.
  auto strip =
      ui_kit::Node("PuzzleScroll", canvas,
                   {{0, 0}, {1, geo::kDockHeight / geo::kCanvasHeight}, {0.5f, 0}, {0, 0}, {0, 0}});
  // Stands on a banner at the screen's foot, with the toolbar bands above it.
  auto stand = strip->AddComponent<StandOnBanner>();
  stand->top = geo::kDockHeight / geo::kCanvasHeight;
  auto image = strip->AddComponent<engine::Image>();
  auto stripTex = board_art::RoundedTopStrip(256, 128, 40);
  auto sprite = engine::Sprite::FromTexture(stripTex);
  sprite->borderL = sprite->borderR = 48;
  sprite->borderT = 48;
  sprite->borderB = 8;
  image->sprite = sprite;
  image->type = engine::Image::Type::Sliced;
  image->color = palette::kDock;
  strip->layer = GameLayers::PuzzleScroll.index;
  strip->AddComponent<engine::BoxCollider2D>();
  strip->AddComponent<RectColliderFit>();

  auto viewport =
      ui_kit::Node("Viewport", strip->transform(),
                   {{0, 0}, {1, 0}, {0.5f, 0}, {0, geo::kTrayBottom}, {-24, geo::kTrayHeight}});
  viewport->AddComponent<engine::RectMask2D>();
  auto content =
      ui_kit::Node("Content", viewport->transform(), {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}});

  // The tray's pointer events belong to the tray controller. The trigger comes before the scroll
  // view so that a wheel turn can switch the scroll view on before the scroll view hears it.
  strip->AddComponent<EventTrigger>();
  auto scroll = strip->AddComponent<engine::ScrollRect>();
  scroll->content = engine::RefTo(static_cast<engine::RectTransform*>(content->transform()));
  scroll->viewport = engine::RefTo(static_cast<engine::RectTransform*>(viewport->transform()));
  scroll->horizontal = true;
  scroll->vertical = false;
  scroll->scrollSensitivity = geo::kTraySlot / 2;  // half a slot per wheel step

  // The first slot's marker lies beside the content (the content's children are the pieces only)
  // and is read for its local position in the content's frame.
  auto first = GameObject::Create("FirstScrollInit");
  first->transform()->SetParent(strip->transform(), false);
  first->transform()->SetLocalPosition(geo::FirstSlotPosition());

  tray.strip = strip->transform();
  tray.scroll = scroll;
  tray.content = engine::RefTo(content->transform());
  tray.firstSlot = engine::RefTo(first->transform());
  return tray;
}

}  // namespace

void BuildGameplay() {
  // Camera with the felt behind everything; it follows the camera so it never runs out.
  auto camGo = GameObject::Create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->transform()->SetPosition(geo::kCameraStart);
  auto cam = camGo->AddComponent<engine::Camera>();
  cam->orthographicSize = 5.0f;
  // The reference 9:20 frame's width holds the whole board: a narrower screen shows more height.
  cam->fitWidthBelowAspect = 9.0f / 20.0f;
  cam->backgroundColor = palette::kBackdrop;
  // The board's background follows the camera so it never runs out; 14 x 28 world units cover
  // the widest zoom on any screen.
  auto backgroundGo = GameObject::Create("Background");
  backgroundGo->transform()->SetParent(camGo->transform(), false);
  backgroundGo->transform()->SetLocalPosition({0, 0, 20});
  auto background = backgroundGo->AddComponent<engine::SpriteRenderer>();
  background->SetSortingLayerName("Background");
  std::vector<engine::SpritePtr> backgrounds;
  // The one shown is woven now; the picker's others may come a few frames later.
  int shown = engine::PlayerPrefs::GetInt(GameConfig::PREF_BACKGROUND, 0);
  if (shown < 0 || shown >= board_art::kBackgroundCount) shown = 0;
  for (int i = 0; i < board_art::kBackgroundCount; ++i) {
    auto tex = board_art::Background(i, i == shown);
    backgrounds.push_back(engine::Sprite::FromTexture(tex, tex->width / 14.0f));
  }
  background->sprite = backgrounds[0];

  auto managerGo = GameObject::Create("GameManager");
  auto gm = managerGo->AddComponent<GameManager>();
  auto player = managerGo->AddComponent<PlayerController>();
  auto cameraControl = managerGo->AddComponent<CameraControl>();
  cameraControl->camera_GameObject = camGo;

  auto board = GameObject::Create("BoardPuzzle");
  board->transform()->SetLocalScale({geo::kBoardScale, geo::kBoardScale, 1});

  // The board map: grid lines and a faint plate, centred on the cells when the board is built.
  auto lineBoard = GameObject::Create("LineBoard");
  lineBoard->transform()->SetLocalScale(
      {geo::kBoardExtent * geo::kBoardScale, geo::kBoardExtent * geo::kBoardScale, 1});
  lineBoard->transform()->SetPosition(geo::kBoardCentre);
  auto plate =
      Quad("BoardPlate", lineBoard->transform(), Unlit(board_art::BoardPlate()), "BoardMap", -1);
  plate->transform()->SetLocalScale({1.02f, 1.02f, 1});
  plate->transform()->SetLocalPosition({0, 0, 0.5f});
  // The whole picture, faded in over the board by the preview and the victory; its sprite is
  // 12.8 units wide (1280 pixels at 100 a unit), scaled to the board map's unit square.
  auto previewGo = GameObject::Create("PreviewImage");
  previewGo->transform()->SetParent(lineBoard->transform(), false);
  previewGo->transform()->SetLocalScale({1 / 12.8f, 1 / 12.8f, 1});
  previewGo->transform()->SetLocalPosition({0, 0, -0.5f});
  auto preview = previewGo->AddComponent<engine::SpriteRenderer>();
  preview->SetSortingLayerName("Preview");
  preview->color = palette::kFadedOut;

  auto mainGo = GameObject::Create("PuzzleMain");
  auto puzzleMain = mainGo->AddComponent<PuzzleMain>();
  auto jigsaw = GameObject::Create("Jigsaw");
  jigsaw->transform()->SetParent(mainGo->transform(), false);
  jigsaw->SetActive(false);  // templates are copied, never drawn
  auto face = std::make_shared<engine::Material>();
  face->shader = engine::PieceShader::kName;
  face->name = "scattered-pieces";
  auto rim = Unlit(nullptr, palette::kPieceRim);
  rim->name = "piece-rim";
  BuildPieceTemplates(jigsaw->transform(), face, rim);
  puzzleMain->jigsaw = engine::RefTo(jigsaw->transform());
  puzzleMain->scatteredPieces = face;
  puzzleMain->linesHorizontal = Unlit(board_art::GridLines(true));
  puzzleMain->linesVertical = Unlit(board_art::GridLines(false));

  auto canvasGo = engine::CreateUIObject("Canvas", nullptr);
  auto canvas = canvasGo->AddComponent<engine::Canvas>();
  canvas->SetSortingLayerName("UI");
  auto scaler = canvasGo->AddComponent<engine::CanvasScaler>();
  scaler->referenceResolution = Vector2(1080, geo::kCanvasHeight);
  // Height-matched on screens wider than 9:20, width-matched on narrower ones, like the camera:
  // a canvas unit keeps its world size, so the tray's pieces keep theirs.
  scaler->screenMatchMode = engine::CanvasScaler::ScreenMatchMode::Expand;
  Tray tray = BuildTray(canvasGo->transform());

  auto genGo = GameObject::Create("PuzzleGenerator");
  genGo->transform()->SetPosition(geo::GeneratorPosition());
  genGo->transform()->SetLocalEulerAngles({0, 180, 0});
  genGo->transform()->SetLocalScale({geo::kBoardScale, geo::kBoardScale, 1});
  auto generator = genGo->AddComponent<PuzzleGenerator>();
  generator->image = LoadDefaultPicture();
  generator->main = puzzleMain;
  generator->lineBoard = engine::RefTo(lineBoard->transform());
  generator->firstScrollInit = tray.firstSlot;
  generator->contentPuzzleScroll = tray.content;

  // Toolbar buttons above the tray: the border-pieces filter and move-in, each with two looks.
  auto corner =
      ui_kit::IconButton("ShowCornerPuzzleButton", tray.strip, {0, 0}, {130, geo::kToolbarY});
  auto moveIn = ui_kit::IconButton("MoveInPuzzle", tray.strip, {1, 0}, {-130, geo::kToolbarY});
  generator->borderPiecesButtonImage = corner->GetComponent<engine::Image>();
  generator->borderPiecesOn = ui_kit::LoadIcon("border_pieces_on");
  generator->borderPiecesOff = ui_kit::LoadIcon("border_pieces_off");
  generator->moveInButtonImage = moveIn->GetComponent<engine::Image>();
  generator->moveInPuzzleOn = ui_kit::LoadIcon("move_in_on");
  generator->moveInPuzzleOff = ui_kit::LoadIcon("move_in_off");
  generator->borderPiecesButtonImage->sprite = generator->borderPiecesOff;
  generator->moveInButtonImage->sprite = generator->moveInPuzzleOff;
  auto g = generator;
  corner->GetComponent<engine::Button>()->onClick.push_back([g] {
    if (g) g->ShowCornerPuzzleButton();
  });
  moveIn->GetComponent<engine::Button>()->onClick.push_back([gm] {
    if (gm) gm->MoveInButton();
  });
  if (auto trigger = tray.scroll->GetComponent<EventTrigger>()) {
    auto p = player;
    EventTrigger* t = trigger.get();
    trigger->onEnter = [p, t] {
      if (p) p->OnScrollPuzzleEnter(t->pointerId);
    };
    trigger->onExit = [p, t] {
      if (p) p->OnScrollPuzzleExit(t->pointerId);
    };
    trigger->onDown = [p, t] {
      if (p) p->OnScrollPuzzleMouseDown(t->pointerId);
    };
    trigger->onUp = [p, t] {
      if (p) p->OnScrollMouseUp(t->pointerId);
    };
    trigger->onScroll = [p] {
      if (p) p->OnScrollPuzzleWheel();
    };
  }

  gm->previewImage = preview;
  gm->backgroundImage = background;
  gm->backgroundArray = backgrounds;
  gm->puzzleScroll = engine::RefTo(tray.strip)->gameObject();
  BuildGameDisplays(canvasGo->transform(), tray.strip, *gm);
  BuildToolbar(canvasGo->transform(), tray.strip, *gm);
  BuildGamePanels(canvasGo->transform(), *gm);
  BuildNewGameView(canvasGo->transform(), tray.strip, *gm);

  gm->puzzleManager = generator;
  gm->playerController = player;
  gm->cameraControl = cameraControl;
  player->boardPuzzle = engine::RefTo(board->transform());
  player->puzzleScroll = tray.scroll;
  player->puzzleScrollContent = tray.content;
}

engine::TexturePtr LoadDefaultPicture() {
  const std::string path = engine::Application::assetsPath + "/pictures/default.png";
  std::string error;
  auto tex = engine::Texture::LoadFromFile(path, &error);
  if (!tex) {
    engine::Debug::LogError("[board.default-picture] cannot use the default picture " + path +
                            ": " + error);
    return nullptr;
  }
  tex->name = "default";
  return tex;
}

void HandOffDefaultBoard(int rows, bool rotate) {
  auto go = GameObject::Create("PassInformation");
  auto pass = go->AddComponent<PassInformation>();
  pass->rowNumber = rows;
  pass->isRotatingGameMode = rotate;
  pass->gameplayImage = LoadDefaultPicture();
  pass->slotNumber = -1;
}
