// Command-line front end: writes one generated picture as a PNG.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "common/parse_number.h"
#include "picture_gen/picture_gen.h"

namespace {

// Returns the exit status for a bad command, so callers can simply return its result.
int Usage() {
  std::fprintf(stderr,
               "usage: picture_gen --style NAME --seed N --size S --out FILE.png\n"
               "       picture_gen --default OUT.png\n"
               "styles:");
  for (const std::string& s : picgen::Styles()) std::fprintf(stderr, " %s", s.c_str());
  std::fprintf(stderr, "\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string style, out, defaultOut;
  long long seed = 0, size = 1280;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each option takes a value, so a trailing word without one is refused before its name is even
    // looked at.
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--style") {
      style = value;
    } else if (arg == "--seed") {
      // The limit is the largest 32-bit value, so the cast to uint32_t below loses nothing.
      if (!ParseNumber(value, 0, 0xFFFFFFFFll, seed)) return Usage();
    } else if (arg == "--size") {
      // 16 is also the smallest size the generator accepts.
      if (!ParseNumber(value, 16, 16384, size)) return Usage();
    } else if (arg == "--out") {
      out = value;
    } else if (arg == "--default") {
      defaultOut = value;
    } else {
      return Usage();
    }
  }
  try {
    picgen::Image image;
    // --default wins over the other options and replaces any --out path. Otherwise both style and
    // output are required, while seed and size fall back to 0 and 1280.
    if (!defaultOut.empty()) {
      image = picgen::GenerateDefault();
      out = defaultOut;
    } else if (!style.empty() && !out.empty()) {
      image = picgen::Generate(style, uint32_t(seed), int(size));
    } else {
      return Usage();
    }
    if (!picgen::WritePng(image, out)) {
      std::fprintf(stderr, "picture_gen: cannot write %s\n", out.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    // An unknown style lands here, since Generate throws for it.
    std::fprintf(stderr, "picture_gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
