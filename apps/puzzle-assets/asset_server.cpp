/*
 * Serves the files of one folder over loopback HTTP and can ask a running server which folder it
 * serves. Start() fixes the folder's canonical path, registers an identity route and a catch-all
 * route, binds the port and leaves listening to a background thread. Requests run on
 * ConnectionPool's threads, where the catch-all route filters the path, lets the builder make a
 * missing picture, then sends the file, the default configuration or an error. The handlers
 * capture copies of the path and the builder pointer, so they touch no AssetServer member.
 */
#include "asset_server.h"

#include <httplib.h>

#include <cctype>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

namespace puzzle_assets {

const char* const kDefaultRemoteConfig =
    R"({"hint_money":10,"coin_reward_multiply":1,"coin_rewarded_by_watch_ad":100,)"
    R"("show_full_ad_complete_game":true,"show_full_ad_start_game":true,"time_out_download":20})";

namespace {

// Compared with the pack-relative path, so there is no leading slash and only the file at the
// pack's root matches.
constexpr const char* kRemoteConfigName = "remote-config.json";

std::string ContentType(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // tolower is undefined for negative values, hence the cast to unsigned char. Lowering the
  // extension lets "A.PNG" match ".png".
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
  // Compares whole path components, not characters: with root /data/pack, /data/pack2/a.jpg fails
  // at "pack2", where a plain string prefix test would accept it.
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
  // Reaching the end of the file is the normal way out and does not set badbit, so only a real
  // read error gives false.
  return !in.bad();
}

std::string IdentityDocument(const std::filesystem::path& root) {
  return nlohmann::json{{"server", "puzzle-assets"}, {"pack", root.string()}}.dump();
}

// One thread per connection up to a limit, made as they are needed: a connection that reads
// slowly holds only its own thread.
class ConnectionPool : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(size_t maxThreads) : max_(maxThreads) {}
  ~ConnectionPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(fn));
      if (idle_ == 0 && threads_.size() < max_) threads_.emplace_back([this] { Work(); });
    }
    wake_.notify_one();
  }

  void shutdown() override {
    {
      // The server and the destructor can both get here; the flag makes the second call return
      // before it joins the same threads again.
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    while (true) {
      ++idle_;
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      --idle_;
      // Jobs queued before the stop still run, because a thread leaves only when the queue is
      // empty.
      if (jobs_.empty()) return;  // stopping, nothing left
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      // The job runs without the lock, otherwise one slow connection would block enqueue() and the
      // other threads.
      lock.unlock();
      job();
      lock.lock();
    }
  }

  const size_t max_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace

PortState ProbePort(int port, const std::filesystem::path& pack) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(1, 0);
  client.set_read_timeout(2, 0);
  const auto res = client.Get(kIdentityPath);
  if (!res) {
    // Only a failed connection means the port is free. A timeout or a garbled reply comes from
    // something that did accept the connection.
    return res.error() == httplib::Error::Connection ? PortState::kFree : PortState::kOtherProgram;
  }
  // With exceptions turned off, a body that is not JSON gives a discarded value, which fails the
  // is_object() test below.
  nlohmann::json doc = nlohmann::json::parse(res->body, nullptr, false);
  if (res->status != 200 || !doc.is_object() || doc.value("server", "") != "puzzle-assets" ||
      !doc["pack"].is_string()) {
    return PortState::kOtherProgram;
  }
  std::error_code ec;
  // The server reports its folder in canonical form, so ours is resolved the same way before the
  // strings are compared. The weak variant also accepts a folder that does not exist yet.
  const std::filesystem::path ours = std::filesystem::weakly_canonical(pack, ec);
  return !ec && doc["pack"].get<std::string>() == ours.string() ? PortState::kServingPack
                                                                : PortState::kOtherPack;
}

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
    // A trailing slash is refused too: "a/" splits into "a" and an empty segment.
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
  // Starting a running server changes nothing: the requested port is ignored and the bound one
  // returned.
  if (server_) return port_;
  std::error_code ec;
  std::filesystem::create_directories(pack_, ec);
  // canonical() needs an existing folder, so it comes after the creation. It also sets ec afresh,
  // so this one check covers a folder that could not be made.
  const std::filesystem::path root = std::filesystem::canonical(pack_, ec);
  if (ec) return -1;

  server_ = std::make_unique<httplib::Server>();
  // The server takes ownership of the queue returned here and deletes it.
  server_->new_task_queue = [] { return new ConnectionPool(kMaxConnections); };
  server_->set_read_timeout(kReadTimeoutSeconds, 0);
  server_->set_write_timeout(10, 0);
  server_->set_keep_alive_timeout(kReadTimeoutSeconds);
  const std::string identity = IdentityDocument(root);
  // httplib tries routes in the order they were registered, so this one must come before ".*",
  // which matches every path.
  server_->Get(kIdentityPath, [identity](const httplib::Request&, httplib::Response& res) {
    res.set_content(identity, "application/json");
  });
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
        // The builder is asked only when the file is missing. Its result is not needed, since the
        // checks below look at the disk again.
        if (!std::filesystem::exists(file, fileEc) && builder && builder->Knows(*relative)) {
          builder->EnsurePicture(*relative);
        }
        std::string body;
        if (std::filesystem::is_regular_file(file, fileEc) && InsidePack(root, file) &&
            ReadFile(file, body)) {
          res.set_content(std::move(body), ContentType(file));
          return;
        }
        // The default stands in only for a missing file; one that exists but cannot be served gets
        // the 404.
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
    // Dropping the server lets a later Start() try again, as a set server_ means it is already
    // running.
    server_.reset();
    return -1;
  }
  thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
  return port_;
}

void AssetServer::Stop() {
  if (!server_) return;
  server_->stop();
  // The thread uses the server through a raw pointer, so it must end before the server is
  // destroyed.
  if (thread_.joinable()) thread_.join();
  server_.reset();
  port_ = -1;
}

}  // namespace puzzle_assets
