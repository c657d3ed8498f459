#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// One run of the game executable, as a player's tools would run it.
struct ProcessResult {
  int code = -1;
  std::string out;  // standard output and error
};

// `tag` names the run's log, so that runs at the same time keep theirs apart; `env` goes before
// the command ("NAME=value ...").
inline ProcessResult Puzzle(const std::string& args, const std::string& tag = "",
                            const std::string& env = "") {
  const std::string log = std::filesystem::temp_directory_path() /
                          ("puzzle-cli-" + std::to_string(::getpid()) + tag + ".log");
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env + " " +
                          PUZZLE_BINARY + " " + args + " >" + log + " 2>&1";
  ProcessResult r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(log);
  r.out.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(log);
  return r;
}
