/*
 * Runs the picture catalogue against the real asset folder, with the app's own data going to a
 * temporary one. Each test builds an engine, then creates the manager and reads its lists straight
 * away, without a frame in between, so the lists must be filled by the time creation returns. The
 * log capture lets a test count what was reported while loading.
 */
#include "data/image_link_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "data/catalogue_settings.h"
#include "data/extension_methods.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/storage/player_prefs.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

class CatalogueTest : public ::testing::Test {
 protected:
  // The paths are static and outlive a test. Setting both here undoes the change made by the test
  // that points assetsPath at its own damaged copy.
  void SetUp() override {
    fs::create_directories(dir_ / "data");
    engine::Application::assetsPath = PUZZLE_ASSETS_DIR;
    engine::Application::persistentDataPath = dir_ / "data";
  }
  engine::TempFolder dir_{"puzzle-catalogue"};
  engine::LogCapture log_;
};

TEST_F(CatalogueTest, ReadsEveryListAndShufflesTheHomeList) {
  engine::Engine e;
  // Seeded before the manager exists, because creating it already shuffles. A fixed seed makes the
  // comparison of the two orders below come out the same on every run.
  engine::Random::Seed(1);
  auto cat = CreateImageLinkManagerObject();
  size_t total = 0;
  std::set<std::string> distinct;
  // Categories count from 1 in GetMainTexture but from 0 in the arrays: category 1 is checked
  // against index 0. Numbers outside the range, 0 and 18 below, give null.
  for (int i = 1; i <= ImageLinkManager::kCategoryCount; ++i) {
    const auto& list = cat->categoryLinkAsset[i - 1].ImageLink;
    EXPECT_GE(list.size(), 70u) << ImageLinkManager::kCategoryNames[i - 1];
    EXPECT_EQ(cat->GetMainTexture(i)->size(), list.size());
    total += list.size();
    for (const auto& l : list) distinct.insert(l.link);
  }
  EXPECT_GT(total, 1100u);
  EXPECT_EQ(distinct.size(), total);  // each link a distinct picture
  EXPECT_EQ(cat->mainmenuLinkAsset.ImageLink.size(), total);
  EXPECT_EQ(cat->mainmenuTextureContainer.size(), total);
  EXPECT_EQ(cat->thisMonthLinkAsset.ImageLink.size(), 31u);
  EXPECT_EQ(cat->holidaysTextureCotainer.size(), cat->holidayLinkAsset.ImageLink.size());
  EXPECT_EQ(cat->GetMainTexture(12), &cat->holidaysTextureCotainer);
  EXPECT_EQ(cat->GetMainTexture(0), nullptr);
  EXPECT_EQ(cat->GetMainTexture(18), nullptr);
  // The fallback of -1 differs from both expected values, so a key that was never stored fails the
  // check.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("back_to_menu_count", -1), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("pop_up_max_show", -1), 5);
  // Another start orders the home list differently.
  std::vector<std::string> first;
  for (const auto& l : cat->mainmenuLinkAsset.ImageLink) first.push_back(l.link);
  // Emptied first, so that what the list holds afterwards comes from this OnInit alone. The
  // generator is not seeded again and goes on from where the first shuffle left it.
  cat->mainmenuLinkAsset.ImageLink.clear();
  cat->OnInit();
  std::vector<std::string> second;
  for (const auto& l : cat->mainmenuLinkAsset.ImageLink) second.push_back(l.link);
  EXPECT_NE(first, second);
  // A second catalogue removes itself.
  auto again = CreateImageLinkManagerObject();
  e.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_FALSE(again.alive());
  EXPECT_EQ(ImageLinkManager::Instance().get(), cat.get());
}

TEST_F(CatalogueTest, LinkRewriting) {
  engine::Engine e;
  auto cat = CreateImageLinkManagerObject();
  const std::string base = CatalogueSettings::AssetServer();
  // The source prefix gives way to the asset server and the thumbnail folder, and 300x300 becomes
  // 1280x1280. ToLink1280x1280 then only has to take "-Thumbnail" out of the folder name.
  const std::string art = cat->ReplaceLinkFirebaseStorage(
      std::string(CatalogueSettings::SOURCE_HOST_PREFIX) + "ArtAsset_007_300x300.jpg", "ArtAsset");
  EXPECT_EQ(art,
            base + "GameAssets/Quarnival/quarnival-Thumbnail/ArtAsset/ArtAsset_007_1280x1280.jpg");
  EXPECT_EQ(ExtensionMethods::ToLink1280x1280(art),
            base + "GameAssets/Quarnival/quarnival/ArtAsset/ArtAsset_007_1280x1280.jpg");
  // A link from another host keeps its host and path; only the size in its name changes, and the
  // folder argument leaves no trace.
  EXPECT_EQ(cat->ReplaceLinkFirebaseStorage("https://elsewhere.example/a_300x300.png", "ArtAsset"),
            "https://elsewhere.example/a_1280x1280.png");
  EXPECT_EQ(cat->ReplaceMonthLinkFirebaseStorage(
                std::string(CatalogueSettings::SOURCE_HOST_PREFIX) + "May_03_300x300.jpg", "May"),
            base + "GameAssets/Quarnival/quarnival-Thumbnail/MonthofYear/May/May_03_1280x1280.jpg");
  // Every catalogue link was rewritten to the asset server.
  for (const auto& l : cat->cityLinkAsset.ImageLink) EXPECT_EQ(l.link.rfind(base, 0), 0u);
}

TEST_F(CatalogueTest, MonthNames) {
  // 1 to 12 are the valid months; 0, 13 and -4 all fall back to January.
  const std::vector<std::pair<int, std::string>> cases = {{0, "January"},  {1, "January"},
                                                          {2, "February"}, {12, "December"},
                                                          {13, "January"}, {-4, "January"}};
  for (const auto& [m, name] : cases) EXPECT_EQ(ImageLinkManager::GetMonthName(m), name) << m;
}

TEST_F(CatalogueTest, AMissingOrBrokenResourceEmptiesOnlyItsList) {
  // A copy of the assets with one list missing and one broken.
  fs::path assets = dir_ / "assets";
  fs::copy(PUZZLE_ASSETS_DIR, assets, fs::copy_options::recursive);
  fs::remove(assets / "FoodAsset.json");
  // The text stops before the link's value, so it cannot be parsed. The temporary stream closes at
  // the end of the statement, which puts the text on disk before the manager reads it.
  std::ofstream(assets / "SpaceAsset.json") << "{\"ImageLink\": [{\"link\": ";
  engine::Application::assetsPath = assets.string();
  engine::Engine e;
  auto cat = CreateImageLinkManagerObject();
  EXPECT_TRUE(cat->foodLinkAsset.ImageLink.empty());
  EXPECT_TRUE(cat->spaceLinkAsset.ImageLink.empty());
  EXPECT_GE(cat->cityLinkAsset.ImageLink.size(), 70u);
  int missing = 0, broken = 0;
  for (const auto& l : log_.lines()) {
    missing += l.find("[catalogue.missing]") != std::string::npos;
    broken += l.find("[catalogue.broken]") != std::string::npos;
  }
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(broken, 1);
}
