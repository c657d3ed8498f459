#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace engine {

// What the start-up check of the services found. Unavailable statuses name the part missing;
// UnavailableOther is the catch-all, and also the answer before any check ran.
enum class DependencyStatus {
  Available,
  UnavailableNetwork,  // libcurl cannot be set up, or lacks http or https
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

// The services' start-up check, run off the main thread because setting up the network library
// can take a while. The answer arrives on the main thread at the start of a frame.
class ServiceDependencies {
 public:
  ServiceDependencies() = default;
  // Joins a check under way; its answer is then never delivered.
  ~ServiceDependencies();
  ServiceDependencies(const ServiceDependencies&) = delete;
  ServiceDependencies& operator=(const ServiceDependencies&) = delete;

  // Needs a current Engine (without one `done` is answered UnavailableOther at once).
  void CheckAsync(std::function<void(DependencyStatus)> done);

  // The check itself, on the calling thread; `why` gets the reason of an unavailable status.
  static DependencyStatus CheckNow(std::string* why = nullptr);

 private:
  struct Waiting;
  std::shared_ptr<Waiting> waiting_;
  std::thread thread_;
};

}  // namespace engine
