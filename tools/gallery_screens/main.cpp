// Screenshots of the galleries with thumbnails from a served picture pack, for docs/screens:
// gallery_screens OUTDIR [WIDTHxHEIGHT] writes gallery-home.png (pictures, progress badges, a
// failed tile and tiles still loading) and gallery-category.png.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "asset_server.h"
#include "data/catalogue_settings.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "menu/categories_scroll.h"
#include "menu/scroll_puzzle.h"
#include "pack_builder.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/host/host.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"
#include "scenes/gallery_view.h"
#include "scenes/palette.h"
#include "scenes/scene_setup.h"
#include "scenes/ui_kit.h"

namespace {

constexpr double kDt = 1.0 / 60;

// Frames at the pace of a device, so the server's pictures come as they would.
void Frames(engine::Engine& engine, double seconds) {
  // Rounds to the nearest frame: 1.5 s is 90 frames.
  for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) {
    engine.Frame(kDt, kDt);
    // The server works in real time while the engine is fed a fixed step. Without this sleep the
    // simulated seconds would race ahead and the pictures would not have arrived when the shot is
    // taken. Frame work comes on top, so a call lasts at least the seconds asked for.
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
}

// A menu page as the shell lays it out: a title bar, then the gallery's container.
engine::Transform* Page(const std::string& title) {
  // Runs inside the scene callbacks in main, so each scene gets its own camera and canvas. The
  // caller builds its gallery under the transform returned.
  auto cam = engine::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition({0, 0, -10});
  cam->AddComponent<engine::Camera>()->backgroundColor = palette::kBackdrop;
  auto canvas = engine::CreateUIObject("Canvas", nullptr);
  canvas->AddComponent<engine::Canvas>()->SetSortingLayerName("UI");
  canvas->AddComponent<engine::CanvasScaler>()->screenMatchMode =
      engine::CanvasScaler::ScreenMatchMode::Expand;
  ui_kit::Label("Title", canvas->transform(), ui_kit::At({0.5f, 1}, {0, -140}, {1000, 120}), title,
                76, true);
  auto container = engine::CreateUIObject("Gallery container", canvas->transform());
  auto* rt = static_cast<engine::RectTransform*>(container->transform());
  // The anchors stretch the container over the whole canvas, and the offsets then keep 240 units
  // free at the top for the title.
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, -240});
  return container->transform();
}

}  // namespace

// Returns 2 for a bad command line and 1 when the folder, the server or a screenshot fails.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gallery_screens OUTDIR [WIDTHxHEIGHT]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  int width = 1080, height = 2400;
  // A size with only one readable number gives 1 here and is refused, rather than mixing it with a
  // default.
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
    std::fprintf(stderr, "gallery_screens: the size is WIDTHxHEIGHT, not %s\n", argv[2]);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  char scratch[] = "/tmp/gallery-screens-XXXXXX";
  if (!mkdtemp(scratch)) {
    std::perror("gallery_screens: mkdtemp");
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::Application::isHeadless = true;
  engine::Application::assetsPath =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "assets").string();
  engine::Application::persistentDataPath = scratch;
  // The cache lives in the new scratch folder, so each run starts without cached pictures and has
  // to fetch them from the server.
  engine::Application::cachePath = std::string(scratch) + "/cache";

  int code = 0;
  {
    const std::string pack = std::string(scratch) + "/pack";
    // The server is handed a pointer to the builder, so the builder is declared first and
    // therefore outlives it.
    puzzle_assets::PackBuilder builder(pack, puzzle_assets::DefaultPackEntries());
    puzzle_assets::AssetServer server(pack, &builder);
    // Port 0 lets the system pick a free one, so runs side by side do not collide. The port
    // returned goes into the address below.
    const int port = server.Start(0);
    if (port <= 0) {
      std::fprintf(stderr, "gallery_screens: the asset server did not start\n");
      return 1;
    }
    // AssetServer() gives access to the shared setting itself, so this assignment is what the
    // missing picture's link reads further down.
    CatalogueSettings::AssetServer() = "http://127.0.0.1:" + std::to_string(port) + "/";

    auto host =
        engine::CreateHeadlessHost(engine::HostOptions{true, width, height, "gallery_screens"});
    engine::Engine engine;
    engine.SetScreenSize(width, height);
    engine::Random::Seed(3);
    engine::AdSettings ads;
    ads.online = false;
    BootGame(engine, AppManagers::Create, ads);
    engine.Frame(kDt, kDt);

    auto shoot = [&](const char* name) {
      std::string error;
      const std::string path = (out / name).string();
      if (!host->Screenshot(engine, path, &error)) {
        std::fprintf(stderr, "gallery_screens: %s: %s\n", path.c_str(), error.c_str());
        code = 1;
      } else {
        std::printf("%s\n", path.c_str());
      }
    };

    // Two saved boards, one finished, and a picture the server does not have.
    auto catalogue = ImageLinkManager::Instance();
    auto data = DataManager::Instance();
    // A reference, so replacing a link below changes the catalogue itself and not a copy.
    auto& links = catalogue->mainmenuLinkAsset.ImageLink;
    const int percents[] = {100, 35};
    // The first pass marks links[1] as 100% finished, the second links[2] as 35%. The slot and its
    // link key are pushed together, which keeps the two lists in step.
    for (int i = 0; i < 2; ++i) {
      SaveSlot slot;
      slot.rowNumber = 6;
      slot.slotIndex = i;
      slot.imageLink = links[i == 0 ? 1 : 2].link;
      slot.percentFinish = percents[i];
      data->saveFile.saveSlotList.push_back(slot);
      data->imageLinkKeys.push_back(slot.imageLink);
    }
    // Done before the scene is loaded, so the gallery is built with this link already in place and
    // its tile has a request that fails.
    links[5].link = CatalogueSettings::AssetServer() + "GameAssets/missing.jpg";

    engine::Ref<ScrollPuzzle> home;
    // The callback builds the page when the scene is loaded, not here. It captures a local by
    // reference, so it must not run after this block ends.
    engine.RegisterScene("GalleryScreens", [&] { home = BuildMainGallery(Page("Jigsaw Puzzle")); });
    engine.LoadSceneNow("GalleryScreens");
    // Six seconds, 360 frames, give the server time to make and send pictures on first request.
    Frames(engine, 6);
    shoot("gallery-home.png");

    engine::Ref<CategoriesScroll> category;
    engine.RegisterScene("CategoryScreens",
                         [&] { category = BuildCategoryGallery(Page("Nature")); });
    engine.LoadSceneNow("CategoryScreens");
    // Uses the Ref that the callback filled in, so it has to come after LoadSceneNow.
    category->SubCategoriesButton(2);
    Frames(engine, 1.5);
    shoot("gallery-category.png");
  }
  // Outside the block, so the server, engine and host are gone before their files are deleted.
  // With ec the call reports trouble there instead of throwing.
  std::filesystem::remove_all(scratch, ec);
  return code;
}
