#include "platform/storage/background_file_writer.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/temp_folder.h"

namespace engine {
namespace {

TEST(BackgroundFileWriter, TheNewestTextReachesTheDiskAndEachWriteReportsOnce) {
  TempFolder dir;
  BackgroundFileWriter writer;
  const std::string big(1 << 20, 'x');  // long enough for later texts to queue behind it
  for (int i = 0; i < 200; ++i) writer.Submit(dir / "save.json", big + std::to_string(i));
  writer.Flush();
  EXPECT_EQ(dir.Read("save.json"), big + "199");
  EXPECT_EQ(dir.List(), std::vector<std::string>({"save.json"}));
  const auto results = writer.TakeResults();
  // Texts replaced while waiting are never written, so fewer writes than texts; all succeeded.
  ASSERT_GE(results.size(), 1u);
  EXPECT_LE(results.size(), 200u);
  for (const auto& r : results) EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(writer.TakeResults().empty());

  // A missing folder is made; a file where the folder should be fails the write.
  writer.Submit(dir / "new-folder/save.json", "made");
  dir.Write("not-a-folder", "a file");
  writer.Submit(dir / "not-a-folder/save.json", "lost");
  writer.Flush();
  EXPECT_EQ(dir.Read("new-folder/save.json"), "made");
  const auto failed = writer.TakeResults();
  ASSERT_FALSE(failed.empty());
  EXPECT_FALSE(failed.back().ok);
  EXPECT_NE(failed.back().error.find("not-a-folder"), std::string::npos) << failed.back().error;
  EXPECT_EQ(dir.Read("save.json"), big + "199");
}

TEST(BackgroundFileWriter, DestructionWritesWhatStillWaits) {
  TempFolder dir;
  {
    auto writer = std::make_unique<BackgroundFileWriter>();
    writer->Submit(dir / "a.json", std::string(1 << 20, 'a'));
    writer->Submit(dir / "a.json", "last");
  }
  EXPECT_EQ(dir.Read("a.json"), "last");
  BackgroundFileWriter unused;  // never started: nothing to join
  unused.Flush();
  EXPECT_TRUE(unused.TakeResults().empty());
}

}  // namespace
}  // namespace engine
