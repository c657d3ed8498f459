/*
 * Checks the table that ties layer numbers to names, and the bit masks built from it. The table is
 * shared by the whole process, so names registered in a test stay taken; each test therefore uses
 * names of its own. Refused or unknown names show up in the captured log, whose line count is part
 * of what is tested.
 */
#include "platform/physics/layer_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/debug.h"
#include "support/log_capture.h"

namespace engine {
namespace {

TEST(LayerMask, BuiltInLayersReadBothWays) {
  struct Case {
    int layer;
    const char* name;
  } cases[] = {{0, "Default"}, {2, "Ignore Raycast"}, {5, "UI"}};
  for (const auto& c : cases) {
    EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
    EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
  }
  // The engine names no layer of a game: those wait for the game to register them.
  for (int layer : {1, 3, 4, 6, 7, 8, 9, 10}) EXPECT_EQ(LayerMask::LayerToName(layer), "") << layer;
  EXPECT_EQ(LayerMask::NameToLayer("ui"), -1);  // names are exact
  // Unnamed layers read as "", but the way back gives -1 and not one of those layers.
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);
  EXPECT_EQ(LayerMask::LayerToName(31), "");
  // A mask has 32 bits, so 32 and -1 are out of range; they read like an unnamed layer.
  EXPECT_EQ(LayerMask::LayerToName(32), "");
  EXPECT_EQ(LayerMask::LayerToName(-1), "");
}

TEST(LayerMask, MasksCombineNamedLayersAndSkipUnknownOnesLoudlyOnce) {
  ASSERT_TRUE(LayerMask::Register(8, "MaskTestPieces"));
  ASSERT_TRUE(LayerMask::Register(9, "MaskTestTray"));
  LogCapture log;
  EXPECT_EQ(LayerMask::GetMask("MaskTestPieces"), 1 << 8);
  // Each name adds the bit of its layer: 256 + 512 + 32 = 800.
  EXPECT_EQ(LayerMask::GetMask("MaskTestPieces", "MaskTestTray", "UI"),
            (1 << 8) | (1 << 9) | (1 << 5));
  EXPECT_EQ(LayerMask::GetMask(std::string("Default"), "MaskTestPieces"), 1 | (1 << 8));
  EXPECT_TRUE(log.lines().empty());
  // A name of its own each run: the report is once per process.
  static int run = 0;
  const std::string unknown = "NoSuchLayer" + std::to_string(++run);
  // An unknown name adds no bit and leaves the others in force; alone it gives 0, which matches no
  // layer.
  EXPECT_EQ(LayerMask::GetMask("MaskTestPieces", unknown), 1 << 8);
  EXPECT_EQ(LayerMask::GetMask(unknown), 0);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("[physics.layer-unknown]", 0), 0u) << log.lines()[0];
}

TEST(LayerMask, RegisterNamesAFreeLayerOnlyOnce) {
  LogCapture log;
  ASSERT_TRUE(LayerMask::Register(30, "LayerMaskTestBoard"));
  EXPECT_TRUE(LayerMask::Register(30, "LayerMaskTestBoard"));  // same pair again
  EXPECT_EQ(LayerMask::NameToLayer("LayerMaskTestBoard"), 30);
  EXPECT_EQ(LayerMask::GetMask("LayerMaskTestBoard"), static_cast<int>(1u << 30));
  EXPECT_TRUE(log.lines().empty());

  // A refused call changes neither side of the table and logs one line, hence five lines for the
  // five calls.
  EXPECT_FALSE(LayerMask::Register(30, "LayerMaskTestOther"));  // layer taken
  EXPECT_FALSE(LayerMask::Register(29, "LayerMaskTestBoard"));  // name taken
  EXPECT_FALSE(LayerMask::Register(5, "Pieces"));               // built-in layer
  EXPECT_FALSE(LayerMask::Register(32, "LayerMaskTestHigh"));
  EXPECT_FALSE(LayerMask::Register(28, ""));
  EXPECT_EQ(LayerMask::LayerToName(30), "LayerMaskTestBoard");
  EXPECT_EQ(LayerMask::LayerToName(29), "");
  EXPECT_EQ(LayerMask::LayerToName(5), "UI");
  ASSERT_EQ(log.lines().size(), 5u);
  for (const auto& l : log.lines()) EXPECT_EQ(l.rfind("[physics.layer-taken]", 0), 0u) << l;
}

}  // namespace
}  // namespace engine
