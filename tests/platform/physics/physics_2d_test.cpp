/*
 * Checks the physics queries (box, point and ray), the moment at which they notice changes, and
 * the mouse presses built on them. Most tests follow one path: create boxes on named layers, run a
 * 0.02 s frame so that a fixed step takes up their placement, then query with a layer mask.
 * Enabling, disabling and activating count at once, while moves, sizes and layers wait for the
 * next fixed step or an explicit sync. The press tests add a camera and send pointer events
 * through the engine's input, with probes writing down what each object heard.
 */
#include "platform/physics/physics_2d.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_world_2d.h"
#include "platform/render/camera.h"
#include "support/log_capture.h"

namespace engine {
namespace {

// Layers of the tests' own, named as a game would name its layers.
constexpr int kPieceLayer = 8, kTrayLayer = 9;
// Objects carry the layer number and queries take the bit: layer 8 gives the mask 256, layer 9
// gives 512.
constexpr int kPieces = 1 << kPieceLayer;
constexpr int kTray = 1 << kTrayLayer;

// Gives each test an engine with physics installed and the two layers named. The engine is a
// member, so every test starts with an empty scene and a fixed-step clock at zero.
class Physics2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names outlast a single test, and registering the same pair again succeeds, so this can
    // run before every test in one process.
    ASSERT_TRUE(LayerMask::Register(kPieceLayer, "Pieces"));
    ASSERT_TRUE(LayerMask::Register(kTrayLayer, "Tray"));
    Physics2D::Install(engine);
  }

  // Exactly one fixed step of 0.02 s.
  void Step() { engine.Frame(0.02, 0.02); }

  // The layer has to be registered beforehand, as its number is looked up by name. The z of the
  // position plays no part in whether shapes overlap, but it decides which of several boxes a
  // point test returns. Callers run Step() before their first query.
  Ref<BoxCollider2D> Box(const std::string& name, Vector3 pos, Vector2 size = {1, 1},
                         const char* layer = "Pieces") {
    auto go = GameObject::Create(name);
    go->layer = LayerMask::NameToLayer(layer);
    go->transform()->SetPosition(pos);
    auto box = go->AddComponent<BoxCollider2D>();
    box->size = size;
    return box;
  }

  // Keeps the order of the results, so comparing the names checks the order as well as the set.
  static std::vector<std::string> Names(const std::vector<Ref<Collider2D>>& found) {
    std::vector<std::string> out;
    for (const auto& c : found) out.push_back(c->name());
    return out;
  }

  Engine engine;
};

TEST_F(Physics2DTest, BoxQueryFindsOnlyTheMaskedLayers) {
  Box("piece-a", {0, 0, 0});
  Box("tray", {0, 0, 0}, {6, 2}, "Tray");
  // Spans 0.7 to 1.7 in x while the 3 x 3 query ends at 1.5: a box that is partly covered is found
  // too.
  Box("piece-b", {1.2f, 0.3f, 0});
  Box("far-piece", {8, 0, 0});
  Step();
  using V = std::vector<std::string>;
  EXPECT_EQ(Names(Physics2D::OverlapBoxAll({0, 0}, {3, 3}, 0, kPieces)), V({"piece-a", "piece-b"}));
  EXPECT_EQ(Names(Physics2D::OverlapBoxAll({0, 0}, {3, 3}, 0, kTray)), V({"tray"}));
  EXPECT_EQ(Names(Physics2D::OverlapBoxAll({0, 0}, {3, 3}, 0, kPieces | kTray)),
            V({"piece-a", "tray", "piece-b"}));
  EXPECT_TRUE(Physics2D::OverlapBoxAll({0, 0}, {3, 3}, 0, LayerMask::GetMask("UI")).empty());
  // The query box turns: a thin one on the diagonal reaches piece-b's corner only when turned.
  EXPECT_EQ(Names(Physics2D::OverlapBoxAll({2.2f, 1.3f}, {1.6f, 0.1f}, 45, kPieces)),
            V({"piece-b"}));
  EXPECT_TRUE(Physics2D::OverlapBoxAll({2.2f, 1.3f}, {1.6f, 0.1f}, 0, kPieces).empty());
}

TEST_F(Physics2DTest, EdgesThatTouchOverlapButNoSkinAroundBoxes) {
  Box("piece", {0, 0, 0});  // spans -0.5 .. 0.5
  Step();
  // A query box of width 1 at x = 1 begins at 0.5, exactly where the piece ends. Shared edges
  // count as overlap, but a gap of 0.002 must not be bridged by a margin.
  EXPECT_EQ(Physics2D::OverlapBoxAll({1, 0}, {1, 1}, 0, kPieces).size(), 1u);      // touching
  EXPECT_TRUE(Physics2D::OverlapBoxAll({1.002f, 0}, {1, 1}, 0, kPieces).empty());  // 2 mm off
  EXPECT_TRUE(Physics2D::OverlapPoint({0.5f, 0.5f}, kPieces));                     // corner
  EXPECT_FALSE(Physics2D::OverlapPoint({0.502f, 0}, kPieces));
}

TEST_F(Physics2DTest, DisabledCollidersAndInactiveObjectsTakePartInNothing) {
  auto parent = GameObject::Create("parent");
  auto box = Box("piece", {0, 0, 0});
  auto child = Box("child", {3, 0, 0});
  child->transform()->SetParent(parent->transform());
  auto loose = Box("loose", {6, 0, 0});
  Step();

  // Every kind of query must agree on whether the collider is there.
  auto found = [&](const Ref<BoxCollider2D>& c) {
    Vector2 at(c->transform()->position());
    Ref<Collider2D> want(c);
    auto all = Physics2D::OverlapBoxAll(at, {0.5f, 0.5f}, 0, kPieces);
    bool inBox = all.size() == 1 && all[0] == want;
    EXPECT_EQ(inBox, Physics2D::OverlapPoint(at, kPieces) == want);
    // The ray starts 1 left of the centre, outside the box whose edge is at 0.5, so it has to
    // enter it; the zero direction below tests the point itself.
    EXPECT_EQ(inBox, Physics2D::Raycast(at - Vector2(1, 0), {1, 0}, 2, kPieces).collider == want);
    EXPECT_EQ(inBox, Physics2D::Raycast(at, {0, 0}, 0, kPieces).collider == want);
    EXPECT_EQ(inBox, c->OverlapPoint(at));
    EXPECT_EQ(inBox, c->bounds().size().x > 0);
    return inBox;
  };
  EXPECT_TRUE(found(box));
  EXPECT_TRUE(found(child));
  EXPECT_TRUE(found(loose));

  // These take effect at once, without waiting for a fixed step, and last across steps.
  box->SetEnabled(false);
  parent->SetActive(false);
  EXPECT_FALSE(found(box));
  EXPECT_FALSE(found(child));
  Step();
  EXPECT_FALSE(found(box));
  EXPECT_FALSE(found(child));
  box->SetEnabled(true);
  parent->SetActive(true);
  EXPECT_TRUE(found(box));
  EXPECT_TRUE(found(child));

  // Taken under an inactive parent, an object hears no OnDisable; it drops out all the same.
  parent->SetActive(false);
  loose->transform()->SetParent(parent->transform());
  EXPECT_FALSE(found(loose));
  Step();
  EXPECT_FALSE(found(loose));

  // Destroyed: gone at the end of the frame.
  Destroy(box->gameObject());
  engine.Frame(0.001, 0.001);
  // The query spans -10 to 10 and so covers the places of all three pieces: one is destroyed, the
  // other two sit under the inactive parent.
  EXPECT_TRUE(Physics2D::OverlapBoxAll({0, 0}, {20, 20}, 0, Physics2D::kAllLayers).empty());
}

// Every change to the shape's placement shows from the next fixed step, not before.
TEST(Physics2DTiming, QueriesSeeChangesAsOfTheLastFixedStep) {
  struct Case {
    const char* what;
    std::function<void(const Ref<BoxCollider2D>&)> change;
    // The box starts 4 x 0.2 around the origin, so it reaches 2 in x and 0.1 in y. After the
    // quarter turn it reaches 2 in y, which brings (0, 1.5) inside.
    Vector2 newPoint;  // inside after the change, outside before
    int mask;
  } cases[] = {
      {"move",
       [](auto& b) {
         b->transform()->SetPosition({5, 0, 0});
       },
       {5, 0},
       kPieces},
      {"parent move",
       [](auto& b) {
         auto parent = GameObject::Create("parent");
         b->transform()->SetParent(parent->transform());
         parent->transform()->SetPosition({0, 4, 0});
       },
       {0, 4},
       kPieces},
      {"scale",
       [](auto& b) {
         b->transform()->SetLocalScale({6, 1, 1});
       },
       {2.5f, 0},
       kPieces},
      {"turn",
       [](auto& b) {
         b->transform()->SetLocalEulerAngles({0, 0, 90});
       },
       {0, 1.5f},
       kPieces},
      {"size",
       [](auto& b) {
         b->size = {1, 7};
       },
       {0, 3},
       kPieces},
      {"offset",
       [](auto& b) {
         b->offset = {-3, 0};
       },
       {-3, 0},
       kPieces},
      {"layer", [](auto& b) { b->gameObject()->layer = 9; }, {0, 0}, kTray},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;  // a fresh one: its fixed-step clock starts at zero
    Physics2D::Install(engine);
    auto go = GameObject::Create("piece");
    go->layer = 8;
    auto box = go->AddComponent<BoxCollider2D>();
    box->size = {4, 0.2f};
    engine.Frame(0.02, 0.02);
    ASSERT_EQ(engine.fixedStepCount(), 1u);
    // Makes sure that the later hit comes from the change and was not there from the start.
    ASSERT_FALSE(Physics2D::OverlapPoint(c.newPoint, c.mask));
    c.change(box);
    EXPECT_FALSE(Physics2D::OverlapPoint(c.newPoint, c.mask));
    // A frame of 1/60 s is shorter than the fixed step of 0.02 s, so no step runs and the old
    // placement still answers. The second such frame brings the sum to 0.033 s and the step count
    // to 2.
    engine.Frame(1.0 / 60, 1.0 / 60);
    ASSERT_EQ(engine.fixedStepCount(), 1u);
    EXPECT_FALSE(Physics2D::OverlapPoint(c.newPoint, c.mask));
    engine.Frame(1.0 / 60, 1.0 / 60);
    ASSERT_EQ(engine.fixedStepCount(), 2u);
    EXPECT_EQ(Physics2D::OverlapPoint(c.newPoint, c.mask), Ref<Collider2D>(box));
  }
}

TEST_F(Physics2DTest, SyncTransformsCatchesUpAtOnceAndTimeScaleZeroHoldsColliders) {
  auto box = Box("piece", {0, 0, 0});
  Step();
  box->transform()->SetPosition({3, 0, 0});
  // No frame runs between the move and the queries, so the sync alone has to bring the collider to
  // its new place and clear the old one.
  Physics2D::SyncTransforms();
  EXPECT_TRUE(Physics2D::OverlapPoint({3, 0}, kPieces));
  EXPECT_FALSE(Physics2D::OverlapPoint({0, 0}, kPieces));

  engine.timeScale = 0;
  box->transform()->SetPosition({-3, 0, 0});
  // Five frames would hold five fixed steps at normal speed. At time scale 0 none takes up the
  // move, so the collider stays at x = 3 until time runs again.
  for (int i = 0; i < 5; ++i) engine.Frame(0.02, 0.02);
  EXPECT_TRUE(Physics2D::OverlapPoint({3, 0}, kPieces));
  engine.timeScale = 1;
  Step();
  EXPECT_TRUE(Physics2D::OverlapPoint({-3, 0}, kPieces));
}

TEST_F(Physics2DTest, RaycastHitsTheNearestAndAZeroDirectionIsAPointTest) {
  auto near = Box("near", {5, 0, 0});
  auto far = Box("far", {8, 0, 0}, {1, 3});
  Box("tray", {3, 0, 0}, {0.5f, 0.5f}, "Tray");
  Step();

  // The direction is brought to unit length first: near begins at x = 4.5 and the distance is 4.5,
  // not the 2.25 that counting in lengths of (2, 0) would give.
  RaycastHit2D hit = Physics2D::Raycast({0, 0}, {2, 0}, 100, kPieces);  // direction not unit
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, Ref<Collider2D>(near));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
  EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, 100, kPieces | kTray).collider->name(), "tray");
  EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 4.4f, kPieces));  // stops short
  EXPECT_FALSE(Physics2D::Raycast({0, 0}, {-1, 0}, 100, kPieces));  // wrong way
  // Passing above near, the ray meets the taller far box.
  hit = Physics2D::Raycast({0, 1}, {1, 0}, 100, kPieces);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, Ref<Collider2D>(far));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);

  struct Case {
    Vector2 origin;
    const char* want;  // "" for no hit
  } points[] = {
      {{5, 0}, "near"}, {{5.5f, 0.5f}, "near"}, {{8, 1.4f}, "far"}, {{6.5f, 0}, ""}, {{3, 0}, ""}};
  // The corner (5.5, 0.5) still counts as inside near. (6.5, 0) lies in the gap between the boxes,
  // and (3, 0) lies in the tray, which the mask leaves out.
  for (const auto& p : points) {
    RaycastHit2D h = Physics2D::Raycast(p.origin, {0, 0}, 0, kPieces);
    EXPECT_EQ(h ? h.collider->name() : "", p.want) << p.origin.x << "," << p.origin.y;
    // A point test has travelled nowhere, so it reports distance 0 and the origin itself as the
    // place of the hit.
    if (h) {
      EXPECT_EQ(h.distance, 0);
      EXPECT_EQ(h.point, p.origin);
    }
  }
  // A ray that starts inside a collider hits it at once.
  hit = Physics2D::Raycast({5, 0}, {1, 0}, 100, kPieces);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, Ref<Collider2D>(near));
  EXPECT_EQ(hit.distance, 0);
}

TEST_F(Physics2DTest, PointTestsPreferTheColliderNearestTheCamera) {
  // The smaller z is nearer the camera, so front at -1 covers back at 2. At x = -0.4 front, which
  // begins at -0.3, is no longer in the way.
  auto back = Box("back", {0, 0, 2});
  auto front = Box("front", {0.2f, 0, -1});
  auto sameZ1 = Box("same-z-old", {5, 0, 0});
  auto sameZ2 = Box("same-z-new", {5.2f, 0, 0});
  Step();
  EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 0}, kPieces), Ref<Collider2D>(front));
  EXPECT_EQ(Physics2D::OverlapPoint({-0.4f, 0}, kPieces), Ref<Collider2D>(back));
  // Both boxes cover x = 5.1 at equal z; the one created later wins.
  EXPECT_EQ(Physics2D::OverlapPoint({5.1f, 0}, kPieces), Ref<Collider2D>(sameZ2));
  EXPECT_EQ(Physics2D::Raycast({5.1f, 0}, {0, 0}, 0, kPieces).collider, Ref<Collider2D>(sameZ2));
  // A ray entering two boxes through edges in line picks the topmost too.
  EXPECT_EQ(Physics2D::Raycast({5.1f, 3}, {0, -1}, 10, kPieces).collider, Ref<Collider2D>(sameZ2));
  front->transform()->SetPosition({0.2f, 0, 3});
  Step();
  EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 0}, kPieces), Ref<Collider2D>(back));
}

TEST_F(Physics2DTest, ResultsComeInCreationOrderWhateverTheMoves) {
  std::vector<Ref<BoxCollider2D>> boxes;
  for (int i = 0; i < 12; ++i) boxes.push_back(Box("p" + std::to_string(i), {i * 3.0f, 0, 0}));
  Step();
  // Shuffle them through the tree: move every other one far away and back, in reverse.
  for (int round = 0; round < 3; ++round) {
    // The odd boxes go to y = 50, and the next loop lines all twelve up from right to left.
    // Sorting by position would then give the reverse of the creation order that the test expects.
    for (int i = 11; i >= 0; i -= 2) boxes[i]->transform()->SetPosition({i * 0.1f, 50, 0});
    Step();
    for (int i = 0; i < 12; ++i) boxes[i]->transform()->SetPosition({(11 - i) * 0.1f, 0, 0});
    Step();
  }
  auto found = Physics2D::OverlapBoxAll({0.5f, 0}, {4, 2}, 0, kPieces);
  ASSERT_EQ(found.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(found[i], Ref<Collider2D>(boxes[i])) << i;
}

TEST_F(Physics2DTest, ClonesAndLateInstallsTakePart) {
  auto original = Box("piece", {0, 0, 0}, {2, 2});
  original->offset = {0.5f, 0};
  Step();
  auto copy = Instantiate(original->gameObject());
  copy->transform()->SetPosition({10, 0, 0});
  Step();
  // The copy spans 9.5 to 11.5; had the offset been lost, it would end at 11 and the point would
  // miss.
  auto hit = Physics2D::OverlapPoint({11.4f, 0}, kPieces);  // size and offset were copied
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject(), copy);
  EXPECT_NE(hit, Ref<Collider2D>(original));
  EXPECT_EQ(Physics2D::OverlapPoint({1.4f, 0}, kPieces), Ref<Collider2D>(original));

  // Uninstalled, nothing answers; installed again, existing colliders are back.
  Physics2D::Uninstall(engine);
  EXPECT_FALSE(Physics2D::IsInstalled(engine));
  EXPECT_FALSE(engine.module<PhysicsWorld2D>());
  LogCapture log;
  EXPECT_FALSE(Physics2D::OverlapPoint({1.4f, 0}, kPieces));
  EXPECT_TRUE(original->bounds().size() == Vector2(0, 0));
  Physics2D::Install(engine);
  // No step runs after the install, so it has to take in the existing colliders with their
  // placement by itself.
  EXPECT_EQ(Physics2D::OverlapPoint({1.4f, 0}, kPieces), Ref<Collider2D>(original));
  EXPECT_EQ(Physics2D::OverlapPoint({11.4f, 0}, kPieces)->gameObject(), copy);
}

TEST(Physics2DEngines, EachEngineHasItsOwnWorld) {
  Ref<BoxCollider2D> kept;
  {
    // The inner scopes set the lifetimes: nested ends while first is still alive, and kept holds
    // on to a collider past the end of both.
    Engine first;
    Physics2D::Install(first);
    auto go = GameObject::Create("piece");
    go->layer = 8;
    kept = go->AddComponent<BoxCollider2D>();
    first.Frame(0.02, 0.02);
    ASSERT_TRUE(Physics2D::OverlapPoint({0, 0}, kPieces));
    {
      Engine nested;  // current while it lives
      EXPECT_FALSE(Physics2D::IsInstalled(nested));
      Physics2D::Install(nested);
      EXPECT_FALSE(Physics2D::OverlapPoint({0, 0}, kPieces));
    }
    // With nested gone, first is current again and its world still holds the piece.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, kPieces), Ref<Collider2D>(kept));
  }
  // The collider outlived its engine and world: it answers, empty, without touching either.
  EXPECT_FALSE(kept.alive());
  EXPECT_EQ(kept->bounds().size(), Vector2(0, 0));
  EXPECT_FALSE(kept->OverlapPoint({0, 0}));

  Engine second;  // very likely at the address of the first
  // An installation must not be carried over to a new engine merely because it occupies the same
  // address.
  EXPECT_FALSE(Physics2D::IsInstalled(second));
  Physics2D::Install(second);
  second.Frame(0.02, 0.02);
  EXPECT_FALSE(Physics2D::OverlapPoint({0, 0}, kPieces));
  EXPECT_TRUE(Physics2D::OverlapBoxAll({0, 0}, {10, 10}, 0, Physics2D::kAllLayers).empty());
}

// ---- presses ----

struct PressProbe : Cloneable<PressProbe> {
  // Where both handlers write. They use it without a check, so it has to be set before the first
  // press; Piece() does so as it adds the component.
  std::vector<std::string>* log = nullptr;
  void OnMouseDown() override { log->push_back(name() + ":down"); }
  void OnMouseUp() override { log->push_back(name() + ":up"); }
};

// Adds a camera and pointer helpers to the physics fixture. Tests place pieces with probes, press
// at world positions and compare the log, in which the order of the entries counts.
class PressTest : public Physics2DTest {
 protected:
  void SetUp() override {
    // Comes first, as the layers and the physics have to be in place before pieces are made.
    Physics2DTest::SetUp();
    auto cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 0, -10});
    camera = cam->AddComponent<Camera>().get();
  }

  Ref<BoxCollider2D> Piece(const std::string& name, Vector3 pos, const char* layer = "Pieces") {
    auto box = Box(name, pos, {1, 1}, layer);
    box->gameObject()->AddComponent<PressProbe>()->log = &log;
    return box;
  }

  // Pointer events use screen coordinates. Passing the world point, taken at z = 0, through the
  // camera lets the tests name places in the world whatever the screen size.
  Vector2 ScreenOf(Vector2 world) const {
    return Vector2(camera->WorldToScreenPoint(Vector3(world, 0)));
  }
  // The pointer event is handed over first and handled by the frame that follows, so the log may
  // be read on return. The frame is shorter than a fixed step: a press right after Step() is
  // answered without another one.
  void Press(Vector2 world) {
    engine.input().PointerDown(0, ScreenOf(world));
    engine.Frame(1.0 / 60, 1.0 / 60);
  }
  void Release() {
    engine.input().PointerUp(0);
    engine.Frame(1.0 / 60, 1.0 / 60);
  }

  // A plain pointer that owns nothing; it holds as long as the camera object lives, so a test must
  // not destroy that object.
  Camera* camera = nullptr;
  std::vector<std::string> log;
};

TEST_F(PressTest, DownGoesToTheTopmostAndUpFollowsEvenAfterTheColliderWasDisabled) {
  auto back = Piece("back", {0, 0, 0});
  auto front = Piece("front", {0.3f, 0.3f, -0.5f});
  // Sits beside the enabled probe on the same object: if it heard the press, "front:down" would be
  // logged twice.
  auto otherProbe = front->gameObject()->AddComponent<PressProbe>();
  otherProbe->log = &log;
  otherProbe->SetEnabled(false);  // disabled components hear nothing
  Step();

  Press({0.1f, 0.1f});
  EXPECT_EQ(log, std::vector<std::string>({"front:down"}));
  EXPECT_EQ(Physics2D::pressedObject(), front->gameObject());

  // The object pressed is remembered from the down event. Neither the lost collider nor the
  // pointer at (3, 3), outside both pieces, may redirect the up event.
  front->SetEnabled(false);
  engine.input().PointerMove(0, ScreenOf({3, 3}));  // and the pointer wanders off
  engine.Frame(1.0 / 60, 1.0 / 60);
  Release();
  EXPECT_EQ(log, std::vector<std::string>({"front:down", "front:up"}));
  EXPECT_FALSE(Physics2D::pressedObject());

  // With the front collider off, the next press goes to the one behind.
  Press({0.1f, 0.1f});
  Release();
  EXPECT_EQ(log, std::vector<std::string>({"front:down", "front:up", "back:down", "back:up"}));
}

TEST_F(PressTest, NoPressOnEmptySpaceOrOnUiAndIgnoredLayers) {
  Piece("piece", {0, 0, 0});
  // This piece and the next lie nearer the camera than the tray and carry probes, so a press that
  // stopped at either would show in the log.
  Piece("ui", {3, 0, -5}, "UI");
  Piece("ignored", {3, 0, -4}, "Ignore Raycast");
  Piece("tray", {3, 0, 0}, "Tray");
  Step();

  // The piece ends at 0.5, so nothing lies under (1.5, 1.5) and the release that follows has no
  // object to report to.
  Press({1.5f, 1.5f});
  EXPECT_FALSE(Physics2D::pressedObject());
  Release();
  EXPECT_TRUE(log.empty());

  Press({3, 0});  // under the UI and ignored colliders lies the tray
  Release();
  EXPECT_EQ(log, std::vector<std::string>({"tray:down", "tray:up"}));
}

TEST_F(PressTest, OnlyTouchZeroPressesAndADestroyedObjectHearsNoUp) {
  auto piece = Piece("piece", {0, 0, 0});
  Step();
  // Pointer 1 goes down right on the piece, so the empty log is due to its index and not to a
  // miss.
  engine.input().PointerDown(1, ScreenOf({0, 0}));  // a second finger
  engine.Frame(1.0 / 60, 1.0 / 60);
  engine.input().PointerUp(1);
  engine.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_TRUE(log.empty());

  Press({0, 0});
  // Destroyed while still held down: the frame removes it before the release, which then finds no
  // object to notify and leaves none marked as pressed.
  Destroy(piece->gameObject());
  engine.Frame(1.0 / 60, 1.0 / 60);
  Release();
  EXPECT_EQ(log, std::vector<std::string>({"piece:down"}));
  EXPECT_FALSE(Physics2D::pressedObject());
}

}  // namespace
}  // namespace engine
