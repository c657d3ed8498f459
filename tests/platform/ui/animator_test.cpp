#include "platform/ui/animator.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/time.h"
#include "ui_test_scene.h"

namespace engine {
namespace {

using uitest::RT;
using uitest::UiScene;

using Ease = Animator::Ease;

// A present lying at rest on a panel: moved, grown, turned and a little see-through, with an
// animator that swells it, turns it, lifts it and fades it over one second.
struct PresentScene : UiScene {
  Ref<GameObject> panel, present;
  Ref<Image> image;
  Ref<Animator> animator;

  PresentScene() {
    panel = Box("Panel", nullptr, {0, 0}, {800, 800});
    present = Box("Present", panel->transform(), {100, 50}, {200, 200});
    present->transform()->SetLocalScale({2, 2, 1});
    present->transform()->SetLocalEulerAngles({0, 0, 30});
    image = present->GetComponent<Image>();
    image->color = {1, 0.5f, 0.5f, 0.8f};
    present->SetActive(false);  // closed
    animator = present->AddComponent<Animator>();
    animator->scale = {{0, {1, 1, 1}}, {1, {1.5f, 1.5f, 1}}};
    animator->rotationZ = {{0, 0}, {1, 90}};
    animator->position = {{0, {0, 0, 0}}, {1, {0, 100, 0}}};
    animator->alpha = {{0, 1}, {1, 0.5f}};
  }
  Transform* node() const { return present->transform(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void ExpectRest() const {
    EXPECT_TRUE(Approximately(node()->localScale(), {2, 2, 1}));
    EXPECT_NEAR(node()->localEulerAngles().z, 30, 1e-4f);
    EXPECT_TRUE(Approximately(RT(present)->anchoredPosition(), {100, 50}));
    EXPECT_FLOAT_EQ(image->color.a, 0.8f);
  }
  // The pose `seconds` into the play.
  void ExpectAt(float seconds) const {
    const float f = 1 + 0.5f * seconds;
    EXPECT_NEAR(node()->localScale().x, 2 * f, 1e-4f);
    EXPECT_NEAR(node()->localScale().y, 2 * f, 1e-4f);
    EXPECT_NEAR(node()->localEulerAngles().z, 30 + 90 * seconds, 1e-3f);
    EXPECT_NEAR(RT(present)->anchoredPosition().y, 50 + 100 * seconds, 1e-3f);
    EXPECT_NEAR(image->color.a, 0.8f * (1 - 0.5f * seconds), 1e-5f);
  }
};

TEST(Animator, PlaysWhileEnabledAndPutsTheRestPoseBackWhenDisabled) {
  struct Case {
    const char* what;
    std::function<void(PresentScene&)> stop;
  } cases[] = {
      {"disabled", [](PresentScene& s) { s.animator->SetEnabled(false); }},
      {"its object deactivated", [](PresentScene& s) { s.present->SetActive(false); }},
      {"a parent deactivated", [](PresentScene& s) { s.panel->SetActive(false); }},
      {"destroyed",
       [](PresentScene& s) {
         Destroy(s.animator);
         s.Frame();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PresentScene s;
    s.ExpectRest();  // nothing moves while closed
    s.present->SetActive(true);
    s.ExpectAt(0);
    s.Frames(30);
    EXPECT_TRUE(s.animator->isPlaying());
    s.ExpectAt(0.5f);
    c.stop(s);
    EXPECT_FALSE(s.animator->isPlaying());
    s.ExpectRest();
    s.Frames(5);
    s.ExpectRest();
  }
}

TEST(Animator, StartsFromTheFirstKeysEachTimeItIsEnabled) {
  PresentScene s;
  s.present->SetActive(true);
  s.Frames(45);
  s.ExpectAt(0.75f);
  s.animator->SetEnabled(false);
  s.animator->SetEnabled(true);
  EXPECT_FLOAT_EQ(s.animator->time(), 0);
  s.ExpectAt(0);
  s.Frames(15);
  s.ExpectAt(0.25f);
}

TEST(Animator, ALoopWrapsAndAOnceHoldsTheEnd) {
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    PresentScene s;
    s.animator->loop = loop;
    s.present->SetActive(true);
    s.Frames(75);  // a second and a quarter
    EXPECT_NEAR(s.animator->time(), loop ? 0.25f : 1.0f, 1e-4f);
    s.ExpectAt(loop ? 0.25f : 1.0f);
    EXPECT_EQ(s.animator->isPlaying(), loop);
    s.animator->SetEnabled(false);
    s.ExpectRest();
  }
}

TEST(Animator, KeysHoldOutsideTheirSpanAndSmoothEases) {
  PresentScene s;
  s.animator->scale.clear();
  s.animator->position.clear();
  s.animator->alpha.clear();
  // Still for half a second, then a smooth quarter turn; length 2 s from the alpha track.
  s.animator->rotationZ = {{0.5f, 0, Ease::Smooth}, {1.5f, 90}};
  s.animator->alpha = {{2, 1}};
  s.present->SetActive(true);
  s.Frames(15);
  EXPECT_NEAR(s.node()->localEulerAngles().z, 30, 1e-4f);
  s.Frames(30);  // a quarter into the turn: smoothstep(0.25) = 0.15625
  EXPECT_NEAR(s.node()->localEulerAngles().z, 30 + 90 * 0.15625f, 1e-2f);
  s.Frames(50);  // past 1.5 s: the last key holds
  EXPECT_NEAR(s.node()->localEulerAngles().z, 120, 1e-3f);
  // Tracks without keys are left alone.
  s.node()->SetLocalScale({3, 3, 1});
  s.Frame();
  EXPECT_TRUE(Approximately(s.node()->localScale(), {3, 3, 1}));
}

TEST(Animator, GameTimeStopsWithThePauseUnlessUnscaled) {
  for (bool unscaled : {false, true}) {
    SCOPED_TRACE(unscaled ? "unscaled" : "game time");
    PresentScene s;
    s.animator->unscaledTime = unscaled;
    s.present->SetActive(true);
    Time::SetTimeScale(0);
    s.Frames(30);
    s.ExpectAt(unscaled ? 0.5f : 0.0f);
  }
}

TEST(Animator, ALayoutMovingThePresentMovesItsRestPose) {
  PresentScene s;
  // Anchored at the panel's top-right corner: the panel growing carries it along.
  RT(s.present)->SetAnchors({1, 1}, {1, 1});
  RT(s.present)->SetAnchoredPosition({100, 50});
  const Vector3 before = s.node()->localPosition();
  s.animator->loop = false;
  s.present->SetActive(true);
  s.Frames(30);
  RT(s.panel)->SetSizeDelta({1000, 800});  // the corner moves 100 to the right
  s.Frames(30);
  s.ExpectAt(1);
  EXPECT_NEAR(s.node()->localPosition().x, before.x + 100, 1e-3f);
  s.present->SetActive(false);
  s.ExpectRest();
  EXPECT_TRUE(Approximately(s.node()->localPosition(), before + Vector3(100, 0, 0)));
}

}  // namespace
}  // namespace engine
