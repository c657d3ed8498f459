#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/temp_folder.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using engine::Vector4;

constexpr double kFrame = 1.0 / 60.0;

class InterfaceEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPath_ = engine::Application::persistentDataPath;
    engine::Application::persistentDataPath = dir.path();
    engine::PlayerPrefs::ResetForTests();
    managerObject = GameObject::Create("GameManager");
    gm = managerObject->AddComponent<GameManager>();
    canvas = engine::CreateUIObject("Canvas", nullptr);
    canvas->AddComponent<engine::Canvas>();
    Frames(1);  // the manager's Start
  }
  void TearDown() override {
    engine.Shutdown();
    engine::Application::persistentDataPath = savedPath_;
    engine::PlayerPrefs::ResetForTests();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame, kFrame);
  }

  Ref<engine::Image> MakeImage(Vector4 color) {
    auto go = engine::CreateUIObject("image", canvas->transform());
    auto image = go->AddComponent<engine::Image>();
    image->color = color;
    go->SetActive(false);
    return image;
  }
  Ref<engine::Text> MakeText(Vector4 color, bool rich) {
    auto go = engine::CreateUIObject("label", canvas->transform());
    auto label = go->AddComponent<engine::Text>();
    label->color = color;
    label->richText = rich;
    go->SetActive(false);
    return label;
  }
  Ref<engine::SpriteRenderer> MakeSprite(Vector4 color) {
    auto go = GameObject::Create("preview");
    auto sprite = go->AddComponent<engine::SpriteRenderer>();
    sprite->color = color;
    return sprite;
  }
  Ref<engine::Transform> MakeNode(const char* name, Vector3 at) {
    auto go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    return go->transformRef();
  }
  // Coins at rest: inactive, somewhere else than the start.
  void MakeCoins(int n) {
    for (int i = 0; i < n; ++i) {
      auto coin = GameObject::Create("coin" + std::to_string(i));
      coin->transform()->SetPosition({9, 9, 9});
      coin->SetActive(false);
      gm->coinFlyingContainer.push_back(coin);
    }
  }
  int CoinsFlying() const {
    int n = 0;
    for (const auto& c : gm->coinFlyingContainer) n += c->activeSelf() ? 1 : 0;
    return n;
  }

  engine::TempFolder dir;
  engine::Engine engine;
  Ref<GameObject> managerObject;
  Ref<GameManager> gm;
  Ref<GameObject> canvas;

 private:
  std::string savedPath_;
};

// What a fade did: the colour and activation right after it was started (index 0) and after each
// following frame (index k).
struct Trace {
  Vector4 before;
  std::vector<Vector4> colors;
  std::vector<bool> active;

  // Checks that every write moved alpha by exactly `step` (single precision) and that the writes
  // came one a frame from the start, then stopped; returns how many there were.
  int Writes(float step) const {
    int writes = 0;
    Vector4 previous = before;
    for (size_t k = 0; k < colors.size(); ++k) {
      if (colors[k].a != previous.a) {
        EXPECT_EQ(static_cast<size_t>(writes), k) << "a frame without a step";
        EXPECT_EQ(colors[k].a, previous.a + step) << "write " << writes;
        ++writes;
      }
      previous = colors[k];
    }
    return writes;
  }
  int FirstInactive() const {
    for (size_t k = 0; k < active.size(); ++k)
      if (!active[k]) return static_cast<int>(k);
    return -1;
  }
};

enum class Kind { Image, PlainText, RichText };

struct FadeCase {
  const char* name;
  Kind kind;
  float startAlpha;
  float limit;  // images only; labels fade to 1
  int writes;
};

const Vector4 kOwnColor{0.2f, 0.4f, 0.6f, 0.0f};

class InterfaceEffectsFade : public InterfaceEffectsTest {
 protected:
  // Starts the fade on a new target of that kind (hidden for a fade-in, shown for a fade-out)
  // and records 24 frames of it.
  Trace Run(const FadeCase& c, bool in) {
    Vector4 color = kOwnColor;
    color.a = c.startAlpha;
    Ref<engine::Graphic> target;
    Ref<engine::Image> image;
    Ref<engine::Text> label;
    if (c.kind == Kind::Image) {
      target = image = MakeImage(color);
    } else {
      target = label = MakeText(color, c.kind == Kind::RichText);
    }
    target->gameObject()->SetActive(!in);
    if (image && in) gm->FadeIn(image, c.limit);
    if (image && !in) gm->FadeOut(image);
    if (label && in) gm->FadeIn(label);
    if (label && !in) gm->FadeOut(label);
    Trace t{color, {}, {}};
    for (int k = 0; k <= 24; ++k) {
      if (k > 0) Frames(1);
      t.colors.push_back(target->color);
      t.active.push_back(target->gameObject()->activeSelf());
    }
    return t;
  }
  static void ExpectColour(const FadeCase& c, const Trace& t) {
    const bool white = c.kind == Kind::RichText && c.writes > 0;
    const Vector4 end = t.colors.back();
    EXPECT_EQ(end.r, white ? 1.0f : kOwnColor.r);
    EXPECT_EQ(end.g, white ? 1.0f : kOwnColor.g);
    EXPECT_EQ(end.b, white ? 1.0f : kOwnColor.b);
  }
};

TEST_F(InterfaceEffectsFade, FadeInActivatesAtOnceAndStepsUpToTheLimit) {
  const FadeCase cases[] = {
      {"image 0 to 1", Kind::Image, 0.0f, 1.0f, 10},
      {"image 0 to 0.5", Kind::Image, 0.0f, 0.5f, 5},
      {"image at its limit", Kind::Image, 0.5f, 0.5f, 0},
      {"image above its limit", Kind::Image, 0.8f, 0.5f, 0},
      {"plain label", Kind::PlainText, 0.0f, 1.0f, 10},
      {"rich label", Kind::RichText, 0.0f, 1.0f, 10},
      {"opaque rich label keeps its colour", Kind::RichText, 1.0f, 1.0f, 0},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Trace t = Run(c, true);
    EXPECT_EQ(t.FirstInactive(), -1);
    ASSERT_EQ(t.Writes(0.1f), c.writes);
    const float end = t.colors.back().a;
    EXPECT_GE(end, c.limit);
    if (c.writes > 0) {
      EXPECT_LT(end - 0.1f, c.limit);
    }
    ExpectColour(c, t);
  }
  // No clamping: ten single-precision steps from 0 pass 1, five stop exactly on 0.5.
  EXPECT_GT(Run(cases[0], true).colors.back().a, 1.0f);
  EXPECT_EQ(Run(cases[1], true).colors.back().a, 0.5f);
}

TEST_F(InterfaceEffectsFade, FadeOutStepsToZeroOrBelowThenDeactivatesOnTheNextFrame) {
  const FadeCase cases[] = {
      {"image from 1", Kind::Image, 1.0f, 0, 10},
      {"image from 0.5", Kind::Image, 0.5f, 0, 6},
      {"clear image", Kind::Image, 0.0f, 0, 0},
      {"plain label", Kind::PlainText, 1.0f, 0, 10},
      {"rich label turns white", Kind::RichText, 1.0f, 0, 10},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Trace t = Run(c, false);
    ASSERT_EQ(t.Writes(-0.1f), c.writes);
    EXPECT_EQ(t.FirstInactive(), c.writes);
    for (size_t k = c.writes; k < t.active.size(); ++k) EXPECT_FALSE(t.active[k]) << k;
    const float end = t.colors.back().a;
    EXPECT_LE(end, 0.0f);
    if (c.writes > 0) {
      EXPECT_GT(end + 0.1f, 0.0f);
    }
    ExpectColour(c, t);
  }
}

TEST_F(InterfaceEffectsTest, SpriteFadesLeaveTheRendererActiveAndClearThePreviewFlagAtTheEnd) {
  auto sprite = MakeSprite({0.3f, 0.3f, 0.3f, 0.0f});
  gm->isRunningPreviewEffect = true;
  gm->FadeInSprite(sprite);
  EXPECT_EQ(sprite->color, Vector4(1, 1, 1, 0.1f));  // white from the first step
  Frames(9);
  EXPECT_TRUE(gm->isRunningPreviewEffect);
  EXPECT_GT(sprite->color.a, 1.0f);
  Frames(1);
  EXPECT_FALSE(gm->isRunningPreviewEffect);

  // The preview button starts the routine itself.
  sprite->color = {0.3f, 0.3f, 0.3f, 1.0f};
  gm->isRunningPreviewEffect = true;
  engine::RoutineHandle out = gm->StartRoutine(gm->FadeOutCourSprite(sprite));
  Frames(9);
  EXPECT_TRUE(gm->isRunningPreviewEffect);
  EXPECT_LE(sprite->color.a, 0.0f);
  EXPECT_EQ(Vector3(sprite->color), Vector3(1, 1, 1));
  Frames(1);
  EXPECT_FALSE(gm->isRunningPreviewEffect);
  EXPECT_FALSE(out.running());
  EXPECT_TRUE(sprite->gameObject()->activeSelf());
  EXPECT_LE(sprite->color.a, 0.0f);

  // A preview destroyed mid-fade must not leave the button blocked.
  gm->isRunningPreviewEffect = true;
  gm->FadeInSprite(sprite);
  engine::Destroy(sprite->gameObject());
  Frames(2);
  EXPECT_FALSE(gm->isRunningPreviewEffect);
}

TEST_F(InterfaceEffectsTest, ShrinkFlattensToZeroInSteps) {
  const struct {
    float scale;
    int steps;
  } cases[] = {{0.5f, 10}, {1.0f, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    auto go = GameObject::Create("victory");
    go->transform()->SetLocalScale({c.scale, c.scale, 1});
    gm->ShrinkObject(go);
    int steps = 1;
    float previous = c.scale;
    for (;;) {
      const Vector3 s = go->transform()->localScale();
      if (s.x == previous) break;
      EXPECT_LE(previous - s.x, 0.05f + 1e-6f);
      EXPECT_EQ(s.y, s.x);
      EXPECT_EQ(s.z, 0.0f);
      previous = s.x;
      if (s.x == 0.0f || steps > 40) break;
      Frames(1);
      ++steps;
    }
    EXPECT_EQ(steps, c.steps);
    Frames(3);
    EXPECT_EQ(go->transform()->localScale(), Vector3(0, 0, 0));
    EXPECT_TRUE(go->activeSelf());
  }
}

class InterfaceEffectsNotification : public InterfaceEffectsTest {
 protected:
  void SetUp() override {
    InterfaceEffectsTest::SetUp();
    gm->popUpNotification = MakeImage({0.1f, 0.1f, 0.1f, 0.0f});
    gm->textNotification = MakeText({0.9f, 0.8f, 0.7f, 0.0f}, false);
  }
  float TextAlpha() const { return gm->textNotification->color.a; }
  float ImageAlpha() const { return gm->popUpNotification->color.a; }
  bool TextShown() const { return gm->textNotification->gameObject()->activeSelf(); }
  bool ImageShown() const { return gm->popUpNotification->gameObject()->activeSelf(); }
};

TEST_F(InterfaceEffectsNotification, ShowsForEightTenthsOfASecondThenFades) {
  gm->PopUpNotification("Lock Screen");
  EXPECT_EQ(gm->textNotification->text, "Lock Screen");
  EXPECT_TRUE(TextShown());
  EXPECT_TRUE(ImageShown());
  EXPECT_EQ(gm->textNotification->color, Vector4(0.9f, 0.8f, 0.7f, 1.0f));
  EXPECT_EQ(gm->popUpNotification->color, Vector4(0.1f, 0.1f, 0.1f, 0.5f));
  Frames(47);
  EXPECT_EQ(TextAlpha(), 1.0f);
  EXPECT_EQ(ImageAlpha(), 0.5f);
  Frames(1);  // 0.8 s of real time
  EXPECT_EQ(TextAlpha(), 1.0f - 0.1f);
  EXPECT_EQ(ImageAlpha(), 0.5f - 0.1f);
  EXPECT_TRUE(gm->notiCour.running());  // one frame after starting the fade-outs
  Frames(1);
  EXPECT_FALSE(gm->notiCour.running());
  Frames(10);
  EXPECT_FALSE(TextShown());
  EXPECT_FALSE(ImageShown());
  // The handle is kept after the routine ended.
  EXPECT_EQ(gm->notiCour.status(), engine::RoutineStatus::Finished);
}

TEST_F(InterfaceEffectsNotification, ASecondOneSoonAfterStopsTheFirstInItsWait) {
  gm->PopUpNotification("Using Hint");
  const engine::RoutineHandle first = gm->notiCour;
  Frames(6);  // 0.1 s
  gm->PopUpNotification("Change Background");
  EXPECT_EQ(first.status(), engine::RoutineStatus::Aborted);
  EXPECT_TRUE(gm->notiCour.running());
  // The first one's 0.8 s pass without a fade; the second one's run out after 47 more frames.
  Frames(47);
  EXPECT_EQ(gm->textNotification->text, "Change Background");
  EXPECT_EQ(TextAlpha(), 1.0f);
  EXPECT_EQ(ImageAlpha(), 0.5f);
  Frames(1);
  EXPECT_LT(TextAlpha(), 1.0f);
  Frames(11);
  EXPECT_FALSE(TextShown());
  EXPECT_FALSE(ImageShown());
}

TEST_F(InterfaceEffectsNotification, OneRaisedWhileThePreviousFadesIsHiddenByTheOldFades) {
  gm->PopUpNotification("Lock Screen");
  Frames(48);  // the fade-outs begin
  ASSERT_LT(TextAlpha(), 1.0f);
  Frames(3);
  gm->PopUpNotification("Unlock Screen");
  EXPECT_EQ(TextAlpha(), 1.0f);
  EXPECT_EQ(ImageAlpha(), 0.5f);
  EXPECT_TRUE(TextShown());
  EXPECT_TRUE(ImageShown());
  // The old fades step the image down from 0.5 (6 steps) and the text from 1 (10 steps).
  Frames(6);
  EXPECT_TRUE(ImageShown());
  Frames(1);
  EXPECT_FALSE(ImageShown());
  EXPECT_TRUE(TextShown());
  Frames(3);
  EXPECT_TRUE(TextShown());
  Frames(1);
  EXPECT_FALSE(TextShown());
  EXPECT_LE(TextAlpha(), 0.0f);
  EXPECT_TRUE(gm->notiCour.running());  // still in its own 0.8 s wait
  Frames(37);  // 48 frames after the second one: its fade-outs find nothing left to fade
  EXPECT_FALSE(TextShown());
  EXPECT_FALSE(ImageShown());
  Frames(1);
  EXPECT_FALSE(gm->notiCour.running());
}

// Coins start at (-1, 2) and fly 5 units at 0.25 a frame: 20 steps.
class InterfaceEffectsCoins : public InterfaceEffectsTest {
 protected:
  void SetUp() override {
    InterfaceEffectsTest::SetUp();
    origin = MakeNode("origin", {-1, 2, 3});
    gm->coinDestination = MakeNode("balance", {4, 2, 0});
    gm->speedEffect = 0.25f;
  }
  // Runs frames until no coin flies, noting the frame each coin took off and landed.
  void Fly(int maxFrames) {
    const size_t n = gm->coinFlyingContainer.size();
    tookOff.assign(n, -1);
    landed.assign(n, -1);
    for (int f = 1; f <= maxFrames; ++f) {
      Frames(1);
      for (size_t i = 0; i < n; ++i) {
        const bool on = gm->coinFlyingContainer[i]->activeSelf();
        if (on && tookOff[i] < 0) tookOff[i] = f;
        if (!on && tookOff[i] >= 0 && landed[i] < 0) landed[i] = f;
      }
    }
  }
  Ref<engine::Transform> origin;
  std::vector<int> tookOff, landed;
};

TEST_F(InterfaceEffectsCoins, ThreeCoinsFlyInTurnAndNeverCallBack) {
  MakeCoins(3);
  int calls = 0;
  engine::RoutineHandle flight =
      gm->StartRoutine(gm->MoveAllCoinToDestination(origin, [&] { ++calls; }));
  Fly(80);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(tookOff[i], 0);
    EXPECT_EQ(landed[i] - tookOff[i], 20);
    if (i > 0) {
      EXPECT_EQ(tookOff[i] - tookOff[i - 1], 5);  // 0.07 s at 60 frames a second
    }
    // Back at the start, depth included.
    EXPECT_EQ(gm->coinFlyingContainer[i]->transform()->position(), Vector3(-1, 2, 3));
  }
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(flight.running());
}

TEST_F(InterfaceEffectsCoins, TheFifthOfEightCoinsCallsBackOnLandingWhileThreeStillFly) {
  MakeCoins(8);
  int calls = 0, flyingAtCall = -1;
  bool fifthHome = false;
  uint64_t callFrame = 0;
  gm->CoinEffect(origin, [&] {
    ++calls;
    callFrame = engine.frameCount();
    flyingAtCall = CoinsFlying();
    const auto& fifth = gm->coinFlyingContainer[4];
    fifthHome = !fifth->activeSelf() && fifth->transform()->position() == Vector3(-1, 2, 3);
  });
  const uint64_t begin = engine.frameCount();
  Fly(120);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(static_cast<int>(callFrame - begin), landed[4]);
  EXPECT_TRUE(fifthHome);
  EXPECT_EQ(flyingAtCall, 3);
  for (size_t i = 0; i < 8; ++i) EXPECT_GT(landed[i], 0) << i;
}

TEST_F(InterfaceEffectsCoins, FlightWaitsForAFixedStepThenSpacesCoinsInRealTime) {
  MakeCoins(3);
  gm->CoinEffect(origin, nullptr);
  // Frames that carry no game time run no fixed step.
  for (int i = 0; i < 3; ++i) engine.Frame(0.0, kFrame);
  EXPECT_EQ(CoinsFlying(), 0);
  engine.Frame(0.02, kFrame);
  ASSERT_TRUE(gm->coinFlyingContainer[0]->activeSelf());
  // Placed at the start at depth 0, then one step.
  EXPECT_EQ(gm->coinFlyingContainer[0]->transform()->position(), Vector3(-0.75f, 2, 0));
  // Game time stands still; the next coin leaves after 0.07 s of real time all the same.
  for (int i = 0; i < 3; ++i) engine.Frame(0.0, 0.02);
  EXPECT_FALSE(gm->coinFlyingContainer[1]->activeSelf());
  engine.Frame(0.0, 0.02);
  EXPECT_TRUE(gm->coinFlyingContainer[1]->activeSelf());
  EXPECT_FALSE(gm->coinFlyingContainer[2]->activeSelf());
  // Resetting hides every coin at once.
  gm->SetActiveFalseAllCoin();
  EXPECT_EQ(CoinsFlying(), 0);
}

TEST_F(InterfaceEffectsCoins, AMovingDestinationIsFollowed) {
  MakeCoins(1);
  auto coin = gm->coinFlyingContainer[0]->transform();
  gm->CoinEffect(origin, nullptr);
  Fly(4);
  ASSERT_EQ(tookOff[0], 1);
  const Vector3 at = coin->position();
  EXPECT_EQ(at, Vector3(-1 + 4 * 0.25f, 2, 0));
  // The display moves straight above the coin: the next step goes up, not along x.
  gm->coinDestination->SetPosition({at.x, 5, 0});
  Frames(1);
  EXPECT_EQ(coin->position(), Vector3(at.x, 2.25f, 0));
  Fly(20);
  EXPECT_EQ(landed[0], 12);  // 2.75 units left after the turn, at 0.25 a frame, then one frame
  EXPECT_FALSE(gm->coinFlyingContainer[0]->activeSelf());
}

TEST_F(InterfaceEffectsTest, EffectsEndWithTheManager) {
  auto image = MakeImage({1, 1, 1, 1});
  image->gameObject()->SetActive(true);
  gm->FadeOut(image);
  Frames(2);
  const float alpha = image->color.a;
  engine::Destroy(managerObject);
  Frames(12);
  EXPECT_EQ(image->color.a, alpha - 0.1f);  // the step of the frame of the destroy, no more
  EXPECT_TRUE(image->gameObject()->activeSelf());
}

}  // namespace
