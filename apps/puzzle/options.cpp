/*
 * Turns the argument list into an Options value or a one-line error, and makes the help text from
 * the same table. Describe fills a Grammar with entries, each pairing a CLI11 option with a
 * function that checks a value and stores it. ParseOptions lets CLI11 split the arguments, runs
 * those functions in table order over the options that were given, and checks combinations last.
 * The functions hold references into the Options passed to Describe, so that object must stay
 * alive and in place while they can run.
 */
#include "puzzle/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <functional>

namespace {

// Accepts only a complete decimal number: "10x" leaves p short of the end, and a value too large
// for long long sets ec. Callers rely on the empty string being refused to catch an option given
// without its value.
bool ParseLong(const std::string& s, long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Writes "--autoplay[=merge]" as one word, as the mode is given.
class HelpLayout : public CLI::Formatter {
 public:
  // A type that starts with "[=" is joined straight to the option's name; other types get a blank
  // before them, as in "--rows N".
  std::string make_option_opts(const CLI::Option* o) const override {
    const std::string type = o->get_type_name();
    if (type.rfind("[=", 0) == 0) return type;
    return type.empty() ? std::string() : " " + type;
  }
};

// The command line's grammar. CLI11 finds the options and their values (also as --name=value);
// the values are checked here, so that every refusal is the one line the game has always said.
// Each option takes at most one value, so a missing one reaches the check as "given, empty"
// rather than as CLI11's own message.
struct Grammar {
  CLI::App app{"", "puzzle"};
  // What each option was given, in the order of the help text.
  struct Entry {
    // Points at an option owned by `app`, so it is valid only as long as this Grammar is.
    CLI::Option* option;
    // Returns false to refuse a value and puts the reason in `error`. ParseOptions stops only when
    // a reason comes with the refusal.
    std::function<bool(const std::string& value, std::string& error)> apply;
  };
  std::vector<Entry> entries;

  Grammar() {
    app.set_help_flag();  // --help is an option of ours, parsed like the rest
    app.allow_extras();   // reported as "unknown argument" below
    // Lets an option be repeated without CLI11 refusing it. Options copy these defaults when they
    // are added, so this has to be set before the first Flag or Value call.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.formatter(std::make_shared<HelpLayout>());
    app.get_formatter()->column_width(25);
    app.get_formatter()->label("OPTIONS", "options");
    app.get_formatter()->label("Usage", "usage");
  }

  void Flag(const std::string& names, const std::string& help, bool& out) {
    CLI::Option* o = app.add_flag(names, help);
    // The assignment's own value, true, is the result, so a flag's function never refuses.
    entries.push_back({o, [&out](const std::string&, std::string&) { return out = true; }});
  }

  void Value(const std::string& name, const std::string& type, const std::string& help,
             std::function<bool(const std::string&, std::string&)> apply) {
    CLI::Option* o = app.add_option(name, help)->type_name(type)->expected(0, 1);
    entries.push_back({o, std::move(apply)});
  }
};

// The order of these calls is the order of the help and also the order in which values are
// applied. With several bad values, the one reported is the first in this table, not the first
// typed.
void Describe(Grammar& g, Options& o) {
  // Builds the check for options that take any non-empty text. `out` is captured by reference
  // because it is the field to fill; `missing` is copied, since the parameter is gone by the time
  // the check runs.
  auto text = [](std::string& out, std::string missing) {
    return [&out, missing](const std::string& v, std::string& error) {
      if (v.empty()) error = missing;
      out = v;
      return !v.empty();
    };
  };
  g.Flag("-h,--help", "show this text", o.help);
  g.Flag("--headless", "no window: fixed 1/60 s frames, scripted touches", o.headless);
  g.Flag("--realtime",
         "with --headless: each frame starts no earlier than 1/60 s after the previous one\n"
         "(default: frames run as fast as they can)",
         o.realtime);
  g.Value("--screen", "WxH", "headless screen size in pixels (default 1080x2400)",
          [&o](const std::string& v, std::string& error) {
            // The comma expression sets the message and then yields false, so one return does
            // both.
            if (v.empty()) return error = "--screen needs a size such as 1080x2400", false;
            auto x = v.find('x');
            long long w = 0, h = 0;
            // Splits at the first 'x': "1080x2400" gives 1080 and 2400, while "1080x2400x3" fails
            // because ParseLong refuses "2400x3". The bounds are tested before the casts to int
            // below, so those can't lose anything.
            if (x == std::string::npos || !ParseLong(v.substr(0, x), w) ||
                !ParseLong(v.substr(x + 1), h) || w < 16 || h < 16 || w > 16384 || h > 16384)
              return error = "--screen: '" + v + "' is not a size WxH between 16 and 16384", false;
            o.screenWidth = static_cast<int>(w);
            o.screenHeight = static_cast<int>(h);
            return true;
          });
  g.Value("--frames", "N", "run N frames, then exit 0",
          [&o](const std::string& v, std::string& error) {
            long long n = 0;
            if (!ParseLong(v, n) || n < 0)
              return error = "--frames needs a count of 0 or more", false;
            o.frames = static_cast<long>(n);
            return true;
          });
  g.Value("--seed", "N", "seed of the random source (headless default 1)",
          [&o](const std::string& v, std::string& error) {
            long long n = 0;
            if (!ParseLong(v, n) || n < 0)
              return error = "--seed needs a whole number of 0 or more", false;
            o.seed = static_cast<unsigned long long>(n);
            // Tells an explicit "--seed 1" apart from the default seed, which has the same value.
            o.seedGiven = true;
            return true;
          });
  g.Value("--rows", "N", "start the game scene with N pieces per side (2 to 20)",
          [&o](const std::string& v, std::string& error) {
            long long n = 0;
            // Zero is never accepted here, so the checks in ParseOptions can read rows == 0 as
            // "not given".
            if (!ParseLong(v, n) || n < 2 || n > 20)
              return error = "--rows needs a number of pieces per side from 2 to 20", false;
            o.rows = static_cast<int>(n);
            return true;
          });
  g.Flag("--rotate", "with --rows: rotation mode on", o.rotate);
  g.Value("--scene", "NAME",
          "start in that scene: MainMenu, Gameplay (with --rows N) or MeshDemo (N x N\n"
          "generated pieces, default 10, spread apart)",
          [&o](const std::string& v, std::string& error) {
            if (v != "MainMenu" && v != "Gameplay" && v != "MeshDemo")
              return error = "--scene: '" + v + "' is none of MainMenu, Gameplay, MeshDemo", false;
            o.scene = v;
            return true;
          });
  g.Flag("--assembled", "with --scene MeshDemo: the pieces put together", o.assembled);
  g.Value("--data-dir", "DIR",
          "folder for saves, settings and events (default $XDG_DATA_HOME/puzzle; headless: a fresh "
          "temporary folder, removed at exit)",
          text(o.dataDir, "--data-dir needs a folder"));
  g.Value("--asset-server", "URL", "base address of the picture server",
          text(o.assetServer, "--asset-server needs an address"));
  g.Value("--remote-config", "URL",
          "address of the remote configuration document (none: defaults hold)",
          text(o.remoteConfig, "--remote-config needs an address"));
  g.Value("--link", "LINK", "play the catalogue picture at LINK (with --rows N, a new board)",
          [&o](const std::string& v, std::string& error) {
            if (v.empty()) return error = "--link needs a catalogue link", false;
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
              return error = "--link: only http and https links are played", false;
            o.link = v;
            return true;
          });
  g.Flag("--resume", "with --link: continue that picture's saved board", o.resume);
  g.Value("--ads", "fill=F,delay=S,countdown=S,online=0|1",
          "the advert network, any subset: fill rate 0 to 1 (default 1), load\n"
          "delay and rewarded countdown in game seconds (default 0.5 and 5),\n"
          "online 0 or 1 (default: the asset server's reachability)",
          [&o](const std::string& v, std::string& error) {
            // The current settings are passed in and replaced only on success, so a repeated --ads
            // is handed the result of the one before.
            auto ads = engine::ParseAdSettings(v, &error, o.ads);
            if (ads) o.ads = std::move(*ads);
            return ads.has_value();
          });
  g.Value("--date", "YYYY-MM-DD",
          "the day the game takes for today (default: the device's date in its time zone)",
          [&o](const std::string& v, std::string& error) {
            if (v.empty()) return error = "--date: empty; expected a date YYYY-MM-DD", false;
            o.date = engine::ParseDate(v);
            if (!o.date) error = "--date: '" + v + "' is not a real date YYYY-MM-DD";
            return o.date.has_value();
          });
  g.Value("--input", "FILE", "input script (see docs/input-script.md)",
          text(o.inputScript, "--input needs a script file"));
  g.Value("--dump-state", "FILE", "write the state dump (docs/state-dump.md) after the last frame",
          text(o.dumpState, "--dump-state needs a file"));
  g.Value("--screenshot", "FILE", "write a PNG of the screen after the last frame",
          text(o.screenshot, "--screenshot needs a file"));
  g.Value("--autoplay", "[=merge]",
          "a bot plays the puzzle to the end through touches (merge: it joins\n"
          "pieces into groups first); exit 0 when every piece is home, or play\n"
          "on to a later --frames or input script event",
          [&o](const std::string& v, std::string& error) {
            // "home" is the value ParseOptions puts in for a bare --autoplay. It means the same as
            // an empty one: play without merging.
            if (!v.empty() && v != "home" && v != "merge")
              return error = "unknown argument '--autoplay=" + v + "' (see --help)", false;
            o.autoplay = true;
            // Assigned rather than only switched on, so a later plain --autoplay undoes an earlier
            // --autoplay=merge.
            o.autoplayMerge = v == "merge";
            return true;
          });
}

}  // namespace

// Describe needs an Options to bind its references to. Nothing is parsed here, so `o` stays
// untouched and is dropped with the grammar.
std::string UsageText() {
  Grammar g;
  Options o;
  Describe(g, o);
  return g.app.help();
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  auto fail = [&](const std::string& msg) -> std::optional<Options> {
    if (error) *error = msg;
    return std::nullopt;
  };
  Grammar g;
  Describe(g, o);
  // CLI11 takes the arguments last first. --autoplay takes its mode only as --autoplay=merge:
  // a word after it is no mode of its.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  // The option may take one value, so CLI11 would use the next word as the mode. With a value
  // attached, "--autoplay merge" leaves "merge" over, and it is refused below as an unknown
  // argument.
  for (std::string& a : reversed)
    if (a == "--autoplay") a = "--autoplay=home";
  try {
    g.app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    return fail(std::string(e.what()) + " (see --help)");
  }
  if (!g.app.remaining().empty())
    return fail("unknown argument '" + g.app.remaining().front() + "' (see --help)");
  for (const Grammar::Entry& e : g.entries) {
    // An option that was not given keeps the default set in Options.
    if (e.option->count() == 0) continue;
    // Every value given counts, the last one wins.
    std::vector<std::string> given = e.option->results();
    // An option counted but without a stored value still gets one call, with an empty string, so
    // its own "needs a ..." message is used.
    if (given.empty()) given.emplace_back();
    for (const std::string& v : given) {
      std::string message;
      if (!e.apply(v, message) && !message.empty()) return fail(message);
    }
  }
  // The combination checks run after all values are stored, so the order of the arguments doesn't
  // matter: "--realtime --headless" passes just as "--headless --realtime" does.
  if (o.realtime && !o.headless) return fail("--realtime needs --headless");
  if (o.assembled && o.scene != "MeshDemo") return fail("--assembled needs --scene MeshDemo");
  if (o.scene == "MeshDemo" && (o.rotate || !o.link.empty() || o.autoplay))
    return fail("--scene MeshDemo takes --rows N and --assembled, no board options");
  if (o.scene == "Gameplay" && o.rows == 0 && o.link.empty())
    return fail("--scene Gameplay needs --rows N or --link");
  if (o.scene == "MainMenu" && (o.rows > 0 || !o.link.empty()))
    return fail("--scene MainMenu starts without a board: leave out --rows and --link");
  if (o.rotate && o.rows == 0) return fail("--rotate needs --rows N");
  // A link needs to know which board to play: a new one from --rows or the saved one from
  // --resume.
  if (!o.link.empty() && o.rows == 0 && !o.resume) return fail("--link needs --rows N or --resume");
  if (o.resume && o.link.empty()) return fail("--resume needs --link LINK");
  return o;
}
