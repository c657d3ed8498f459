/*
 * Feeds hand-built SDL events through a translator into an engine and checks the touches, wheel
 * turns, pinches and pause calls that come out. The free functions each build one event,
 * zero-filled apart from the fields they set. The fixture's Feed passes a batch to the translator
 * and then runs one frame, and the engine's input is read after that frame. Pause calls take
 * another path: a component in the engine appends them to the fixture's vector, and the quit test
 * reads them without running a frame.
 */
#include "platform/host/sdl/sdl_event_translator.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"

namespace engine {
namespace {

// Writes through a borrowed pointer with no null check, so log must be set before the first pause
// reaches it.
struct PauseLog : Cloneable<PauseLog> {
  std::vector<bool>* log = nullptr;
  void OnApplicationPause(bool paused) override { log->push_back(paused); }
};

// Takes window coordinates counted from the top left, as SDL reports them; the translator does the
// scaling and flipping.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  e.button.which = which;
  return e;
}

SDL_Event Motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// Here x and y are fractions of the window from 0 to 1, not pixels as in the mouse events.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.touchId = device;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event Wheel(float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, int mouseX = 0, int mouseY = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  // The cast cuts toward zero, so a turn of 0.5 leaves 0 here and survives only in preciseY. The
  // half-turn pinch case depends on that difference.
  e.wheel.y = static_cast<Sint32>(y);
  e.wheel.preciseY = y;
  e.wheel.direction = direction;
  e.wheel.mouseX = mouseX;
  e.wheel.mouseY = mouseY;
  return e;
}

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 540 x 1200 window on a double-density screen.
    t_.SetSizes(540, 1200, 1080, 2400);
    // Matches the drawable size given to the translator, not the window size, because touches are
    // reported in drawable pixels.
    engine_.SetScreenSize(1080, 2400);
    GameObject::Create("probe")->AddComponent<PauseLog>()->log = &pauses_;
  }
  // The whole batch lands in one frame. An empty list just runs a frame, which shows what the
  // input drops when nothing happens.
  void Feed(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) t_.Handle(e, engine_);
    engine_.Frame(1.0 / 60, 1.0 / 60);
  }
  const Touch* Find(int id) { return engine_.input().Find(id); }

  Engine engine_;
  SdlEventTranslator t_;
  std::vector<bool> pauses_;
};

TEST_F(TranslatorTest, LeftMouseIsTouchZeroInDrawablePixelsFromTheBottom) {
  Feed({Button(SDL_MOUSEBUTTONDOWN, 10, 100)});
  ASSERT_TRUE(Find(0));
  EXPECT_EQ(Find(0)->phase, TouchPhase::Began);
  // Both axes scale by 1080 / 540 = 2 and y is flipped: x = 10 * 2 = 20, y = 2400 - 100 * 2 =
  // 2200.
  EXPECT_EQ(Find(0)->position, Vector2(20, 2200));
  Feed({Motion(20, 1100)});
  EXPECT_EQ(Find(0)->phase, TouchPhase::Moved);
  EXPECT_EQ(Find(0)->position, Vector2(40, 200));
  Feed({Button(SDL_MOUSEBUTTONUP, 20, 1100)});
  // An ended touch can still be found in the frame that ends it and is gone in the next one.
  EXPECT_EQ(Find(0)->phase, TouchPhase::Ended);
  Feed({Motion(30, 30)});  // hovering is not a touch
  EXPECT_FALSE(Find(0));
  Feed({Button(SDL_MOUSEBUTTONDOWN, 10, 100, SDL_BUTTON_RIGHT)});
  EXPECT_FALSE(Find(0));
}

TEST_F(TranslatorTest, FingersAreTouchesFromOneInSlotOrder) {
  Feed({Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 91, 0.125f, 0.75f)});
  ASSERT_TRUE(Find(1) && Find(2));
  // Fractions scale straight to the drawable: 0.5 * 1080 = 540 and (1 - 0.25) * 2400 = 1800. The
  // second finger gives 135 and 600.
  EXPECT_EQ(Find(1)->position, Vector2(540, 1800));
  EXPECT_EQ(Find(2)->position, Vector2(135, 600));
  EXPECT_FALSE(Find(0));
  Feed({Finger(SDL_FINGERUP, 77, 0.5f, 0.25f)});
  // Finger 91 keeps touch id 2 although slot 1 is now free; ids do not shift while a finger is
  // down.
  Feed({Finger(SDL_FINGERMOTION, 91, 0.25f, 0.75f)});
  EXPECT_EQ(Find(2)->position, Vector2(270, 600));
  EXPECT_FALSE(Find(1));
  // The freed slot is taken by the next finger.
  Feed({Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)});
  ASSERT_TRUE(Find(1));
  EXPECT_EQ(Find(1)->position, Vector2(540, 1200));
}

TEST_F(TranslatorTest, EventsSynthesisedFromTheOtherKindAreDropped) {
  // These ids mark a mouse event that SDL made from a touch, and a touch it made from the mouse.
  // If they were let through, one press would count twice.
  Feed({Button(SDL_MOUSEBUTTONDOWN, 10, 100, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
        Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
  EXPECT_TRUE(engine_.input().touches().empty());
  Feed({Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
  Feed({Motion(10, 10, SDL_TOUCH_MOUSEID)});
  EXPECT_FALSE(Find(0));
  EXPECT_TRUE(Find(1));
}

TEST_F(TranslatorTest, CtrlWheelIsAPinch) {
  struct Case {
    SDL_Keymod mod;
    float y;
    Uint32 direction;
    float pinch;
  };
  // One wheel unit is worth 40: -2 gives -80 and 0.5 gives 20. A flipped direction turns the sign,
  // and without Ctrl there is no pinch.
  const Case cases[] = {
      {KMOD_LCTRL, 1, SDL_MOUSEWHEEL_NORMAL, 40},   {KMOD_RCTRL, -2, SDL_MOUSEWHEEL_NORMAL, -80},
      {KMOD_LCTRL, 1, SDL_MOUSEWHEEL_FLIPPED, -40}, {KMOD_LCTRL, 0.5f, SDL_MOUSEWHEEL_NORMAL, 20},
      {KMOD_NONE, 1, SDL_MOUSEWHEEL_NORMAL, 0},
  };
  for (const Case& c : cases) {
    SDL_SetModState(c.mod);
    Feed({Wheel(c.y, c.direction)});
    EXPECT_FLOAT_EQ(engine_.input().pinch(), c.pinch) << c.y << " " << c.mod;
  }
  // The modifier state belongs to SDL, not to the fixture, so a held Ctrl would leak into later
  // tests.
  SDL_SetModState(KMOD_NONE);
}

TEST_F(TranslatorTest, TheMouseIsMarkedAsTheMouseAndFingersAsFingers) {
  Feed({Button(SDL_MOUSEBUTTONDOWN, 10, 100), Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f)});
  ASSERT_TRUE(Find(0) && Find(1));
  EXPECT_EQ(Find(0)->source, PointerSource::Mouse);
  EXPECT_EQ(Find(1)->source, PointerSource::Finger);
  Feed({Motion(20, 200)});
  EXPECT_EQ(Find(0)->source, PointerSource::Mouse);  // for the whole press
  // A touch put in by anything but the host's mouse (an input script, the bot) is a finger.
  engine_.input().PointerDown(5, {1, 1});
  // The touch went straight into the input, so this only runs the frame before it is read.
  Feed({});
  EXPECT_EQ(Find(5)->source, PointerSource::Finger);
}

TEST_F(TranslatorTest, TheWheelAloneIsAWheelTurnWhereTheMouseIs) {
  // Hovering, no button down: the turn still knows where it happened.
  Feed({Wheel(1, SDL_MOUSEWHEEL_NORMAL, 100, 300)});
  EXPECT_EQ(engine_.input().wheel(), Vector2(0, 1));
  // The event's own mouse position goes through the same conversion as a press: 100 * 2 = 200 and
  // 2400 - 300 * 2 = 1800.
  EXPECT_EQ(engine_.input().wheelPosition(), Vector2(200, 1800));
  EXPECT_FLOAT_EQ(engine_.input().pinch(), 0);
  EXPECT_TRUE(engine_.input().touches().empty());
  // Turns between two frames add up; flipped wheels count the other way; a frame without a turn
  // reads none.
  Feed({Wheel(1, SDL_MOUSEWHEEL_FLIPPED, 10, 20), Wheel(3, SDL_MOUSEWHEEL_FLIPPED, 30, 40)});
  // The amounts add up to -(1 + 3) = -4, but the position is that of the last turn: 30 * 2 = 60
  // and 2400 - 40 * 2 = 2320.
  EXPECT_EQ(engine_.input().wheel(), Vector2(0, -4));
  EXPECT_EQ(engine_.input().wheelPosition(), Vector2(60, 2320));
  Feed({});
  EXPECT_EQ(engine_.input().wheel(), Vector2(0, 0));
  // With Ctrl held it is a pinch and no wheel turn.
  SDL_SetModState(KMOD_LCTRL);
  Feed({Wheel(1)});
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(engine_.input().wheel(), Vector2(0, 0));
  EXPECT_FLOAT_EQ(engine_.input().pinch(), 40);
}

TEST_F(TranslatorTest, PausesOnceForMinimiseAndFocusLossAndResumesWhenBothAreOver) {
  Feed({Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED)});
  EXPECT_EQ(pauses_, (std::vector<bool>{true}));
  // Restoring takes away only one of the two reasons to pause.
  Feed({Window(SDL_WINDOWEVENT_RESTORED)});
  EXPECT_EQ(pauses_, (std::vector<bool>{true}));  // still without focus
  Feed({Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_EQ(pauses_, (std::vector<bool>{true, false}));
  Feed({Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_EQ(pauses_, (std::vector<bool>{true, false}));
}

TEST_F(TranslatorTest, PausingReleasesHeldPointers) {
  Feed({Button(SDL_MOUSEBUTTONDOWN, 10, 100), Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f)});
  Feed({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
  ASSERT_TRUE(Find(0) && Find(1));
  // No up event was fed for either pointer; the pause itself ends them.
  EXPECT_EQ(Find(0)->phase, TouchPhase::Ended);
  EXPECT_EQ(Find(1)->phase, TouchPhase::Ended);
}

TEST_F(TranslatorTest, QuitPausesAndStopsTheLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Handle answers true while the loop should go on and false from the quit onwards, even for
  // ordinary events.
  EXPECT_TRUE(t_.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED), engine_));
  EXPECT_FALSE(t_.Handle(quit, engine_));
  EXPECT_TRUE(t_.quitRequested());
  EXPECT_EQ(pauses_, (std::vector<bool>{true}));
  EXPECT_FALSE(t_.Handle(Button(SDL_MOUSEBUTTONDOWN, 1, 1), engine_));
  EXPECT_EQ(pauses_, (std::vector<bool>{true}));

  // Already paused (minimised) when the quit comes: no second pause.
  SdlEventTranslator other;
  // Cleared so that only the second translator's calls are counted. Its pause is logged although
  // the first translator has already paused the same engine.
  pauses_.clear();
  other.Handle(Window(SDL_WINDOWEVENT_MINIMIZED), engine_);
  other.Handle(quit, engine_);
  EXPECT_EQ(pauses_, (std::vector<bool>{true}));
}

TEST_F(TranslatorTest, ResizeAsksForNewSizes) {
  int calls = 0;
  t_.onResize = [&](Engine&) {
    ++calls;
    t_.SetSizes(100, 200, 100, 200);
  };
  Feed({Window(SDL_WINDOWEVENT_SIZE_CHANGED), Button(SDL_MOUSEBUTTONDOWN, 10, 20)});
  EXPECT_EQ(calls, 1);
  // The callback has to run inside Handle, before the button event is converted. With the new
  // sizes the scale is 1 and y = 200 - 20 = 180; the old sizes would give (20, 2360).
  EXPECT_EQ(Find(0)->position, Vector2(10, 180));
}

}  // namespace
}  // namespace engine
