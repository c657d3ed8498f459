// The menu's galleries in a real canvas in the headless engine, their thumbnails served over
// HTTP: what a player sees in each tile as rows fill, scroll, fail, come back and start over.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "asset_server.h"
#include "data/catalogue_settings.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "menu/categories_scroll.h"
#include "menu/puzzle_item.h"
#include "menu/scroll_puzzle.h"
#include "pack_builder.h"
#include "platform/net/image_loader.h"
#include "platform/net/network_reachability.h"
#include "platform/net/test_http_server.h"
#include "platform/render/camera.h"
#include "platform/services/analytics_client.h"
#include "platform/storage/json.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/text.h"
#include "scenes/board_art.h"
#include "scenes/gallery_view.h"
#include "support/game_scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Ref;

// An 8 x 8 PNG whose first pixel names picture n: what a tile shows is read back from it.
std::string NumberedPng(int n) {
  std::vector<uint8_t> px(8 * 8 * 4, 255);
  px[0] = static_cast<uint8_t>(n & 255);
  px[1] = static_cast<uint8_t>(n >> 8);
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
      },
      &out, 8, 8, 4, px.data(), 8 * 4);
  return out;
}

constexpr int kPlaceholder = -1, kFailed = -2, kNothing = -3;

class GalleryTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    savedServer_ = CatalogueSettings::AssetServer();
    engine::Application::cachePath = dataDir_ + "/cache";
  }
  void TearDown() override {
    engine::NetworkReachability::ForceOffline(false);
    GameSceneTest::TearDown();
    CatalogueSettings::AssetServer() = savedServer_;
    engine::Application::cachePath.clear();
  }

  // A new start with the asset server at `base` (the catalogue's links name it).
  void Boot(const std::string& base) {
    std::error_code ec;
    fs::remove_all(engine::Application::cachePath, ec);  // no picture from an earlier start
    CatalogueSettings::AssetServer() = base;
    StartEngine(1);
    RunFrames(1);  // the save file is read
  }

  static std::string Path(int n) { return "/t/" + std::to_string(n) + ".png"; }
  // n served pictures, picture i at Path(i).
  std::vector<ImageLink> Served(int n, int from = 0) {
    std::vector<ImageLink> links;
    for (int i = from; i < from + n; ++i) {
      server_.Serve(Path(i), NumberedPng(i));
      links.push_back({server_.Url(Path(i))});
    }
    return links;
  }
  void UseHomeList(std::vector<ImageLink> links) {
    auto catalogue = ImageLinkManager::Instance();
    catalogue->mainmenuLinkAsset.ImageLink = std::move(links);
    catalogue->mainmenuTextureContainer.assign(catalogue->mainmenuLinkAsset.ImageLink.size(),
                                               nullptr);
  }
  void UseCategory(int index, std::vector<ImageLink> links) {
    auto catalogue = ImageLinkManager::Instance();
    catalogue->categoryLinkAsset[index - 1].ImageLink = std::move(links);
    catalogue->GetMainTexture(index)->assign(
        catalogue->categoryLinkAsset[index - 1].ImageLink.size(), nullptr);
  }

  // The menu's canvas with the container the shell leaves for a gallery, 1300 units tall.
  template <class Gallery>
  Ref<Gallery> Show(Ref<Gallery> (*build)(engine::Transform*)) {
    Ref<Gallery> made;
    engine_->RegisterScene("GalleryTest", [&] {
      auto cam = GameObject::Create("Main Camera");
      cam->tag = "MainCamera";
      cam->transform()->SetPosition({0, 0, -10});
      cam->AddComponent<engine::Camera>();
      auto canvas = engine::CreateUIObject("Canvas", nullptr);
      canvas->AddComponent<engine::Canvas>()->SetSortingLayerName("UI");
      canvas->AddComponent<engine::CanvasScaler>()->screenMatchMode =
          engine::CanvasScaler::ScreenMatchMode::Expand;
      auto container = engine::CreateUIObject("MainGallery", canvas->transform());
      auto* rt = static_cast<engine::RectTransform*>(container->transform());
      rt->SetAnchors({0, 0}, {1, 1});
      rt->SetOffsetMin({0, 200});
      rt->SetOffsetMax({0, -900});
      made = build(container->transform());
      made->onChoose = [this](engine::RawImage& picture, const std::string& link) {
        chosen_.push_back({Shown(&picture), link});
      };
    });
    engine_->LoadSceneNow("GalleryTest");
    list_ = made->infiniteScroll;
    return made;
  }

  // What a picture shows: its number, the placeholder, the failure picture or nothing.
  static int Shown(const engine::RawImage* picture) {
    if (!picture || !picture->texture) return kNothing;
    const auto& t = picture->texture;
    if (t == board_art::PicturePlaceholder()) return kPlaceholder;
    if (t == ImageLinkManager::Instance()->failedToLoadImage) return kFailed;
    return Number(t);
  }

  Ref<PuzzleItem> Row(int row) const {
    GameObject* view = list_->viewOf(row);
    return view ? view->GetComponent<PuzzleItem>() : Ref<PuzzleItem>();
  }
  // What tile `half` of `row` shows (kNothing without a view).
  int Tile(int row, int half) const {
    auto item = Row(row);
    if (!item) return kNothing;
    return Shown((half ? item->imgPuzzle2 : item->imgPuzzle1).get());
  }

  // Frames, a little apart so the server's answers come, until `done` or `seconds` of wall time.
  bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Every tile with a view shows its own picture or waits for it.
  void ExpectEveryTileShowsItsOwnPicture() {
    for (int row : list_->rowsWithViews())
      for (int half = 0; half < 2; ++half) {
        const int shown = Tile(row, half);
        EXPECT_TRUE(shown == 2 * row + half || shown == kPlaceholder)
            << "row " << row << " half " << half << " shows " << shown;
      }
  }
  // Rows first to last show pictures from + 2 * row and from + 2 * row + 1.
  bool RowsShowTheirPictures(int first, int last, int from = 0) {
    for (int row = first; row <= last; ++row)
      if (Tile(row, 0) != from + 2 * row || Tile(row, 1) != from + 2 * row + 1) return false;
    return true;
  }
  static int Number(const engine::TexturePtr& t) {
    return t && t->pixels.size() >= 2 ? t->pixels[0] | (t->pixels[1] << 8) : kNothing;
  }

  void Tap(const std::string& name) {
    auto go = GameObject::Find(name);
    ASSERT_TRUE(go) << name;
    engine::Vector2 at;
    ASSERT_TRUE(engine::UiScreenCenter(*go, at)) << name;
    Down(at);
    RunFrames(1);
    Up();
    RunFrames(1);
  }

  void Save(const std::string& link, int percent) {
    auto data = DataManager::Instance();
    SaveSlot slot;
    slot.rowNumber = 6;
    slot.slotIndex = static_cast<int>(data->saveFile.saveSlotList.size());
    slot.imageLink = link;
    slot.percentFinish = percent;
    data->saveFile.saveSlotList.push_back(slot);
    data->imageLinkKeys.push_back(link);
  }

  struct Choice {
    int shown;
    std::string link;
  };
  std::vector<Choice> chosen_;
  engine::TestHttpServer server_;
  Ref<engine::RecyclingList> list_;
  std::string savedServer_;
};

}  // namespace

// floor(n / 2) rows: an odd last link is never shown, nor asked for; every picture lands in its
// own tile, each its own texture (the shared loader is not the preview's one-texture loader).
TEST_F(GalleryTest, RowsOfTwoEachPictureInItsOwnTile) {
  for (int n : {7, 1, 0}) {
    SCOPED_TRACE(n);
    Boot(server_.Url("/"));
    const int from = 100 * n;
    UseHomeList(Served(n, from));
    auto gallery = Show(&BuildMainGallery);
    RunFrames(1);
    ASSERT_EQ(list_->rowCount(), n / 2);
    ASSERT_TRUE(RunUntil([&] { return RowsShowTheirPictures(0, n / 2 - 1, from); }));
    const auto& cache = ImageLinkManager::Instance()->mainmenuTextureContainer;
    std::set<engine::Texture*> distinct;
    for (int i = 0; i < n / 2 * 2; ++i) distinct.insert(cache[i].get());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(n / 2 * 2));
    EXPECT_FALSE(distinct.count(nullptr));
    if (n % 2) {
      EXPECT_FALSE(cache[n - 1]);
      EXPECT_EQ(server_.Hits(Path(from + n - 1)), 0);
    }
    const auto state = gallery->StateJson();
    EXPECT_EQ(state["rows"], n / 2);
    EXPECT_EQ(state["cached"], n / 2 * 2);
    EXPECT_EQ(state["queued"], 0);
    EXPECT_EQ(state["visible"].size(), static_cast<size_t>(n / 2 * 2));
  }
}

// Rows scrolled past while their pictures were still queued: a picture that comes while its
// row's view shows another row stays out of it (and so does its mark); back at those rows the
// cached pictures show at once. Rows jumped over are first visits when they come. A new
// screen shape lays the rows out again, each tile still with its own picture.
TEST_F(GalleryTest, ScrollingAwayAndBack) {
  Boot(server_.Url("/"));
  auto links = Served(60);
  UseHomeList(links);
  Save(links[3].link, 35);  // row 1's right picture, asked for before the jump
  auto gallery = Show(&BuildMainGallery);
  RunFrames(1);
  const std::vector<int> top = list_->rowsWithViews();
  ASSERT_GE(top.size(), 3u);
  list_->ScrollToRow(24);  // the first rows' downloads are still queued
  auto marks = [&] {
    for (int row : list_->rowsWithViews())
      for (int half = 0; half < 2; ++half) {
        auto item = Row(row);
        const bool shown =
            (half ? item->percentImage2 : item->percentImage1)->gameObject()->activeSelf();
        EXPECT_EQ(shown, row == 1 && half == 1) << "row " << row << " half " << half;
      }
  };
  ASSERT_TRUE(RunUntil([&] {
    ExpectEveryTileShowsItsOwnPicture();
    marks();
    const auto& cache = ImageLinkManager::Instance()->mainmenuTextureContainer;
    return cache[2 * top.back() + 1] && RowsShowTheirPictures(24, 26);
  }));
  // Back at the top: the pictures that came while away show in the frame of the scroll.
  list_->ScrollToTop();
  EXPECT_TRUE(RowsShowTheirPictures(top.front(), top.back()));
  auto item = Row(1);
  ASSERT_TRUE(item->percentImage2->gameObject()->activeSelf());
  EXPECT_EQ(item->percentImage2->sprite, gallery->imgNotTick);
  EXPECT_EQ(item->percentText2->text, "35%");
  // Rows 10 and 11 were jumped over: they load when they come.
  list_->ScrollToRow(10);
  ASSERT_TRUE(RunUntil([&] {
    ExpectEveryTileShowsItsOwnPicture();
    return RowsShowTheirPictures(10, 11);
  }));
  // A 16:9 screen: the rows grow with the wider canvas.
  engine_->SetScreenSize(1080, 1920);
  RunFrames(2);
  ExpectEveryTileShowsItsOwnPicture();
  EXPECT_NEAR(list_->rowTop(1) - list_->rowTop(0),
              gallery_view::kRowHeight * 2.2222223f / (1920.0f / 1080), 1.0f);
  list_->ScrollToRow(10);
  EXPECT_TRUE(RowsShowTheirPictures(10, 11));
}

// Offline, a first visit shows the failure picture, which cannot be chosen, and asks for
// nothing; online again, the revisited row shows the placeholder until the gallery starts over.
// A placeholder cannot be chosen either; a shown picture can, while others still load.
TEST_F(GalleryTest, OfflineFirstVisitThenOnlineAgain) {
  Boot(server_.Url("/"));
  UseHomeList(Served(40));
  engine::NetworkReachability::ForceOffline(true);
  auto gallery = Show(&BuildMainGallery);
  RunFrames(5);
  EXPECT_EQ(Tile(0, 0), kFailed);
  EXPECT_EQ(Tile(0, 1), kFailed);
  Tap("PuzzleItem(0).left");
  EXPECT_TRUE(chosen_.empty());

  engine::NetworkReachability::ForceOffline(false);
  list_->ScrollToRow(6);
  list_->ScrollToTop();
  RunFrames(30);
  EXPECT_EQ(Tile(0, 0), kPlaceholder);
  EXPECT_EQ(Tile(0, 1), kPlaceholder);
  EXPECT_EQ(server_.Hits(Path(0)), 0);
  Tap("PuzzleItem(0).right");
  EXPECT_TRUE(chosen_.empty());

  gallery->ClearQueue();
  ASSERT_TRUE(RunUntil([&] { return Tile(0, 0) == 0; }));
  ASSERT_GT(gallery->StateJson()["queued"].get<int>(), 0);  // the others still to come
  Tap("PuzzleItem(0).left");
  ASSERT_EQ(chosen_.size(), 1u);
  EXPECT_EQ(chosen_[0].shown, 0);
  EXPECT_EQ(chosen_[0].link, server_.Url(Path(0)));
  ASSERT_TRUE(RunUntil([&] { return RowsShowTheirPictures(0, 2); }));
}

// A saved finished picture carries the check mark and no per cent; an unfinished one its per
// cent on the dark pill; one never played no mark. In the state dump too.
TEST_F(GalleryTest, ProgressMarks) {
  Boot(server_.Url("/"));
  auto links = Served(4);
  UseHomeList(links);
  Save(links[0].link, 100);
  Save(links[1].link, 35);
  auto gallery = Show(&BuildMainGallery);
  ASSERT_TRUE(RunUntil([&] { return RowsShowTheirPictures(0, 1); }));
  const struct {
    int row, half;
    bool marked;
    engine::SpritePtr sprite;
    bool label;
    std::string text;
  } cases[] = {{0, 0, true, gallery->imgTick, false, ""},
               {0, 1, true, gallery->imgNotTick, true, "35%"},
               {1, 0, false, nullptr, false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(2 * c.row + c.half);
    auto item = Row(c.row);
    const auto& mark = c.half ? item->percentImage2 : item->percentImage1;
    const auto& label = c.half ? item->percentText2 : item->percentText1;
    ASSERT_EQ(mark->gameObject()->activeInHierarchy(), c.marked);
    if (c.marked) {
      EXPECT_EQ(mark->sprite, c.sprite);
    }
    EXPECT_EQ(label->gameObject()->activeInHierarchy(), c.label);
    if (c.label) {
      EXPECT_EQ(label->text, c.text);
    }
  }
  const auto visible = gallery->StateJson()["visible"];
  ASSERT_EQ(visible.size(), 4u);
  EXPECT_EQ(visible[0]["name"], "PuzzleItem(0).left");
  EXPECT_EQ(visible[0]["percent"], 100);
  EXPECT_EQ(visible[0]["finished"], true);
  EXPECT_EQ(visible[1]["name"], "PuzzleItem(0).right");
  EXPECT_EQ(visible[1]["percent"], 35);
  EXPECT_EQ(visible[1]["finished"], false);
  EXPECT_TRUE(visible[2]["percent"].is_null());
  EXPECT_EQ(visible[2]["link"], links[2].link);
  EXPECT_EQ(visible[2]["ready"], true);
}

// A category button shows its list from the top and logs its analytics key; a number outside
// 1 to 17 starts the shown category over and logs nothing.
TEST_F(GalleryTest, CategoryButtons) {
  Boot(server_.Url("/"));
  engine::AnalyticsClient::Default().SetCollectionEnabled(true);
  UseCategory(17, Served(6, 0));
  UseCategory(1, Served(5, 100));
  auto gallery = Show(&BuildCategoryGallery);
  RunFrames(1);
  EXPECT_EQ(list_->rowCount(), 0);  // nothing before the first choice
  const struct {
    int index;
    int rows;
    int firstPicture;
    const char* key;
  } cases[] = {{17, 3, 0, "3ds_categories"},
               {1, 2, 100, "city_categories"},
               {0, 2, 100, nullptr},
               {18, 2, 100, nullptr}};
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    gallery->SubCategoriesButton(c.index);
    EXPECT_EQ(list_->rowCount(), c.rows);
    ASSERT_TRUE(RunUntil([&] { return Tile(0, 0) == c.firstPicture; }));
    if (c.key) expected.push_back(c.key);
  }
  EXPECT_EQ(gallery->currentSubIndex, 1);
  std::vector<std::string> logged;
  std::ifstream in(engine::AnalyticsClient::FilePath());
  for (std::string line; std::getline(in, line);) {
    nlohmann::json record;
    ASSERT_TRUE(engine::ParseJson(line, record)) << line;
    if (record["event"] == "open_categories") logged.push_back(record["params"]["categories_name"]);
  }
  EXPECT_EQ(logged, expected);
}

// The download under way when the category changes, or when the page is hidden, is stopped
// with its queue: its late answer lands in no cache, and the new list's tiles show their own
// pictures (a category chosen while the page is hidden loads once it is shown).
TEST_F(GalleryTest, AStartOverOrAHiddenPageDropsTheDownloadUnderWay) {
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "another category");
    Boot(server_.Url("/"));
    const int city = hide ? 200 : 400, nature = city + 100;
    UseCategory(1, Served(6, city));
    UseCategory(2, Served(6, nature));
    engine::TestHttpServer::Route slow;
    slow.body = NumberedPng(city);
    slow.contentType = "image/png";
    slow.delayMs = 400;
    server_.Set(Path(city), slow);
    auto gallery = Show(&BuildCategoryGallery);
    gallery->SubCategoriesButton(1);
    ASSERT_TRUE(RunUntil([&] { return server_.Hits(Path(city)) == 1; }));
    if (hide)
      gallery->gameObject()->SetActive(false);
    else
      gallery->SubCategoriesButton(2);
    // Well past the slow answer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    RunUntil([&] { return std::chrono::steady_clock::now() > until; });
    auto catalogue = ImageLinkManager::Instance();
    for (const auto& t : *catalogue->GetMainTexture(1)) EXPECT_FALSE(t) << Number(t);
    const int shown = hide ? city : nature;
    if (hide) {  // chosen while hidden, then shown
      gallery->SubCategoriesButton(1);
      gallery->gameObject()->SetActive(true);
    }
    ASSERT_TRUE(RunUntil([&] { return RowsShowTheirPictures(0, 2, shown); }));
    const auto& cache = *catalogue->GetMainTexture(hide ? 1 : 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Number(cache[i]), shown + i);
  }
}

// A thumbnail that never comes, an error answer and a body that is no picture each end in the
// failure picture (which cannot be chosen, and is tried again after a start over), and the
// pictures after it still come.
TEST_F(GalleryTest, ThumbnailsThatFailGiveWayToTheFailurePicture) {
  for (const char* kind : {"stall", "error", "not a picture"}) {
    SCOPED_TRACE(kind);
    Boot(server_.Url("/"));
    UseHomeList(Served(6));
    const std::string what = kind;
    if (what == "stall")
      server_.Stall(Path(0));
    else if (what == "error")
      server_.Serve(Path(0), "", 500);
    else
      server_.Serve(Path(0), "<html>moved</html>");
    auto gallery = Show(&BuildMainGallery);
    gallery->thumbnailTimeoutSeconds = 0.5;
    // Well before the stalled answer would come.
    ASSERT_TRUE(RunUntil([&] { return Tile(0, 0) == kFailed && RowsShowTheirPictures(1, 2); }, 5));
    EXPECT_EQ(Tile(0, 1), 1);
    EXPECT_FALSE(ImageLinkManager::Instance()->mainmenuTextureContainer[0]);
    Tap("PuzzleItem(0).left");
    EXPECT_TRUE(chosen_.empty());
    server_.Serve(Path(0), NumberedPng(0));
    gallery->ClearQueue();
    ASSERT_TRUE(RunUntil([&] { return Tile(0, 0) == 0; }));
  }
}

// The home gallery on the real catalogue and the picture pack's server: the first row shows the
// pack's thumbnails, kept on the disk for the next start, and a tap chooses the picture shown.
TEST_F(GalleryTest, TheHomeGalleryShowsThePacksThumbnails) {
  const std::string pack = dataDir_ + "/pack";
  puzzle_assets::PackBuilder builder(pack, puzzle_assets::DefaultPackEntries());
  puzzle_assets::AssetServer assets(pack, &builder);
  const int port = assets.Start(0);
  ASSERT_GT(port, 0);
  Boot("http://127.0.0.1:" + std::to_string(port) + "/");
  auto gallery = Show(&BuildMainGallery);
  const auto& links = ImageLinkManager::Instance()->mainmenuLinkAsset.ImageLink;
  ASSERT_GT(links.size(), 1000u);
  auto shows = [&](int half) {
    auto item = Row(0);
    if (!item) return false;
    const auto& picture = half ? item->imgPuzzle2 : item->imgPuzzle1;
    return picture->texture && picture->texture->width == puzzle_assets::kThumbnailSize &&
           picture->texture->name == links[half].link;
  };
  ASSERT_TRUE(RunUntil([&] { return shows(0) && shows(1); }, 30));
  EXPECT_EQ(list_->rowCount(), static_cast<int>(links.size() / 2));
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(fs::is_regular_file(engine::ImageLoader::CacheFilePath(links[i].link)));
  Tap("PuzzleItem(0).right");
  ASSERT_EQ(chosen_.size(), 1u);
  EXPECT_EQ(chosen_[0].link, links[1].link);
  assets.Stop();
}
