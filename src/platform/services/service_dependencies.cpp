/*
 * Runs one network set-up check on a worker thread and hands its status back through the main
 * thread's queue. The callback lives in a Waiting that this object keeps alive; the worker and the
 * posted task hold it weakly, so replacing or dropping it cancels the answer. A new check joins
 * the previous thread before it starts its own.
 */
#include "platform/services/service_dependencies.h"

#include <string>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/enum_names.h"
#include "platform/net/http_client.h"
#include "platform/net/main_thread_queue.h"

namespace engine {

namespace {
constexpr auto kDependencyStatusNames =
    MakeEnumNames<DependencyStatus>({{DependencyStatus::Available, "Available"},
                                     {DependencyStatus::UnavailableNetwork, "UnavailableNetwork"},
                                     {DependencyStatus::UnavailableOther, "UnavailableOther"}},
                                    "UnavailableOther");
}  // namespace

const char* DependencyStatusName(DependencyStatus status) { return kDependencyStatusNames(status); }

// Main-thread side of the checks started: workers only see it weakly.
struct ServiceDependencies::Waiting {
  std::function<void(DependencyStatus)> done;
};

ServiceDependencies::~ServiceDependencies() {
  // Dropped before the join, so a posted answer finds nothing to lock and the callback is not run.
  waiting_.reset();
  if (thread_.joinable()) thread_.join();
}

DependencyStatus ServiceDependencies::CheckNow(std::string* why) {
  std::string error;
  if (!HttpClient::GlobalInit(&error)) {
    if (why) *why = error;
    return DependencyStatus::UnavailableNetwork;
  }
  return DependencyStatus::Available;
}

void ServiceDependencies::CheckAsync(std::function<void(DependencyStatus)> done) {
  if (!Engine::HasCurrent()) {
    if (done) done(DependencyStatus::UnavailableOther);
    return;
  }
  if (thread_.joinable()) thread_.join();  // the previous check ends quickly
  // Replacing the Waiting also drops an earlier answer still in the queue: only the latest
  // callback is called.
  waiting_ = std::make_shared<Waiting>(Waiting{std::move(done)});
  std::weak_ptr<Waiting> weak = waiting_;
  std::shared_ptr<MainThreadQueue> queue = MainThreadQueue::Of(Engine::Current());
  thread_ = std::thread([weak, queue] {
    std::string why;
    DependencyStatus status = CheckNow(&why);
    queue->Post([weak, status, why] {
      auto w = weak.lock();
      if (!w || !w->done) return;
      if (!why.empty()) Debug::LogWarning("[services.unavailable] " + why);
      // Moved out and cleared before the call, so the callback may start another check.
      auto done = std::move(w->done);
      w->done = nullptr;
      done(status);
    });
  });
}

}  // namespace engine
