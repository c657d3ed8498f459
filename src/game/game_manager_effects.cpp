#include <cmath>
#include <utility>

#include "game/game_manager.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using engine::Vector3;
using engine::Vector4;

namespace {

// Alpha moves by a single-precision 0.1 with no clamping: a fade to 1 ends just above it and a
// fade out just below 0, and the victory sequence waits on exactly those values.
constexpr float kAlphaStep = 0.1f;
constexpr float kShrinkStep = 0.05f;
constexpr double kNotificationSeconds = 0.8;
constexpr double kCoinSpacingSeconds = 0.07;
// The coin that carries the caller's callback: with the usual five coins it lands last.
constexpr size_t kCallbackCoin = 4;

Vector4 Stepped(const Vector4& c, float delta, bool white) {
  return white ? Vector4(1, 1, 1, c.a + delta) : Vector4(c.r, c.g, c.b, c.a + delta);
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// A target destroyed mid-fade ends its fade: there is nothing left to show.
engine::Routine FadeGraphicIn(engine::Ref<engine::Graphic> target, float limit, bool white) {
  if (!target) co_return;
  target->gameObject()->SetActive(true);
  while (target && target->color.a < limit) {
    target->color = Stepped(target->color, kAlphaStep, white);
    co_await engine::NextFrame();
  }
}

engine::Routine FadeGraphicOut(engine::Ref<engine::Graphic> target, bool white) {
  while (target && target->color.a > 0.0f) {
    target->color = Stepped(target->color, -kAlphaStep, white);
    co_await engine::NextFrame();
  }
  if (target) target->gameObject()->SetActive(false);
}

}  // namespace

void GameManager::FadeIn(engine::Ref<engine::Image> _image, float maxValue) {
  StartRoutine(FadeInCour(std::move(_image), maxValue));
}

engine::Routine GameManager::FadeInCour(engine::Ref<engine::Image> _image, float maxValue) {
  return FadeGraphicIn(std::move(_image), maxValue, false);
}

void GameManager::FadeIn(engine::Ref<engine::Text> _image) {
  StartRoutine(FadeInCour(std::move(_image)));
}

engine::Routine GameManager::FadeInCour(engine::Ref<engine::Text> _image) {
  const bool white = _image.get() && _image->richText;
  return FadeGraphicIn(std::move(_image), 1.0f, white);
}

void GameManager::FadeOut(engine::Ref<engine::Image> _image) {
  StartRoutine(FadeOutCour(std::move(_image)));
}

engine::Routine GameManager::FadeOutCour(engine::Ref<engine::Image> _image) {
  return FadeGraphicOut(std::move(_image), false);
}

void GameManager::FadeOut(engine::Ref<engine::Text> _image) {
  StartRoutine(FadeOutCour(std::move(_image)));
}

engine::Routine GameManager::FadeOutCour(engine::Ref<engine::Text> _image) {
  const bool white = _image.get() && _image->richText;
  return FadeGraphicOut(std::move(_image), white);
}

void GameManager::FadeInSprite(engine::Ref<engine::SpriteRenderer> _sprite) {
  StartRoutine(FadeInSpriteCour(std::move(_sprite)));
}

// The sprite fades leave the renderer's activation alone; a renderer destroyed mid-fade still
// clears the flag, or the preview button would stay blocked.
engine::Routine GameManager::FadeInSpriteCour(engine::Ref<engine::SpriteRenderer> _sprite) {
  while (_sprite && _sprite->color.a < 1.0f) {
    _sprite->color = Stepped(_sprite->color, kAlphaStep, true);
    co_await engine::NextFrame();
  }
  isRunningPreviewEffect = false;
}

void GameManager::FadeOutSprite(engine::Ref<engine::SpriteRenderer> _sprite) {
  StartRoutine(FadeOutCourSprite(std::move(_sprite)));
}

engine::Routine GameManager::FadeOutCourSprite(engine::Ref<engine::SpriteRenderer> _sprite) {
  while (_sprite && _sprite->color.a > 0.0f) {
    _sprite->color = Stepped(_sprite->color, -kAlphaStep, true);
    co_await engine::NextFrame();
  }
  isRunningPreviewEffect = false;
}

void GameManager::ShrinkObject(engine::Ref<engine::GameObject> _obj) {
  StartRoutine(ShrinkObjectCour(std::move(_obj)));
}

engine::Routine GameManager::ShrinkObjectCour(engine::Ref<engine::GameObject> _obj) {
  while (_obj) {
    engine::Transform* t = _obj->transform();
    const float x = t->localScale().x;
    // A non-finite scale would never reach 0.
    if (x == 0.0f || !std::isfinite(x)) co_return;
    const float next = MoveTowards(x, 0.0f, kShrinkStep);
    t->SetLocalScale({next, next, 0.0f});
    co_await engine::NextFrame();
  }
}

void GameManager::PopUpNotification(const std::string& text) {
  if (textNotification) {
    textNotification->text = text;
    textNotification->color.a = 1.0f;
  }
  if (popUpNotification) popUpNotification->color.a = 0.5f;
  // The previous routine stops, its running fades do not: they may still hide this one early.
  if (notiCour) StopRoutine(notiCour);
  notiCour = StartRoutine(PopUpNotificationCour());
}

engine::Routine GameManager::PopUpNotificationCour() {
  FadeIn(textNotification);
  FadeIn(popUpNotification, 0.5f);
  co_await engine::WaitForSecondsRealtime(kNotificationSeconds);
  FadeOut(textNotification);
  FadeOut(popUpNotification);
  co_await engine::NextFrame();
}

void GameManager::CoinEffect(engine::Ref<engine::Transform> originPos,
                             std::function<void()> callBack) {
  StartRoutine(MoveAllCoinToDestination(std::move(originPos), std::move(callBack)));
}

engine::Routine GameManager::MoveAllCoinToDestination(engine::Ref<engine::Transform> originPos,
                                                      std::function<void()> callBack) {
  co_await engine::WaitForFixedUpdate();
  // The set as it was when the flight began, even if the scene swaps the list meanwhile.
  const std::vector<engine::Ref<engine::GameObject>> coins = coinFlyingContainer;
  for (size_t i = 0; i < coins.size(); ++i) {
    StartRoutine(MoveCoinToDestination(coins[i], originPos,
                                       i == kCallbackCoin ? callBack : std::function<void()>()));
    co_await engine::WaitForSecondsRealtime(kCoinSpacingSeconds);
  }
  co_await engine::NextFrame();
}

engine::Routine GameManager::MoveCoinToDestination(engine::Ref<engine::GameObject> _coin,
                                                   engine::Ref<engine::Transform> originPos,
                                                   std::function<void()> callBack) {
  // Without a coin or a start there is nothing to fly, but whoever waits for the callback
  // still gets it.
  if (!_coin || !originPos) {
    if (callBack) callBack();
    co_return;
  }
  engine::Transform* coin = _coin->transform();
  const Vector3 start = originPos->position();
  coin->SetPosition({start.x, start.y, 0.0f});
  _coin->SetActive(true);
  // The destination is read every step, so a moving balance display is followed; one that is
  // destroyed ends the flight as if the coin had landed.
  while (_coin && coinDestination &&
         !engine::Approximately(coin->position(), coinDestination->position())) {
    coin->SetPosition(
        engine::MoveTowards(coin->position(), coinDestination->position(), speedEffect));
    co_await engine::NextFrame();
  }
  if (_coin) {
    _coin->SetActive(false);
    coin->SetPosition(originPos ? originPos->position() : start);
  }
  if (callBack) callBack();
}

void GameManager::SetActiveFalseAllCoin() {
  for (const auto& coin : coinFlyingContainer)
    if (coin) coin->SetActive(false);
}
