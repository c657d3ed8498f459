// The menu scene as it stands until the real menus come: it offers the six board sizes, normal
// and turned, on the default picture, the coin balance and free coins for a rewarded video. The
// app-wide managers it stood for come up at boot.
#include "board/game_config.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"
#include "scenes/palette.h"
#include "scenes/rate_us_panel.h"
#include "scenes/scene_setup.h"
#include "scenes/ui_kit.h"
#include "services/ad_manager.h"
#include "services/fire_base_manager.h"

using engine::GameObject;
using ui_kit::At;

namespace {

// The balance and the free coins of a watched video: the reward is paid when the video closes
// after it earned it, never for one closed early.
class MenuCoins : public engine::Component, public Admob::IAdInterface {
 public:
  engine::Ref<engine::Text> coinText;
  bool isReward = false;

  void Start() override { Show(); }
  void WatchFreeCoinButton() {
    auto ads = AdManager::Instance();
    if (!ads || !ads->AdmobHandler()) return;
    ads->AdmobHandler()->RegisterAdmobListener("freeCoinPresent", this);
    ads->ShowRewardedAd();
  }
  void onRewardedVideo() override { isReward = true; }
  void onAdClosed() override {
    if (!isReward) return;
    isReward = false;
    engine::PlayerPrefs::SetInt(GameConfig::PREF_COIN,
                                engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0) +
                                    FireBaseManager::GetCoinRewardWatchAd());
    Show();
  }

 private:
  void Show() {
    if (coinText)
      coinText->text = std::to_string(engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0));
  }
};

}  // namespace

void BuildMainMenu() {
  // A first start gets the starting balance.
  if (!engine::PlayerPrefs::HasKey(GameConfig::PREF_COIN))
    engine::PlayerPrefs::SetInt(GameConfig::PREF_COIN, 200);

  auto camGo = GameObject::Create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->transform()->SetPosition({0, 0, -10});
  auto cam = camGo->AddComponent<engine::Camera>();
  cam->backgroundColor = palette::kBackdrop;

  auto canvasGo = engine::CreateUIObject("Canvas", nullptr);
  canvasGo->AddComponent<engine::Canvas>()->SetSortingLayerName("UI");
  // Never narrower than the 1080 x 2400 layout: a narrow window gets more height instead.
  canvasGo->AddComponent<engine::CanvasScaler>()->screenMatchMode =
      engine::CanvasScaler::ScreenMatchMode::Expand;
  engine::Transform* canvas = canvasGo->transform();

  ui_kit::Label("Title", canvas, At({0.5f, 1}, {0, -300}, {1000, 160}), "Jigsaw Puzzle", 110, true);
  ui_kit::Label("Subtitle", canvas, At({0.5f, 1}, {0, -440}, {1000, 90}), "Choose a board", 56,
                false);

  const int sizes[] = {6, 8, 10, 11, 12, 20};
  for (int row = 0; row < 6; ++row)
    for (int turned = 0; turned < 2; ++turned) {
      const int n = sizes[row];
      const std::string name = "Start" + std::to_string(n) + (turned ? "Rotate" : "");
      const std::string text =
          std::to_string(n) + " x " + std::to_string(n) + (turned ? "  turned" : "");
      ui_kit::Button(name, canvas,
                     At({0.5f, 1}, {turned ? 245.0f : -245.0f, -640.0f - row * 230}, {460, 180}),
                     text, 54, turned ? ui_kit::kButtonOn : ui_kit::kButtonOff, [n, turned] {
                       HandOffDefaultBoard(n, turned != 0);
                       // The advert stays on screen over the board's first frames.
                       if (auto ads = AdManager::Instance();
                           ads && FireBaseManager::GetShowFullAdEnableStartGame())
                         ads->ShowInterstitial("start_game");
                       engine::SceneManager::LoadScene("Gameplay");
                     });
    }

  auto coins = canvasGo->AddComponent<MenuCoins>();
  coins->coinText =
      ui_kit::Label("CoinText", canvas, At({0.5f, 1}, {-170, -2040}, {240, 110}), "", 64, true);
  auto coinIcon = ui_kit::Node("CoinIcon", canvas, At({0.5f, 1}, {-290, -2040}, {96, 96}));
  auto coinImage = coinIcon->AddComponent<engine::Image>();
  coinImage->sprite = ui_kit::LoadIcon("coin");
  coinImage->raycastTarget = false;
  engine::Ref<MenuCoins> weak = coins;
  ui_kit::Button("WatchFreeCoinButton", canvas, At({0.5f, 1}, {160, -2040}, {420, 140}),
                 "Free coins", 52, ui_kit::kButtonOn, [weak] {
                   if (weak) weak->WatchFreeCoinButton();
                 });
  // Small, in the top corner, clear of the board list; its panel is built last to lie on top.
  auto rateButton =
      ui_kit::IconButton("RateAppButton", canvas, {1, 1}, {-120, -120}, ui_kit::LoadIcon("rate"));
  engine::Ref<GameObject> ratePanel = BuildRateUsPanel(canvas)->gameObject();
  rateButton->GetComponent<engine::Button>()->onClick.push_back(
      [ratePanel] { ToggleRatePanel(ratePanel); });
}
