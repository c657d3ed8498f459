/*
 * Exercises the file helpers on real files in temporary folders: whole-file replacement, moving a
 * broken file aside, reading, and making folders. Each operation is tried on its working path and
 * on forced failures. A failure must return false or an empty name, put the path into the error
 * text and leave existing contents as they were.
 */
#include "platform/storage/file_system.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <regex>

#include "support/temp_folder.h"

namespace engine {
namespace {

using Names = std::vector<std::string>;

TEST(FileSystem, AtomicWriteReplacesTheFileWholeAndKeepsItsPermissions) {
  TempFolder dir;
  std::string error;
  ASSERT_TRUE(FileSystem::WriteFileAtomic(dir / "save.json", "first", &error)) << error;
  EXPECT_EQ(dir.Read("save.json"), "first");
  ::chmod((dir / "save.json").c_str(), 0600);

  std::string big(300000, 'x');
  ASSERT_TRUE(FileSystem::WriteFileAtomic(dir / "save.json", big, &error)) << error;
  EXPECT_EQ(dir.Read("save.json"), big);
  // Going from 300000 bytes to none shows that nothing of the longer text remains and that empty
  // contents are a valid write.
  ASSERT_TRUE(FileSystem::WriteFileAtomic(dir / "save.json", "", &error)) << error;
  EXPECT_EQ(dir.Read("save.json"), "");
  EXPECT_EQ(dir.List(), Names({"save.json"}));  // no temporary file left behind
  struct stat st;
  ASSERT_EQ(::stat((dir / "save.json").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions. The 0600 was set before two
  // replacements, so each new file must have taken over the mode of the old one.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  std::string back;
  ASSERT_TRUE(FileSystem::ReadFile(dir / "save.json", back, &error));
  EXPECT_EQ(back, "");
}

// Tests run as root, where permissions stop nothing: each failure is forced another way.
TEST(FileSystem, FailedAtomicWriteLeavesTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* what;
    const char* target;  // relative to the folder
  } cases[] = {
      {"parent is a regular file", "blocker/save.json"},
      {"path is a folder", "folder"},
      {"disk full half way", "save.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    dir.Write("blocker", "a plain file");
    dir.Write("folder/inside.txt", "kept");
    dir.Write("save.json", "old contents");
    const Names before = dir.List();

    // A file size limit makes write() fail part way, like a full disk.
    const bool limit = std::string(c.what) == "disk full half way";
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets write() return an error that the code under test can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (limit) {
      struct rlimit small = saved;
      // 64 KiB against a text of 1 MiB, so the write breaks off part way. Only the soft limit is
      // lowered, which allows raising it again afterwards.
      small.rlim_cur = 64 * 1024;
      ::setrlimit(RLIMIT_FSIZE, &small);
    }
    std::string error;
    bool ok = FileSystem::WriteFileAtomic(dir / c.target, std::string(1 << 20, 'n'), &error);
    // The limit holds for the whole process, so it is lifted before the checks and before the next
    // case writes its files.
    if (limit) ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    // The error must name the path the caller asked for.
    EXPECT_NE(error.find(dir / c.target), std::string::npos) << error;
    EXPECT_EQ(dir.List(), before);
    EXPECT_EQ(dir.Read("blocker"), "a plain file");
    EXPECT_EQ(dir.Read("folder/inside.txt"), "kept");
    EXPECT_EQ(dir.Read("save.json"), "old contents");
  }
}

TEST(FileSystem, MoveAsideKeepsEveryBrokenFileUnderADatedName) {
  TempFolder dir;
  dir.Write("prefs.json", "{broken");
  std::string error;
  std::string first = FileSystem::MoveAside(dir / "prefs.json", &error);
  ASSERT_FALSE(first.empty()) << error;
  EXPECT_TRUE(std::regex_match(first, std::regex(".*/prefs\\.json\\.broken-\\d{8}-\\d{6}")))
      << first;
  EXPECT_FALSE(FileSystem::Exists(dir / "prefs.json"));

  // Broken again within the same second: a second name, the first one kept.
  dir.Write("prefs.json", "{also broken");
  // Within one second the date part comes out the same, so the name needs something more to
  // differ. Reusing it would overwrite the first broken file.
  std::string second = FileSystem::MoveAside(dir / "prefs.json", &error);
  ASSERT_FALSE(second.empty()) << error;
  EXPECT_NE(second, first);
  std::string text;
  ASSERT_TRUE(FileSystem::ReadFile(first, text));
  EXPECT_EQ(text, "{broken");
  ASSERT_TRUE(FileSystem::ReadFile(second, text));
  EXPECT_EQ(text, "{also broken");
  EXPECT_EQ(dir.List().size(), 2u);

  // An empty name is the sign of failure, here because there is no file to move.
  EXPECT_EQ(FileSystem::MoveAside(dir / "missing.json", &error), "");
  EXPECT_NE(error.find("missing.json"), std::string::npos);
}

TEST(FileSystem, ReadFailuresLeaveTheOutputAlone) {
  TempFolder dir;
  dir.Write("folder/x", "");
  // On POSIX a folder can be opened for reading and fails only at the read itself, so it takes a
  // different path from a missing file.
  for (const char* name : {"missing", "folder"}) {
    std::string out = "untouched", error;
    EXPECT_FALSE(FileSystem::ReadFile(dir / name, out, &error)) << name;
    EXPECT_EQ(out, "untouched");
    EXPECT_NE(error.find(dir / name), std::string::npos) << error;
  }
}

TEST(FileSystem, EnsureDirectoryMakesParentsAndFailsOnAFileInTheWay) {
  TempFolder dir;
  std::string error;
  EXPECT_TRUE(FileSystem::EnsureDirectory(dir / "a/b/c", &error)) << error;
  EXPECT_TRUE(FileSystem::EnsureDirectory(dir / "a/b/c", &error)) << error;  // already there
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  dir.Write("file", "x");
  EXPECT_FALSE(FileSystem::EnsureDirectory(dir / "file/sub", &error));
  // An existing path is a success only if it is a folder. Here the file is the last part of the
  // path, above it was a parent.
  EXPECT_FALSE(FileSystem::EnsureDirectory(dir / "file", &error));
  EXPECT_EQ(dir.Read("file"), "x");
}

}  // namespace
}  // namespace engine
