#include "asset_server.h"

#include <httplib.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

namespace puzzle_assets {

const char* const kDefaultRemoteConfig =
    R"({"hint_money":10,"coin_reward_multiply":1,"coin_rewarded_by_watch_ad":100,)"
    R"("show_full_ad_complete_game":true,"show_full_ad_start_game":true,"time_out_download":20})";

namespace {

constexpr const char* kRemoteConfigName = "remote-config.json";

std::string ContentType(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".json") return "application/json";
  if (ext == ".txt") return "text/plain";
  return "application/octet-stream";
}

// Whether `path` (resolved through symlinks) lies inside `root` (already canonical).
bool InsidePack(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) return false;
  auto r = root.begin(), p = real.begin();
  for (; r != root.end(); ++r, ++p) {
    if (p == real.end() || *p != *r) return false;
  }
  return true;
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::optional<std::string> PackRelativePath(const std::string& decodedPath) {
  if (decodedPath.size() < 2 || decodedPath[0] != '/') return std::nullopt;
  const std::string rest = decodedPath.substr(1);
  for (char c : rest) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\' || c == ':') {
      return std::nullopt;
    }
  }
  size_t start = 0;
  while (true) {
    const size_t slash = rest.find('/', start);
    const std::string segment = rest.substr(start, slash - start);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return rest;
}

AssetServer::AssetServer(std::filesystem::path pack, PackBuilder* builder)
    : pack_(std::move(pack)), builder_(builder) {}

AssetServer::~AssetServer() { Stop(); }

int AssetServer::Start(int port) {
  if (server_) return port_;
  std::error_code ec;
  std::filesystem::create_directories(pack_, ec);
  const std::filesystem::path root = std::filesystem::canonical(pack_, ec);
  if (ec) return -1;

  server_ = std::make_unique<httplib::Server>();
  server_->Get(
      ".*", [root, builder = builder_](const httplib::Request& req, httplib::Response& res) {
        const std::optional<std::string> relative = PackRelativePath(req.path);
        if (!relative) {
          res.status = 400;
          res.set_content("bad path\n", "text/plain");
          return;
        }
        const std::filesystem::path file = root / *relative;
        std::error_code fileEc;
        if (!std::filesystem::exists(file, fileEc) && builder && builder->Knows(*relative)) {
          builder->EnsurePicture(*relative);
        }
        std::string body;
        if (std::filesystem::is_regular_file(file, fileEc) && InsidePack(root, file) &&
            ReadFile(file, body)) {
          res.set_content(std::move(body), ContentType(file));
          return;
        }
        if (*relative == kRemoteConfigName && !std::filesystem::exists(file, fileEc)) {
          res.set_content(kDefaultRemoteConfig, "application/json");
          return;
        }
        res.status = 404;
        res.set_content("not found\n", "text/plain");
      });

  port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                    : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (port_ < 0) {
    server_.reset();
    return -1;
  }
  thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
  return port_;
}

void AssetServer::Stop() {
  if (!server_) return;
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  port_ = -1;
}

}  // namespace puzzle_assets
