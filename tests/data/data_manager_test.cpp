#include "data/data_manager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <future>
#include <memory>
#include <regex>

#include "data/save_file_format.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/storage/file_system.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kFile = "SaveFile.json";

// A board of 10 x 10 (so that `percent` pieces home give `percent`), its first pieces home.
SaveSlot Slot(const std::string& link, int percent = 0, int rows = 10) {
  SaveSlot s;
  s.rowNumber = rows;
  s.totalCorner = 4 * (rows - 1);
  s.imageLink = link;
  s.percentFinish = percent;
  s.puzzleDataList.assign(rows * rows, PuzzleData{false, true, -12.5f, 3.25f, 0});
  for (int i = 0; i < std::min(percent, rows * rows); ++i)
    s.puzzleDataList[i] = PuzzleData{true, false, 0, 0, 0};
  for (int i = 0; i < rows * rows; ++i)
    s.totalCornerNotInPos +=
        !s.puzzleDataList[i].isInRightSpot && SaveFileFormat::IsBorderCell(i, rows);
  return s;
}

std::vector<std::string> Links(const std::vector<SaveSlot>& slots) {
  std::vector<std::string> out;
  for (const SaveSlot& s : slots) out.push_back(s.imageLink);
  return out;
}

class DataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Application::persistentDataPath = dir_.path(); }
  void TearDown() override { engine_.reset(); }

  // A new app run: a fresh engine whose data manager reads the file on the first frame.
  DataManager& Start() {
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    manager_ = CreateDataManagerObject(engine_->persistentScene());
    engine_->Frame(1.0 / 60, 1.0 / 60);
    return *manager_;
  }

  // The file as the disk has it once the writes under way are done.
  std::string Disk() {
    if (manager_.alive()) manager_->FlushWrites();
    return dir_.Read(kFile);
  }
  SaveFile OnDisk() {
    auto r = SaveFileFormat::Read(Disk());
    EXPECT_TRUE(r.intact) << r.problem;
    return r.file;
  }
  int Lines(const std::string& id) const {
    int n = 0;
    for (const auto& l : log_.lines()) n += l.rfind(id, 0) == 0;
    return n;
  }
  std::vector<std::string> Aside() const {
    std::vector<std::string> out;
    for (const auto& name : dir_.List())
      if (std::regex_match(name, std::regex(R"(SaveFile\.json\.broken-\d{8}-\d{6}(-\d+)?)")))
        out.push_back(name);
    return out;
  }

  engine::TempFolder dir_;
  std::unique_ptr<engine::Engine> engine_;
  engine::Ref<DataManager> manager_;
  engine::LogCapture log_;
};

TEST_F(DataManagerTest, FirstStartSecondSlotAndReplacement) {
  DataManager& dm = Start();
  EXPECT_EQ(dm.SAVE_PATH, dir_.path() + "/SaveFile.json");
  EXPECT_TRUE(dm.saveFile.saveSlotList.empty());
  EXPECT_FALSE(engine::FileSystem::Exists(dm.SAVE_PATH));  // nothing written before a save

  SaveSlot first = Slot("https://h/a.png");
  first.slotIndex = 0;
  dm.SaveGame(first, -1);
  ASSERT_EQ(OnDisk().saveSlotList.size(), 1u);
  EXPECT_EQ(OnDisk().saveSlotList[0], first);

  SaveSlot second = Slot("https://h/b.png");
  second.slotIndex = 0;  // a new board's record carries 0; the manager gives it its position
  dm.SaveGame(second, -1);
  ASSERT_EQ(dm.saveFile.saveSlotList.size(), 2u);
  EXPECT_EQ(dm.saveFile.saveSlotList[1].slotIndex, 1);
  EXPECT_EQ(dm.imageLinkKeys, (std::vector<std::string>{"https://h/a.png", "https://h/b.png"}));

  // A later save of the first board replaces its slot and nothing else.
  SaveSlot again = Slot("https://h/a.png", 40);
  again.slotIndex = 0;
  dm.SaveGame(again, 0);
  const SaveFile disk = OnDisk();
  ASSERT_EQ(disk.saveSlotList.size(), 2u);
  EXPECT_EQ(disk.saveSlotList[0].percentFinish, 40);
  EXPECT_EQ(disk.saveSlotList[1].imageLink, "https://h/b.png");
  EXPECT_EQ(disk, dm.saveFile);

  // The next run reads the same slots.
  EXPECT_EQ(Start().saveFile, disk);

  // Quitting straight after a save (the write still under way) loses nothing.
  Start().SaveGame(Slot("https://h/a.png", 70), 0);
  engine_.reset();
  EXPECT_EQ(SaveFileFormat::Read(dir_.Read(kFile)).file.saveSlotList[0].percentFinish, 70);
}

TEST_F(DataManagerTest, HundredPerCentMovesASlotToTheCompletedList) {
  DataManager& dm = Start();
  dm.SaveGame(Slot("https://h/a.png", 99), -1);
  dm.SaveGame(Slot("https://h/b.png", 10), -1);
  EXPECT_EQ(Links(dm.inCompletedLink),
            (std::vector<std::string>{"https://h/a.png", "https://h/b.png"}));
  EXPECT_TRUE(dm.completedLink.empty());
  SaveSlot done = Slot("https://h/a.png", 100);
  dm.SaveGame(done, 0);
  EXPECT_EQ(Links(dm.inCompletedLink), std::vector<std::string>{"https://h/b.png"});
  ASSERT_EQ(Links(dm.completedLink), std::vector<std::string>{"https://h/a.png"});
  // The split lists hold copies.
  dm.completedLink[0].percentFinish = 3;
  EXPECT_EQ(dm.saveFile.saveSlotList[0].percentFinish, 100);
  EXPECT_EQ(Start().completedLink.size(), 1u);
}

TEST_F(DataManagerTest, RetiredHostSlotsAreDroppedAndTheRestRenumbered) {
  SaveFile f;
  const std::string retired = std::string(DataManager::RETIRED_HOST_PREFIX) + "cdn/";
  for (const std::string& link : {std::string("https://h/a.png"), retired + "x.png",
                                  std::string("https://h/c.png"), retired + "y.png"}) {
    f.saveSlotList.push_back(Slot(link));
    f.saveSlotList.back().slotIndex = static_cast<int>(f.saveSlotList.size()) - 1;
  }
  dir_.Write(kFile, SaveFileFormat::Write(f));
  DataManager& dm = Start();
  EXPECT_EQ(dm.imageLinkKeys, (std::vector<std::string>{"https://h/a.png", "https://h/c.png"}));
  const SaveFile disk = OnDisk();
  ASSERT_EQ(disk.saveSlotList.size(), 2u);
  EXPECT_EQ(disk.saveSlotList[1].imageLink, "https://h/c.png");
  EXPECT_EQ(disk.saveSlotList[1].slotIndex, 1);  // was 2: saves keep addressing the right slot
  EXPECT_EQ(disk, dm.saveFile);
  EXPECT_EQ(Lines("[data.retired-links]"), 1);
  EXPECT_TRUE(Aside().empty());  // a retired link is not a broken file

  // A save of the second slot by its new position lands on it.
  dm.SaveGame(Slot("https://h/c.png", 50), 1);
  EXPECT_EQ(OnDisk().saveSlotList[1].percentFinish, 50);
}

TEST_F(DataManagerTest, SlotIndicesThatDisagreeWithTheirPositionsAreRealigned) {
  SaveFile f;
  f.saveSlotList = {Slot("https://h/a.png"), Slot("https://h/b.png")};
  f.saveSlotList[0].slotIndex = 7;
  f.saveSlotList[1].slotIndex = -4;
  dir_.Write(kFile, SaveFileFormat::Write(f));
  Start();
  const SaveFile disk = OnDisk();
  EXPECT_EQ(disk.saveSlotList[0].slotIndex, 0);
  EXPECT_EQ(disk.saveSlotList[1].slotIndex, 1);
}

TEST_F(DataManagerTest, BrokenOrHostileFilesAreKeptAsideAndTheUsableSlotsKept) {
  SaveFile two;
  two.saveSlotList = {Slot("https://h/a.png"), Slot("https://h/b.png")};
  two.saveSlotList[1].slotIndex = 1;
  const std::string good = SaveFileFormat::Write(two);
  std::string hostile = good;
  hostile.replace(hostile.find(R"("rowNumber":10)"), 14, R"("rowNumber":99)");
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> kept;
  } cases[] = {
      {"garbage", "\x01\x02garbage", {}},
      {"truncated after the first slot", good.substr(0, good.size() / 2 + 10), {"https://h/a.png"}},
      {"truncated inside the first slot", good.substr(0, 40), {}},
      {"a board size the game cannot build in the first slot", hostile, {"https://h/b.png"}},
      {"wrong root", R"({"saveSlotList":"all"})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : dir_.List()) std::filesystem::remove(dir_ / name);
    log_.Clear();
    dir_.Write(kFile, c.text);
    DataManager& dm = Start();
    EXPECT_EQ(dm.imageLinkKeys, c.kept);
    EXPECT_EQ(Lines("[data.save-file-broken]"), 1);
    // The original is kept whole under a dated name.
    const auto aside = Aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(dir_.Read(aside[0]), c.text);
    // The usable slots are written back renumbered; with none, there is no file until a save.
    if (c.kept.empty()) {
      EXPECT_FALSE(engine::FileSystem::Exists(dir_ / kFile));
    } else {
      EXPECT_EQ(OnDisk(), dm.saveFile);
      for (size_t i = 0; i < dm.saveFile.saveSlotList.size(); ++i)
        EXPECT_EQ(dm.saveFile.saveSlotList[i].slotIndex, static_cast<int>(i));
    }
    // The next run finds a sound file and reports nothing.
    log_.Clear();
    EXPECT_EQ(Start().imageLinkKeys, c.kept);
    EXPECT_EQ(Lines("[data.save-file-broken]"), 0);
  }
}

TEST_F(DataManagerTest, AFileThatCannotBeReadIsMovedAsideNotOverwritten) {
  dir_.Write("SaveFile.json/inside", "a folder where the file should be");
  DataManager& dm = Start();
  EXPECT_TRUE(dm.saveFile.saveSlotList.empty());
  EXPECT_EQ(Lines("[data.save-file-broken]"), 1);
  ASSERT_EQ(Aside().size(), 1u);
  EXPECT_EQ(dir_.Read(Aside()[0] + "/inside"), "a folder where the file should be");
  dm.SaveGame(Slot("https://h/a.png"), -1);
  EXPECT_EQ(OnDisk().saveSlotList.size(), 1u);
}

TEST_F(DataManagerTest, AFailedWriteKeepsTheOldFileAndTheSaveAndIsReportedOnce) {
  SaveFile one;
  one.saveSlotList = {Slot("https://h/a.png")};
  const std::string before = SaveFileFormat::Write(one);
  dir_.Write(kFile, before);
  DataManager& dm = Start();

  struct rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = before.size() + 100;  // like a disk that fills up part way
  ::setrlimit(RLIMIT_FSIZE, &small);
  dm.SaveGame(Slot("https://h/b.png"), -1);
  dm.SaveGame(Slot("https://h/c.png", 30), -1);
  dm.FlushWrites();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(Disk(), before);
  EXPECT_EQ(Lines("[data.save-failed]"), 1);
  EXPECT_EQ(dm.imageLinkKeys,
            (std::vector<std::string>{"https://h/a.png", "https://h/b.png", "https://h/c.png"}));
  // The next write carries every save made meanwhile; a later failure is reported again.
  dm.SaveGame(Slot("https://h/a.png", 5), 0);
  EXPECT_EQ(OnDisk(), dm.saveFile);
  EXPECT_EQ(OnDisk().saveSlotList.size(), 3u);
  dm.SAVE_PATH = dir_ / "no-such-folder-file/x.json";
  dir_.Write("no-such-folder-file", "a file, not a folder");
  dm.SaveGame(Slot("https://h/a.png", 6), 0);
  dm.FlushWrites();
  EXPECT_EQ(Lines("[data.save-failed]"), 2);
}

TEST_F(DataManagerTest, SavesThatCannotBeReadBackOrAddressNoSlot) {
  DataManager& dm = Start();
  dm.SaveGame(Slot("https://h/a.png"), -1);
  const std::string before = Disk();
  // The reader would refuse these, so they are never written.
  SaveSlot far = Slot("https://h/y.png");
  far.puzzleDataList[3].currentPosX = 1e7f;
  for (SaveSlot bad :
       {Slot("https://h/" + std::string(3000, 'x')), Slot("https://h/x.png", 0, 21), far}) {
    dm.SaveGame(bad, -1);
    EXPECT_EQ(Disk(), before);
  }
  EXPECT_EQ(Lines("[data.slot-refused]"), 3);
  // A position outside the list (the file changed under the board) becomes a new slot.
  dm.SaveGame(Slot("https://h/b.png", 20), 9);
  ASSERT_EQ(dm.saveFile.saveSlotList.size(), 2u);
  EXPECT_EQ(dm.saveFile.saveSlotList[1].slotIndex, 1);
  EXPECT_EQ(dm.saveFile.saveSlotList[1].percentFinish, 20);
  EXPECT_EQ(Lines("[data.slot-missing]"), 1);
}

TEST_F(DataManagerTest, ASecondManagerLeavesTheFirstAndTheFileAlone) {
  DataManager& dm = Start();
  dm.SaveGame(Slot("https://h/a.png"), -1);
  auto copy = CreateDataManagerObject();
  engine_->Frame(1.0 / 60, 1.0 / 60);
  EXPECT_FALSE(copy.alive());
  EXPECT_EQ(DataManager::Instance().get(), &dm);
  EXPECT_TRUE(copy->SAVE_PATH.empty());
  EXPECT_EQ(dm.saveFile.saveSlotList.size(), 1u);
}

TEST_F(DataManagerTest, ASaveBeforeTheFirstFrameKeepsTheSlotsOnDisk) {
  SaveFile one;
  one.saveSlotList = {Slot("https://h/a.png")};
  dir_.Write(kFile, SaveFileFormat::Write(one));
  engine_ = std::make_unique<engine::Engine>();
  manager_ = CreateDataManagerObject(engine_->persistentScene());
  manager_->SaveGame(Slot("https://h/b.png"), -1);
  EXPECT_EQ(Links(OnDisk().saveSlotList),
            (std::vector<std::string>{"https://h/a.png", "https://h/b.png"}));
}

// Whatever the game writes, the next start reads whole: one slot per link, and no slot past the
// limit the reader keeps.
TEST_F(DataManagerTest, TheFileNeverHoldsWhatTheNextStartRefuses) {
  SaveFile full;
  for (size_t i = 0; i < SaveFileFormat::kMaxSlots; ++i) {
    full.saveSlotList.push_back(Slot("https://h/" + std::to_string(i), 0, 2));
    full.saveSlotList.back().slotIndex = static_cast<int>(i);
  }
  dir_.Write(kFile, SaveFileFormat::Write(full));
  DataManager& dm = Start();
  const std::string before = Disk();
  // A new board started without its slot: the link's slot takes it.
  dm.SaveGame(Slot("https://h/7", 0, 3), -1);
  EXPECT_EQ(dm.saveFile.saveSlotList.size(), SaveFileFormat::kMaxSlots);
  EXPECT_EQ(dm.saveFile.saveSlotList[7].rowNumber, 3);
  // A picture more than the file can hold is not saved.
  dm.SaveGame(Slot("https://h/new"), -1);
  EXPECT_EQ(Lines("[data.slot-refused]"), 1);
  EXPECT_EQ(dm.saveFile.saveSlotList.size(), SaveFileFormat::kMaxSlots);
  // A board may not take another picture's slot.
  dm.SaveGame(Slot("https://h/9"), 8);
  EXPECT_EQ(Lines("[data.slot-refused]"), 2);
  EXPECT_EQ(dm.saveFile.saveSlotList[8].imageLink, "https://h/8");
  log_.Clear();
  EXPECT_EQ(Start().saveFile.saveSlotList.size(), SaveFileFormat::kMaxSlots);
  EXPECT_EQ(Lines("[data.save-file-broken]"), 0);
  EXPECT_TRUE(Aside().empty());
}

// Each slot the reader is wary of gets one console line; what is mended or dropped is written
// back, so the next start says only what still holds (a link that is never fetched).
TEST_F(DataManagerTest, HostileSlotsGetOneLineEachAndTheFileIsWrittenBackMended) {
  SaveFile f;
  f.saveSlotList = {Slot("https://h/a.png"), Slot("https://h/a.png", 30), Slot("pictures/b.png"),
                    Slot("https://h/c.png", 50)};
  f.saveSlotList[3].percentFinish = 100;  // half the pieces are home
  dir_.Write(kFile, SaveFileFormat::Write(f));
  DataManager& dm = Start();
  EXPECT_EQ(dm.imageLinkKeys,
            (std::vector<std::string>{"https://h/a.png", "pictures/b.png", "https://h/c.png"}));
  EXPECT_EQ(dm.saveFile.saveSlotList[2].percentFinish, 50);
  EXPECT_EQ(Lines("[data.slot-dropped]"), 1);
  EXPECT_EQ(Lines("[data.slot-mended]"), 1);
  EXPECT_EQ(Lines("[data.slot-link-not-fetched]"), 1);
  EXPECT_EQ(Lines("[data.save-file-broken]"), 1);
  log_.Clear();
  Start();
  EXPECT_EQ(Lines("[data.slot-link-not-fetched]"), 1);
  EXPECT_EQ(log_.lines().size(), 1u);
  EXPECT_EQ(Aside().size(), 1u);
}

TEST_F(DataManagerTest, APipeAtTheSavePathDoesNotHoldUpTheStart) {
  ASSERT_EQ(::mkfifo((dir_ / kFile).c_str(), 0600), 0);
  auto started =
      std::async(std::launch::async, [&] { return Start().saveFile.saveSlotList.size(); });
  if (started.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Let the reader go, so that the failure is reported rather than hung.
    const int fd = ::open((dir_ / kFile).c_str(), O_WRONLY | O_NONBLOCK);
    started.wait();
    if (fd >= 0) ::close(fd);
    FAIL() << "the start waited on the pipe";
  }
  EXPECT_EQ(started.get(), 0u);
  EXPECT_EQ(Lines("[data.save-file-broken]"), 1);
  manager_->SaveGame(Slot("https://h/a.png"), -1);
  manager_->FlushWrites();
  struct stat st;
  ASSERT_EQ(::stat((dir_ / kFile).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(DataManagerTest, LeftoversOfKilledWritesAndOldSetAsideCopiesAreRemovedAtStart) {
  // A process that has ended: its temporary files are stale.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = ".SaveFile.json.tmp-" + std::to_string(child) + "-3";
  const std::string mine = ".SaveFile.json.tmp-" + std::to_string(::getpid()) + "-999";
  const std::string other = ".OtherFile.json.tmp-" + std::to_string(child) + "-0";
  for (const std::string& name : {dead, mine, other}) dir_.Write(name, "{\"saveSlotList\":[");
  const char* stamps[] = {"20260101-100000", "20260301-090000", "20260301-090000-2",
                          "20260301-090000-10", "20251231-235959"};
  for (const char* stamp : stamps) dir_.Write(std::string(kFile) + ".broken-" + stamp, "x");
  Start();
  const auto names = dir_.List();
  auto has = [&](const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  EXPECT_FALSE(has(dead));
  EXPECT_TRUE(has(mine));  // a write of this process may be under way
  EXPECT_TRUE(has(other));
  EXPECT_EQ(Aside(), (std::vector<std::string>{"SaveFile.json.broken-20260301-090000",
                                               "SaveFile.json.broken-20260301-090000-10",
                                               "SaveFile.json.broken-20260301-090000-2"}));
  EXPECT_EQ(Lines("[data.leftovers-removed]"), 1);
}

// The pause waits for its save, but not for ever: a write still under way at the limit is
// reported and goes on in the background.
TEST_F(DataManagerTest, ABoundedFlushReportsAWriteStillUnderWay) {
  SaveFile many;
  for (int i = 0; i < 300; ++i)
    many.saveSlotList.push_back(Slot("https://h/" + std::to_string(i), 0, 20));
  for (int i = 0; i < 300; ++i) many.saveSlotList[i].slotIndex = i;
  dir_.Write(kFile, SaveFileFormat::Write(many));
  DataManager& dm = Start();
  dm.SaveGame(Slot("https://h/new", 0, 20), -1);  // a write of 13 MB
  EXPECT_FALSE(dm.FlushWrites(std::chrono::milliseconds(0)));
  EXPECT_EQ(Lines("[data.save-late]"), 1);
  EXPECT_TRUE(dm.FlushWrites(std::chrono::seconds(30)));
  EXPECT_EQ(OnDisk().saveSlotList.size(), 301u);
  EXPECT_EQ(Lines("[data.save-late]"), 1);
}

}  // namespace
