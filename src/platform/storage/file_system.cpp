/*
 * Reads, replaces, sets aside and clears up files through POSIX calls and std::filesystem. Writes
 * go through a temporary file beside the target whose name carries the process id and a counter;
 * RemoveStaleTemporaries parses that name to tell dead writers from running ones. MoveAside and
 * PruneSetAside are tied in the same way by the time stamp in the name, so either format must
 * change on both sides at once.
 */
#include "platform/storage/file_system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace engine {

namespace {

// Returns false so that callers can fail in one statement. The error number is a parameter because
// cleanup before the call may change errno.
bool Fail(std::string* error, const std::string& what, const std::string& path, int err) {
  if (error) *error = what + " " + path + ": " + std::strerror(err);
  return false;
}

// Parent folder and file name; "dir/" has no file name.
void SplitPath(const std::string& path, std::string& dir, std::string& name) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = path;
  } else {
    // "/a" gives "/" and "a"; the plain substr would give an empty folder here.
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// A single write may take only part of the data, so the loop goes on from where it stopped. A call
// interrupted by a signal is repeated.
bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Atomic, so that writes on different threads of this process get different temporary names.
std::atomic<unsigned> g_tempCounter{0};

}  // namespace

bool FileSystem::ReadFile(const std::string& path, std::string& out, std::string* error,
                          size_t spare) {
  // Opening a pipe for reading waits for a writer: look before opening, and never wait.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Fail(error, "cannot open", path, errno);
  if (S_ISDIR(st.st_mode)) return Fail(error, "cannot read", path, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    if (error) *error = "cannot read " + path + ": not a regular file (a pipe or a device)";
    return false;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(error, "cannot open", path, errno);
  // The path may have been replaced between the look and the open.
  int statErr = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (statErr == 0 && !S_ISREG(st.st_mode)) statErr = EINVAL;  // a device or a pipe
  if (statErr != 0) {
    ::close(fd);
    return Fail(error, "cannot read", path, statErr);
  }
  std::string text;
  // The size is only a starting capacity: the loop reads to the end of the file, so one that grew
  // meanwhile still comes in whole.
  text.reserve(static_cast<size_t>(st.st_size) + spare);
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return Fail(error, "cannot read", path, err);
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // out is touched only here, after the last step that can fail. The swap also hands over the
  // buffer with its spare capacity, which a copy need not keep.
  out.swap(text);
  return true;
}

bool FileSystem::WriteFileAtomic(const std::string& path, const std::string& data,
                                 std::string* error, bool syncToDisk) {
  std::string dir, name;
  SplitPath(path, dir, name);
  if (name.empty()) return Fail(error, "cannot write", path, EISDIR);

  std::string temp;
  int fd = -1;
  // O_EXCL refuses a name that exists, and the loop then tries the next counter value. Any other
  // error ends it at once, since a new name would not help.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir + "/." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(g_tempCounter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST)
      return Fail(error, "cannot create a temporary file for", path, errno);
  }
  if (fd < 0) return Fail(error, "cannot create a temporary file for", path, EEXIST);

  // A new file gets 0644 less the umask. Over an existing regular file the old mode bits are
  // copied, with fchmod because the umask does not apply to it.
  struct stat old;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);

  auto abandon = [&](const char* what) {
    // Saved first, because close and unlink may overwrite errno.
    int err = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return Fail(error, what, path, err);
  };
  if (!WriteAll(fd, data)) return abandon("cannot write");
  // The data must be on the disk before the rename, or a power cut could leave the new name with
  // missing content.
  if (syncToDisk && ::fsync(fd) != 0) return abandon("cannot sync");
  int closed = ::close(fd);
  // Cleared even when close failed, so that abandon does not close the number again; another
  // thread may have been given it by then.
  fd = -1;
  if (closed != 0) return abandon("cannot close");
  if (::rename(temp.c_str(), path.c_str()) != 0) return abandon("cannot replace");
  if (!syncToDisk) return true;

  // The rename itself reaches the disk with the folder; not every file system can sync one.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure here is ignored: the file has already been replaced, and answering false would say it
  // had not.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool FileSystem::EnsureDirectory(const std::string& path, std::string* error) {
  if (path.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // Success is judged by what stands at the path, so a folder that was already there is fine.
  // ENOTDIR is the reason given when there is no folder and no error code either.
  if (std::filesystem::is_directory(path)) return true;
  return Fail(error, "cannot create the folder", path, ec ? ec.value() : ENOTDIR);
}

bool FileSystem::Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string FileSystem::MoveAside(const std::string& path, std::string* error) {
  if (!Exists(path)) {
    Fail(error, "cannot move aside", path, ENOENT);
    return "";
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".broken-" + stamp;
  int err = EEXIST;  // every name taken
  // The first try is the bare stamp, then "-2" up to "-999". If all are taken, the EEXIST set
  // above is reported.
  for (int n = 1; n < 1000; ++n) {
    std::string target = n == 1 ? base : base + "-" + std::to_string(n);
#ifdef RENAME_NOREPLACE
    // Tests and renames in one step, so no other file can slip in between. EINVAL or ENOSYS means
    // that the kernel or file system lacks this, and the code below takes over.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return target;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) {
      err = errno;
      break;
    }
#endif
    // No no-replace rename here: check first (racy, but only this game writes the folder).
    if (Exists(target)) continue;
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    err = errno;
    break;
  }
  Fail(error, "cannot move aside", path, err);
  return "";
}

int FileSystem::RemoveStaleTemporaries(const std::string& path) {
  std::string dir, name;
  SplitPath(path, dir, name);
  if (name.empty()) return 0;
  const std::string prefix = "." + name + ".tmp-";
  std::error_code ec;
  int removed = 0;
  // ec covers only opening the folder; stepping to the next entry can still throw.
  try {
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      const std::string file = entry.path().filename().string();
      if (file.compare(0, prefix.size(), prefix) != 0) continue;
      // ".<name>.tmp-<pid>-<n>"
      const std::string rest = file.substr(prefix.size());
      // For "412-7" the dash is at 3 and strtol must stop exactly there, giving pid 412. Names
      // such as "-7" or "x-7" do not fit the pattern and are kept.
      const size_t dash = rest.find('-');
      if (dash == 0 || dash == std::string::npos) continue;
      char* end = nullptr;
      const long pid = std::strtol(rest.c_str(), &end, 10);
      if (end != rest.c_str() + dash || pid <= 0) continue;
      // Signal 0 sends nothing and only asks whether the process exists. EPERM means that it does
      // but belongs to another user. A pid since reused by another process also keeps the file.
      const bool running =
          pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
      if (running) continue;
      std::error_code rmEc;
      if (std::filesystem::remove(entry.path(), rmEc)) ++removed;
    }
  } catch (const std::filesystem::filesystem_error&) {
    // A folder that cannot be listed to the end: what was found is enough.
  }
  return removed;
}

int FileSystem::PruneSetAside(const std::string& path, int keep) {
  std::string dir, name;
  SplitPath(path, dir, name);
  if (name.empty()) return 0;
  const std::string prefix = name + ".broken-";
  // "<stamp>" or "<stamp>-<n>": by stamp, then by n.
  struct Aside {
    std::string stamp;
    long n;
    std::filesystem::path file;
  };
  std::vector<Aside> found;
  std::error_code ec;
  try {
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      const std::string file = entry.path().filename().string();
      if (file.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string rest = file.substr(prefix.size());
      if (rest.size() < 15) continue;  // YYYYMMDD-HHMMSS
      // "20240601-090503-2" has a dash at index 15 and gives n = 2. A bare stamp counts as 1, in
      // line with MoveAside's numbering.
      const long n =
          rest.size() > 16 && rest[15] == '-' ? std::strtol(rest.c_str() + 16, nullptr, 10) : 1;
      found.push_back({rest.substr(0, 15), n, entry.path()});
    }
  } catch (const std::filesystem::filesystem_error&) {
    // A folder that cannot be listed to the end: what was found is enough.
  }
  if (static_cast<int>(found.size()) <= keep) return 0;
  // Newest first. The stamp has a fixed width, so comparing it as text follows the clock; n is
  // compared as a number, or "10" would sort before "2".
  std::sort(found.begin(), found.end(), [](const Aside& a, const Aside& b) {
    return a.stamp != b.stamp ? a.stamp > b.stamp : a.n > b.n;
  });
  int removed = 0;
  // With 5 files and keep 2, indexes 2 to 4 are removed. A negative keep counts as 0 and removes
  // them all.
  for (size_t i = static_cast<size_t>(std::max(keep, 0)); i < found.size(); ++i) {
    std::error_code rmEc;
    if (std::filesystem::remove(found[i].file, rmEc)) ++removed;
  }
  return removed;
}

}  // namespace engine
