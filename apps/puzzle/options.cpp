#include "puzzle/options.h"

#include <charconv>

namespace {

bool ParseLong(const std::string& s, long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string UsageText() {
  return R"(usage: puzzle [options]
  --help                 show this text
  --headless             no window: fixed 1/60 s frames, scripted touches
  --screen WxH           headless screen size in pixels (default 1080x2400)
  --frames N             run N frames, then exit 0
  --seed N               seed of the random source (headless default 1)
  --rows N               start the game scene with N pieces per side (2 to 20)
  --rotate               with --rows: rotation mode on
  --data-dir DIR         folder for saves, settings and events (default $XDG_DATA_HOME/puzzle;
                         headless: a fresh temporary folder, removed at exit)
  --asset-server URL     base address of the picture server
  --remote-config URL    address of the remote configuration document (none: defaults hold)
  --link LINK            play the catalogue picture at LINK (with --rows N, a new board)
  --resume               with --link: continue that picture's saved board
  --input FILE           input script (see docs/input-script.md)
  --dump-state FILE      write the state dump (docs/state-dump.md) after the last frame
  --screenshot FILE      write a PNG of the screen after the last frame
  --autoplay[=merge]     a bot plays the puzzle to the end through touches (merge: it joins
                         pieces into groups first); exit 0 when every piece is home
)";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  auto fail = [&](const std::string& msg) -> std::optional<Options> {
    if (error) *error = msg;
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--rotate") {
      o.rotate = true;
    } else if (a == "--autoplay" || a == "--autoplay=home") {
      o.autoplay = true;
    } else if (a == "--autoplay=merge") {
      o.autoplay = true;
      o.autoplayMerge = true;
    } else if (a == "--screen") {
      if (!value(v)) return fail("--screen needs a size such as 1080x2400");
      auto x = v.find('x');
      long long w = 0, h = 0;
      if (x == std::string::npos || !ParseLong(v.substr(0, x), w) ||
          !ParseLong(v.substr(x + 1), h) || w < 16 || h < 16 || w > 16384 || h > 16384)
        return fail("--screen: '" + v + "' is not a size WxH between 16 and 16384");
      o.screenWidth = static_cast<int>(w);
      o.screenHeight = static_cast<int>(h);
    } else if (a == "--frames") {
      if (!value(v) || !ParseLong(v, n) || n < 0)
        return fail("--frames needs a count of 0 or more");
      o.frames = static_cast<long>(n);
    } else if (a == "--seed") {
      if (!value(v) || !ParseLong(v, n) || n < 0)
        return fail("--seed needs a whole number of 0 or more");
      o.seed = static_cast<unsigned long long>(n);
      o.seedGiven = true;
    } else if (a == "--rows") {
      if (!value(v) || !ParseLong(v, n) || n < 2 || n > 20)
        return fail("--rows needs a number of pieces per side from 2 to 20");
      o.rows = static_cast<int>(n);
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return fail("--data-dir needs a folder");
    } else if (a == "--link") {
      if (!value(o.link)) return fail("--link needs a catalogue link");
      if (o.link.rfind("http://", 0) != 0 && o.link.rfind("https://", 0) != 0)
        return fail("--link: only http and https links are played");
    } else if (a == "--resume") {
      o.resume = true;
    } else if (a == "--remote-config") {
      if (!value(o.remoteConfig)) return fail("--remote-config needs an address");
    } else if (a == "--asset-server") {
      if (!value(o.assetServer)) return fail("--asset-server needs an address");
    } else if (a == "--input") {
      if (!value(o.inputScript)) return fail("--input needs a script file");
    } else if (a == "--dump-state") {
      if (!value(o.dumpState)) return fail("--dump-state needs a file");
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return fail("--screenshot needs a file");
    } else {
      return fail("unknown argument '" + a + "' (see --help)");
    }
  }
  if (o.rotate && o.rows == 0) return fail("--rotate needs --rows N");
  if (!o.link.empty() && o.rows == 0 && !o.resume) return fail("--link needs --rows N or --resume");
  if (o.resume && o.link.empty()) return fail("--resume needs --link LINK");
  return o;
}
