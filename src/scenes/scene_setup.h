#pragma once

#include <string>

#include "platform/render/texture.h"
#include "platform/services/ad_network.h"

namespace engine {
class Engine;
}

// Whether a start brings up the app-wide managers: the benchmarks measure the board alone.
enum class AppManagers { Create, None };

// The one start-up of the game on `engine`: installs physics and the UI event system, registers
// the scenes ("MainMenu", "Gameplay") with the named layers and sorting layers they use, and
// creates the app-wide managers (catalogue, save file, music and sound, remote configuration and
// analytics) once, in the persistent scene, where they survive scene loads, and the advert
// network with `ads`. Call it once per engine, before the first scene; the remote configuration
// URL and the asset server are set before it.
void BootGame(engine::Engine& engine, AppManagers managers = AppManagers::Create,
              const engine::AdSettings& ads = {});

// The scene builders BootGame registers.
void BuildMainMenu();
void BuildGameplay();
void BuildMeshDemo();

// What the next "MeshDemo" scene shows: a rows x rows grid of generated pieces of the default
// picture, assembled or each cell moved out from the centre by kMeshDemoSpread.
struct MeshDemoSettings {
  int rows = 10;  // 1 to 20
  bool assembled = false;
};
inline constexpr float kMeshDemoSpread = 1.4f;  // clears the knobs out of their sockets
void SetUpMeshDemo(const MeshDemoSettings& settings);

// Hands a new board of `rows` per side of the default picture to the game scene, as the menu
// does after the player's choice.
void HandOffDefaultBoard(int rows, bool rotate);

// The default picture from the assets (null, with one console line, when missing or broken).
engine::TexturePtr LoadDefaultPicture();
