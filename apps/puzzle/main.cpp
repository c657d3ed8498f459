/*
 * Parses the command line, then reports a bad argument on stderr with exit code 2, prints the
 * help, or returns what RunGame returns.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "puzzle/game_app.h"
#include "puzzle/options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = ParseOptions(args, &error);
  if (!options) {
    std::fprintf(stderr, "puzzle: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  return RunGame(*options);
}
