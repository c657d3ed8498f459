#pragma once

#include <httplib.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A picture server for the start flow's bad days: "/slow/..." answers a picture only once
// Open() is called, "/full/..." at once, "/missing/..." 404 and "/text/..." a page that is no
// picture. Pictures are PNGs of the side the path's file name gives ("pic_1280.png").
class PictureGate {
 public:
  PictureGate() : full_(Png(1280)) {
    server_.Get(".*",
                [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~PictureGate() {
    Open();
    server_.stop();
    thread_.join();
  }
  PictureGate(const PictureGate&) = delete;
  PictureGate& operator=(const PictureGate&) = delete;

  // The catalogue form of a picture's link: the thumbnail folder, which the full-size form
  // drops.
  std::string Link(const std::string& kind, int side) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + kind + "-Thumbnail/pic_" +
           std::to_string(side) + ".png";
  }
  // Requests of the full-size form so far.
  int Hits(const std::string& kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_[kind];
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  static std::string Png(int side) {
    std::vector<unsigned char> rgb(static_cast<size_t>(side) * side * 3);
    // Soft bands: quick to pack, and the picture is still a picture.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i / 3 / side);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
          static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
        },
        &out, side, side, 3, rgb.data(), side * 3);
    return out;
  }

  void Handle(const httplib::Request& req, httplib::Response& res) {
    const std::string path = req.path;
    const size_t slash = path.find('/', 1);
    const std::string kind = path.substr(1, slash == std::string::npos ? 0 : slash - 1);
    const size_t us = path.rfind('_'), dot = path.rfind('.');
    const int side = us != std::string::npos && dot > us ? std::stoi(path.substr(us + 1)) : 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++hits_[kind];
      if (kind == "slow")
        opened_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
    }
    if (kind == "missing") {
      res.status = 404;
    } else if (kind == "text") {
      res.set_content("<html>not a picture</html>", "text/html");
    } else if (side == 1280) {
      res.set_content(full_, "image/png");
    } else if (side > 0) {
      res.set_content(Png(side), "image/png");
    } else {
      res.status = 404;
    }
  }

  const std::string full_;  // made ahead: the answer follows Open() at once
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  std::map<std::string, int> hits_;
};
