// puzzle-assets: builds the picture pack and serves it on the loopback interface.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "asset_server.h"
#include "common/parse_number.h"
#include "pack_builder.h"

namespace {

// Prints the problem, if there is one, and the usage text to stderr. Returns 2, the exit status
// for a bad command line, so callers can write "return Usage(...)".
int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "puzzle-assets: %s\n", problem.c_str());
  std::fprintf(stderr,
               "usage: puzzle-assets build --pack DIR [--limit N]\n"
               "       puzzle-assets serve --pack DIR [--port P]\n"
               "       puzzle-assets probe --pack DIR [--port P]\n"
               "serve answers on 127.0.0.1:P (default %d; 0 picks a free port) and makes missing\n"
               "pictures when they are first asked for. probe tells what listens on the port:\n"
               "exit 0 this server serving DIR, 3 nothing, 4 this server with another pack,\n"
               "5 another program.\n",
               puzzle_assets::kDefaultPort);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("missing command");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    // Asking for help is not an error, so the 2 that Usage returns is dropped.
    Usage("");
    return 0;
  }
  if (command != "build" && command != "serve" && command != "probe")
    return Usage("unknown command '" + command + "'");

  std::string pack;
  // A limit of -1 means none was given; the option's own range starts at 0, so "--limit 0" stays
  // distinct and builds nothing.
  long long limit = -1, port = puzzle_assets::kDefaultPort;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg != "--pack" && arg != "--limit" && arg != "--port") {
      return Usage("unknown option '" + arg + "'");
    }
    if (i + 1 >= argc) return Usage(arg + " needs a value");
    // Takes the value and moves i past it, so the loop sees options only. A repeated option
    // overwrites the earlier value.
    const std::string value = argv[++i];
    if (arg == "--pack") {
      pack = value;
    } else if (arg == "--limit" && command == "build") {
      if (!ParseNumber(value, 0, 1000000, limit)) return Usage("bad --limit '" + value + "'");
    } else if (arg == "--port" && command != "build") {
      if (!ParseNumber(value, 0, 65535, port)) return Usage("bad --port '" + value + "'");
    } else {
      // Reached by --limit without build and by --port with build, so a misplaced option is
      // reported, not ignored.
      return Usage(arg + " does not apply to " + command);
    }
  }
  if (pack.empty()) return Usage("--pack DIR is required");

  if (command == "probe") {
    using puzzle_assets::PortState;
    // Runs before the builder exists, so probing makes no pictures. The statuses 3 to 5 stay clear
    // of 1 (failed build or bind) and 2 (bad usage).
    switch (puzzle_assets::ProbePort(int(port), pack)) {
      case PortState::kServingPack:
        std::printf("127.0.0.1:%lld serves %s\n", port, pack.c_str());
        return 0;
      case PortState::kFree:
        std::printf("127.0.0.1:%lld is free\n", port);
        return 3;
      case PortState::kOtherPack:
        std::printf("127.0.0.1:%lld is a puzzle-assets server with another pack\n", port);
        return 4;
      case PortState::kOtherProgram:
        std::printf("127.0.0.1:%lld is used by another program\n", port);
        return 5;
    }
  }

  // Declared before the server, which keeps a pointer to it, and so destroyed after it.
  puzzle_assets::PackBuilder builder(pack, puzzle_assets::DefaultPackEntries());
  if (command == "build") {
    const auto stats = builder.Build(limit < 0 ? SIZE_MAX : size_t(limit));
    std::printf("pack %s: %d written, %d already there, %d failed\n", pack.c_str(), stats.written,
                stats.skipped, stats.failed);
    // One failed picture is enough for status 1; those written stay, and the next run counts them
    // as already there.
    return stats.failed == 0 ? 0 : 1;
  }

  // Block the stop signals before the server's threads start, so only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit the signal mask, so this must come before Start(). Otherwise a stop signal
  // could land on a server thread and end the process at once.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  puzzle_assets::AssetServer server(pack, &builder);
  const int bound = server.Start(int(port));
  if (bound < 0) {
    std::fprintf(stderr,
                 "puzzle-assets: cannot listen on 127.0.0.1:%lld (another program may hold it; "
                 "choose another with --port)\n",
                 port);
    return 1;
  }
  std::printf("listening on http://127.0.0.1:%d\n", bound);
  // Output to a pipe or file is buffered and main now blocks, so without the flush a starter
  // waiting for this line would not see it.
  std::fflush(stdout);
  int received = 0;
  sigwait(&stopSignals, &received);
  server.Stop();
  return 0;
}
