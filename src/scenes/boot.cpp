/*
 * Brings the engine up for the game. BootGame installs physics, input events, server reachability
 * and adverts, then registers layers, draw order, scenes and the piece shader, and last creates
 * the app's managers if asked to. The order matters where one step feeds another: the advert
 * network is given the reachability service's probe.
 */
#include "board/game_config.h"
#include "board/game_layers.h"
#include "board/generated_piece_shader.h"
#include "data/catalogue_settings.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "game/music_manager.h"
#include "platform/core/engine.h"
#include "platform/net/server_reachability.h"
#include "platform/physics/physics_2d.h"
#include "platform/render/sorting_layers.h"
#include "platform/services/ad_network.h"
#include "platform/services/ad_overlay.h"
#include "platform/ui/event_system.h"
#include "scenes/board_art.h"
#include "scenes/scene_setup.h"
#include "services/ad_manager.h"
#include "services/fire_base_manager.h"

namespace {

// Each manager is first-wins, so a second call would only make copies that go away again.
void CreateAppManagers(engine::Scene* scene) {
  // The picture for failed loads is set as soon as the image manager exists, before the data
  // manager is created.
  CreateImageLinkManagerObject(scene)->failedToLoadImage = board_art::FailedPicture();
  CreateDataManagerObject(scene);
  CreateMusicManagerObject(scene);
  auto fire = engine::GameObject::Create("FireBaseManager", scene);
  fire->AddComponent<FireBaseManager>();
  CreateAdManagerObject(scene);
}

// Only names the scenes and their build functions; no scene is loaded here.
void RegisterScenes(engine::Engine& engine) {
  GameLayers::Register();
  engine::SortingLayers::SetDrawOrder({"Background", "BoardMap", "Default", "Preview", "UI"});
  engine.RegisterScene("Gameplay", BuildGameplay);
  engine.RegisterScene("MainMenu", BuildMainMenu);
  engine.RegisterScene("MeshDemo", BuildMeshDemo);
  GeneratedPieceShader::Register();
}

}  // namespace

void BootGame(engine::Engine& engine, AppManagers managers, const engine::AdSettings& ads) {
  engine::Physics2D::Install(engine);
  engine::EventSystem::Install(engine);
  // Adverts are online while the asset server answers, unless the settings say otherwise.
  auto& reachability =
      engine::ServerReachability::Install(engine, CatalogueSettings::AssetServer());
  // Works on a copy, as the caller's settings are const. The app id and unit ids are overwritten
  // with those of GameConfig, whatever the caller put there.
  engine::AdSettings settings = ads;
  settings.appId = GameConfig::ADS_APP_ID;
  settings.bannerUnit = GameConfig::BANNER_UNIT;
  settings.interstitialUnit = GameConfig::INTERSTITIAL_UNIT;
  settings.rewardedUnit = GameConfig::REWARDED_VIDEO_UNIT;
  engine::AdNetwork::Install(engine, std::move(settings), &reachability.probe());
  engine::AdOverlay::Create();
  RegisterScenes(engine);
  // The managers go into the persistent scene, not into a registered one.
  if (managers == AppManagers::Create) CreateAppManagers(engine.persistentScene());
}
