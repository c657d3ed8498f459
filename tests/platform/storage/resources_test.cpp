/*
 * Checks how Resources turns a name into a file below Application::assetsPath and loads its text.
 * The fixture builds a small assets tree, with one file placed outside it, and restores the static
 * path afterwards. Refused and missing names must each log one line and leave the output string
 * alone.
 */
#include "platform/storage/resources.h"

#include <gtest/gtest.h>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Application::assetsPath;
    Application::assetsPath = root / "assets";
    root.Write("secret.txt", "outside the assets");  // what an escaping name would reach
    root.Write("assets/catalogue.json", "{\"packs\": []}");
    root.Write("assets/notes.txt", "plain");
    root.Write("assets/both", "bare");
    root.Write("assets/both.txt", "with extension");
    root.Write("assets/levels/one.json", "[1]");
    // The two dots are part of a file name, not a step to the parent, so a search for ".."
    // anywhere in the name would wrongly refuse it.
    root.Write("assets/v1..2.txt", "dots in a name");
    // Makes sub a folder, so that a name can exist without being a file to load.
    root.Write("assets/sub/x", "");
  }
  void TearDown() override { Application::assetsPath = saved_; }

  TempFolder root;
  LogCapture log;

 private:
  std::string saved_;
};

TEST_F(ResourcesTest, FindsNamesWithOrWithoutTheirExtension) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {{"catalogue", "{\"packs\": []}"},
               {"catalogue.json", "{\"packs\": []}"},
               {"notes", "plain"},
               {"both", "bare"},  // the bare name comes first
               {"levels/one", "[1]"},
               {"v1..2", "dots in a name"}};
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(Resources::LoadText(c.name, out)) << c.name;
    EXPECT_EQ(out, c.want) << c.name;
  }
  EXPECT_EQ(Resources::Locate("levels/one"), root / "assets/levels/one.json");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ResourcesTest, RefusesNamesThatCouldLeaveTheAssetsFolder) {
  const char* bad[] = {"../secret", "../secret.txt", "levels/../../secret",
                       "..",        "/etc/hostname", "levels\\one",
                       ""};
  for (const char* name : bad) {
    log.Clear();
    std::string out = "untouched";
    EXPECT_FALSE(Resources::LoadText(name, out)) << name;
    EXPECT_EQ(out, "untouched") << name;
    ASSERT_EQ(log.lines().size(), 1u) << name;
    EXPECT_EQ(log.lines()[0].rfind("[resources.bad-name]", 0), 0u) << log.lines()[0];
    // Called after the log count, so a line logged by Locate cannot disturb it.
    EXPECT_EQ(Resources::Locate(name), "") << name;
  }
}

TEST_F(ResourcesTest, MissingResourcesAndFoldersAreReported) {
  for (const char* name : {"nothing", "sub", "levels/two"}) {
    log.Clear();
    std::string out = "untouched";
    EXPECT_FALSE(Resources::LoadText(name, out)) << name;
    EXPECT_EQ(out, "untouched");
    ASSERT_EQ(log.lines().size(), 1u) << name;
    EXPECT_EQ(log.lines()[0].rfind("[resources.missing]", 0), 0u) << log.lines()[0];
  }
}

}  // namespace
}  // namespace engine
