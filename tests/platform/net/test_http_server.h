#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

// An HTTP server on 127.0.0.1 at a port the system picks, living as long as the test. Paths are
// answered from a table that may change while the server runs; unknown paths get 404.
class TestHttpServer {
 public:
  struct Route {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::multimap<std::string, std::string> headers;
    bool chunked = false;  // no Content-Length: the size is only known by reading
    bool stall = false;    // never answers until the server stops
    int delayMs = 0;       // answers this long after the request came
  };

  TestHttpServer() {
    server_.Get(".*",
                [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    // One request per connection: a client that keeps its connections (the process-wide
    // remote configuration) would otherwise hold the server's stop for the keep-alive time.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) ADD_FAILURE() << "the test server could not bind";
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  ~TestHttpServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    server_.stop();
    thread_.join();
  }

  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  void Set(const std::string& path, Route route) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(route);
  }
  void Serve(const std::string& path, const std::string& body, int status = 200) {
    Route r;
    r.status = status;
    r.body = body;
    Set(path, r);
  }
  void Stall(const std::string& path) {
    Route r;
    r.stall = true;
    Set(path, r);
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }

  // Requests that reached the path so far.
  int Hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  // The request headers of the last request to the path.
  httplib::Headers LastHeaders(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lastHeaders_.find(path);
    return it == lastHeaders_.end() ? httplib::Headers{} : it->second;
  }

 private:
  void Handle(const httplib::Request& req, httplib::Response& res) {
    Route route;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++hits_[req.path];
      lastHeaders_[req.path] = req.headers;
      auto it = routes_.find(req.path);
      if (it == routes_.end()) {
        res.status = 404;
        return;
      }
      route = it->second;
      if (route.stall) {
        // Held until the test ends; the bound only guards against a test that forgets.
        wake_.wait_for(lock, std::chrono::seconds(10), [this] { return stopping_; });
        res.status = 503;
        return;
      }
    }
    if (route.delayMs > 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait_for(lock, std::chrono::milliseconds(route.delayMs), [this] { return stopping_; });
    }
    res.status = route.status;
    for (const auto& [name, value] : route.headers) res.set_header(name.c_str(), value);
    if (!route.chunked) {
      res.set_content(route.body, route.contentType.c_str());
      return;
    }
    std::string body = route.body;
    res.set_chunked_content_provider(route.contentType.c_str(),
                                     [body](size_t, httplib::DataSink& sink) {
                                       sink.write(body.data(), body.size());
                                       sink.done();
                                       return true;
                                     });
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
  std::map<std::string, httplib::Headers> lastHeaders_;
};

// A loopback port where nothing listens for as long as this lives: a socket is bound there
// without listening, so connections are refused and no other test can take the port.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      ADD_FAILURE() << "could not bind a loopback socket";
    port_ = ntohs(addr.sin_port);
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace engine
