/*
 * Talks to a running AssetServer over the loopback interface and compares its replies with the
 * files of a small pack built afresh for each server test. The fixture builds one picture, then
 * starts the server on the same PackBuilder, so a request for the other listed picture makes it
 * while the client waits. Raw sockets stand in for clients that send half a request or for a
 * program that does not reply, which the HTTP client cannot imitate. The final test calls the path
 * check directly, without a server.
 */
#include "asset_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <stb/stb_image.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace fs = std::filesystem;
using puzzle_assets::AssetServer;
using puzzle_assets::PackBuilder;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
  // Opening an output stream does not create folders, so the parents have to exist first.
  fs::create_directories(path.parent_path());
  // The unnamed stream is closed at the end of this statement, so the text is in the file before a
  // request can ask for it.
  std::ofstream(path, std::ios::binary) << text;
}

// A pack with one built picture and one listed but not yet built, a secret file beside the pack
// and a symlink inside it pointing at the secret.
class AssetServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pack_ = base_ / "pack";
    fs::create_directories(pack_);
    WriteText(base_ / "secret.txt", kSecret);
    // The link itself lies inside the pack while its target does not, so a check of the request
    // path's text alone would let it through.
    fs::create_symlink(base_ / "secret.txt", pack_ / "link.txt");
    WriteText(pack_ / "notes.txt", "inside");
    builder_ = std::make_unique<PackBuilder>(
        pack_, std::vector<puzzle_assets::PackEntry>{{built_, "city", 1}, {lazy_, "space", 2}});
    // A limit of 1 stops after the first entry, which leaves lazy_ listed but absent. Swapping the
    // two entries would swap their roles in the tests.
    builder_->Build(1);
    server_ = std::make_unique<AssetServer>(pack_, builder_.get());
    // Port 0 asks the system for a free port, and Start returns the one it got. A failure here is
    // fatal, so the test body does not run without a server.
    port_ = server_->Start(0);
    ASSERT_GT(port_, 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    // Generous because a picture made on demand is generated within the request.
    client_->set_read_timeout(30, 0);
  }
  void TearDown() override {
    client_.reset();
    // The server was given a plain pointer to the builder, so it goes first, while the fixture
    // still owns a live builder.
    server_.reset();
  }

  static constexpr const char* kSecret = "the secret beside the pack";
  // Members are initialised in the order they are declared, and base_ reads this folder's path, so
  // it must stay above base_. That order also destroys it after the server and builder that work
  // in it.
  engine::TempFolder tmp_{"puzzle_assets_server"};
  const std::string built_ = puzzle_assets::CategoryPicturePath("CityAsset", 1);
  const std::string lazy_ = puzzle_assets::MonthPicturePath("March", 5);
  const fs::path base_{tmp_.path()};
  fs::path pack_;
  std::unique_ptr<PackBuilder> builder_;
  std::unique_ptr<AssetServer> server_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;
};

// The request path of a pack-relative path.
std::string Url(const std::string& relative) {
  std::string url = "/";
  url += relative;
  return url;
}

std::string FileText(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, so callers check the status as well as
  // comparing the body.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(AssetServerTest, ServesPicturesWithTheirContentTypeAndHead) {
  for (const std::string& path : {built_, puzzle_assets::ThumbnailPath(built_)}) {
    const auto res = client_->Get(Url(path));
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    // The body must match the file on disk byte for byte, for the thumbnail too, which Build made
    // along with the picture.
    EXPECT_EQ(res->body, FileText(pack_ / path)) << path;
  }
  // HEAD has to announce the same type and length as GET would, yet send no body.
  const auto head = client_->Head(Url(built_));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(head->get_header_value("Content-Length"),
            std::to_string(fs::file_size(pack_ / built_)));
  EXPECT_TRUE(head->body.empty());
}

// The game takes a preview exactly 1280 pixels wide for the full-size picture and anything else
// for one still on its way, so a thumbnail must never be that wide.
TEST_F(AssetServerTest, FullSizePicturesAreExactly1280WideAndThumbnailsNever) {
  // One picture is on disk already and the other is made by the request, so the sizes are checked
  // on both routes.
  for (const std::string& full : {built_, lazy_}) {
    for (bool thumbnail : {false, true}) {
      const std::string path = thumbnail ? puzzle_assets::ThumbnailPath(full) : full;
      SCOPED_TRACE(path);
      const auto res = client_->Get(Url(path));
      ASSERT_TRUE(res);
      ASSERT_EQ(res->status, 200);
      int w = 0, h = 0, channels = 0;
      // Reads the dimensions from the image header without decoding the pixels.
      ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(res->body.data()),
                                        static_cast<int>(res->body.size()), &w, &h, &channels));
      if (thumbnail) {
        EXPECT_NE(w, 1280);
        EXPECT_LT(w, 1280);
      } else {
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 1280);
      }
    }
  }
}

TEST_F(AssetServerTest, RemoteConfigIsBuiltInUntilThePackHasOne) {
  auto res = client_->Get("/remote-config.json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
  const auto config = nlohmann::json::parse(res->body);
  EXPECT_EQ(config.at("hint_money"), 10);
  EXPECT_EQ(config.at("coin_reward_multiply"), 1);
  EXPECT_EQ(config.at("coin_rewarded_by_watch_ad"), 100);
  EXPECT_EQ(config.at("show_full_ad_complete_game"), true);
  EXPECT_EQ(config.at("show_full_ad_start_game"), true);
  EXPECT_EQ(config.at("time_out_download"), 20);

  // The server is already running, so it must look for the file when asked rather than settle the
  // answer at start.
  WriteText(pack_ / "remote-config.json", R"({"hint_money":25})");
  res = client_->Get("/remote-config.json");
  ASSERT_TRUE(res);
  EXPECT_EQ(nlohmann::json::parse(res->body).at("hint_money"), 25);
}

TEST_F(AssetServerTest, TraversalAttemptsNeverReachOutsideThePack) {
  // "%2e" decodes to a dot, "%2F" to a slash and "%5C" to a backslash, so the same climb out of
  // the pack comes in several spellings. "/./notes.txt" and the name with "%00" point at a file
  // that is in the pack, but are refused for their form.
  const char* attempts[] = {
      "/../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E%2Fsecret.txt",
      "/GameAssets/../../secret.txt",
      "/GameAssets/%2e%2e/%2e%2e/secret.txt",
      "/..%2Fsecret.txt",
      "/..%5Csecret.txt",
      "/..\\secret.txt",
      "//secret.txt",
      "/GameAssets//../../secret.txt",
      "/./notes.txt",
      "/notes.txt%00.png",
      "/link.txt",
  };
  const std::string absolute = Url((base_ / "secret.txt").string());  // "//tmp/..."
  std::vector<std::string> paths(std::begin(attempts), std::end(attempts));
  paths.push_back(absolute);
  // Dropping the leading slash and putting "%2F" in its place turns "/tmp/x" into "/%2Ftmp/x",
  // which becomes an absolute path after decoding.
  paths.push_back("/%2F" + (base_ / "secret.txt").string().substr(1));
  for (const std::string& path : paths) {
    const auto res = client_->Get(path);
    ASSERT_TRUE(res) << path;
    // Either refusal will do; what matters as well is that the secret does not turn up in the
    // body, whatever the status.
    EXPECT_TRUE(res->status == 400 || res->status == 404) << path << " -> " << res->status;
    EXPECT_EQ(res->body.find(kSecret), std::string::npos) << path;
  }
  // The refusals are not a blanket failure, and encodings reach the server as sent ("%6e" is 'n'),
  // so the encoded attempts above were judged after decoding.
  for (const char* path : {"/notes.txt", "/%6eotes.txt"}) {
    const auto inside = client_->Get(path);
    ASSERT_TRUE(inside) << path;
    EXPECT_EQ(inside->status, 200) << path;
    EXPECT_EQ(inside->body, "inside") << path;
  }
}

TEST_F(AssetServerTest, MissingFilesAre404) {
  // The three cases are a name that does not exist, a folder instead of a file, and a well-formed
  // picture path that the builder's list does not contain.
  for (const std::string& path :
       {std::string("/nothing.png"), std::string("/GameAssets/Quarnival/quarnival/CityAsset"),
        Url(puzzle_assets::CategoryPicturePath("CityAsset", 2))}) {
    const auto res = client_->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
  // An unlisted name must not cause a picture to be generated, or clients could fill the disk with
  // requests.
  EXPECT_FALSE(fs::exists(pack_ / puzzle_assets::CategoryPicturePath("CityAsset", 2)));
}

TEST_F(AssetServerTest, ListedPictureIsGeneratedOnDemand) {
  // If the picture existed beforehand, the rest of the test would prove nothing about making it on
  // demand.
  ASSERT_FALSE(fs::exists(pack_ / lazy_));
  const auto res = client_->Get(Url(puzzle_assets::ThumbnailPath(lazy_)));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(res->body, FileText(pack_ / puzzle_assets::ThumbnailPath(lazy_)));
  EXPECT_TRUE(fs::exists(pack_ / lazy_)) << "the full-size picture comes with its thumbnail";
}

namespace {

// A TCP connection to 127.0.0.1:port; -1 when it cannot be made.
int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On success the caller owns the descriptor and must close it; a socket that failed to connect
  // is closed here before -1 is returned.
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// The server may have closed the connection already. MSG_NOSIGNAL keeps such a write from raising
// SIGPIPE and ending the test process, and the result is deliberately dropped.
void Send(int fd, const std::string& text) {
  (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// Whether the server closed the connection within `seconds` (what a client reads meanwhile is
// dropped).
bool ClosedWithin(int fd, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[512];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // Waiting in slices of 100 ms lets the loop look at the deadline again. recv returns 0 for an
    // orderly close and a negative number for a reset; a positive count is reply data, and the
    // loop goes on.
    if (::poll(&p, 1, 100) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return false;
}

}  // namespace

TEST_F(AssetServerTest, SlowClientsDoNotStopOtherRequests) {
  // Twenty clients that trickle their headers (a line a second, under the read time-out) hold
  // their connections for several seconds.
  std::vector<int> slow;
  for (int i = 0; i < 20; ++i) {
    const int fd = Connect(port_);
    ASSERT_GE(fd, 0);
    // No blank line follows, so the request stays unfinished and the server keeps waiting for
    // headers.
    Send(fd, "GET /notes.txt HTTP/1.1\r\n");
    slow.push_back(fd);
  }
  std::atomic<bool> stop{false};
  // Six rounds of ten naps of 100 ms last about six seconds, and stop is noticed within roughly
  // one nap. The thread uses the descriptors in slow by reference, so it must be joined before
  // they are closed.
  std::thread trickle([&] {
    for (int second = 0; second < 6 && !stop; ++second) {
      for (int fd : slow) Send(fd, "X-Slow: " + std::to_string(second) + "\r\n");
      for (int t = 0; t < 10 && !stop; ++t)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // Meanwhile a normal client is answered, long before the slow ones are done.
  httplib::Client normal("127.0.0.1", port_);
  // Four seconds is less than the six the trickle lasts, so a server that made this client queue
  // behind the slow ones would fail the test.
  normal.set_read_timeout(4, 0);
  const auto res = normal.Get("/notes.txt");
  // Kept in a variable and checked at the end, because a fatal assertion here would leave the
  // function with the thread still running, and destroying a joinable thread terminates the
  // program.
  const bool answered = res && res->status == 200 && res->body == "inside";
  stop = true;
  trickle.join();
  for (int fd : slow) ::close(fd);
  EXPECT_TRUE(answered) << (res ? std::to_string(res->status) : httplib::to_string(res.error()));
}

TEST_F(AssetServerTest, AClientThatGoesQuietIsClosed) {
  const int fd = Connect(port_);
  ASSERT_GE(fd, 0);
  Send(fd, "GET /notes.txt HTTP/1.1\r\nHost: x\r\n");  // and then nothing
  // Three seconds on top of the server's own limit allow for scheduling delays.
  EXPECT_TRUE(ClosedWithin(fd, AssetServer::kReadTimeoutSeconds + 3));
  ::close(fd);
}

TEST_F(AssetServerTest, SaysWhichPackItServesSoAStarterCanReuseIt) {
  const auto res = client_->Get(puzzle_assets::kIdentityPath);
  ASSERT_TRUE(res);
  const auto doc = nlohmann::json::parse(res->body);
  EXPECT_EQ(doc["server"], "puzzle-assets");
  EXPECT_EQ(doc["pack"], fs::canonical(pack_).string());

  using puzzle_assets::PortState;
  EXPECT_EQ(puzzle_assets::ProbePort(port_, pack_), PortState::kServingPack);
  // The same folder in a roundabout spelling must still match, so paths are compared after they
  // are resolved. base_ below is the parent folder and counts as a different pack.
  EXPECT_EQ(puzzle_assets::ProbePort(port_, pack_ / "." / "GameAssets" / ".."),
            PortState::kServingPack);
  EXPECT_EQ(puzzle_assets::ProbePort(port_, base_), PortState::kOtherPack);

  // Another program on a port: a web server that answers something else, and one that answers
  // nothing at all.
  httplib::Server other;
  // The answer is valid JSON and even has a "server" key, so the probe has to look at its value.
  other.Get(".*", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"server":"not ours"})", "application/json");
  });
  // Binding before the thread starts makes the port number known here.
  const int otherPort = other.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { other.listen_after_bind(); });
  EXPECT_EQ(puzzle_assets::ProbePort(otherPort, pack_), PortState::kOtherProgram);
  other.stop();
  serving.join();

  // This socket listens but does not accept. The system still completes the connection, so the
  // probe connects, gets no reply and has to give up by itself.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  // The port was left at 0 for the system to choose, and this reads back the choice, in network
  // byte order.
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &length), 0);
  EXPECT_EQ(puzzle_assets::ProbePort(ntohs(addr.sin_port), pack_), PortState::kOtherProgram);
  ::close(silent);

  // And once it is closed, the port is free.
  EXPECT_EQ(puzzle_assets::ProbePort(otherPort, pack_), PortState::kFree);
}

TEST(PackRelativePath, AcceptsPlainPathsOnly) {
  EXPECT_EQ(puzzle_assets::PackRelativePath("/a/b.jpg"), "a/b.jpg");
  // Dots inside a name are fine; it is a whole component of "." or ".." that is refused.
  EXPECT_EQ(puzzle_assets::PackRelativePath("/a..b/c.d.jpg"), "a..b/c.d.jpg");
  // Also refused are a missing leading slash, empty components, backslashes, a drive colon and
  // control characters. The string with the NUL is given its length of 4, since it would otherwise
  // end at "/a".
  for (const std::string& bad :
       {std::string("a/b.jpg"), std::string("/"), std::string("/a//b"), std::string("/a/"),
        std::string("/a/../b"), std::string("/./a"), std::string("/a\\b"), std::string("/c:/a"),
        std::string("/a\0b", 4), std::string("/a\nb")}) {
    EXPECT_FALSE(puzzle_assets::PackRelativePath(bad)) << bad;
  }
}
