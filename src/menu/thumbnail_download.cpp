/*
 * Downloads thumbnails in turn: the runner awaits one queued routine at a time, and each download
 * checks a shared answer every frame until the loader's callback marks it done or the deadline
 * passes.
 */
#include "menu/thumbnail_download.h"

#include <chrono>
#include <cstdio>

#include "data/image_link_manager.h"
#include "platform/core/debug.h"
#include "platform/core/time.h"
#include "platform/net/image_loader.h"
#include "platform/ui/raw_image.h"

engine::Routine DownloadThumbnail(std::string link, engine::Ref<engine::RawImage> target,
                                  double timeoutSeconds, std::string tag,
                                  std::shared_ptr<ThumbnailAnswer> answer) {
  auto catalogue = ImageLinkManager::Instance();
  std::shared_ptr<engine::ImageLoader> loader = catalogue ? catalogue->GetImageLoad() : nullptr;
  if (!loader || link.empty() || !target) co_return;
  loader->ClearSuccess();
  loader->options.diskCache = true;
  // A weak hold lets the answer die with its owners, so a late callback fails the lock and writes
  // nothing.
  std::weak_ptr<ThumbnailAnswer> weak = answer;
  loader->Load(link, target, [weak, target](bool success) {
    auto a = weak.lock();
    if (!a) return;
    a->done = true;
    if (success && target) a->picture = target->texture;
  });
  answer->asked = true;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(timeoutSeconds));
  // An answer given inside Load has already set done, so the loop is skipped without waiting a
  // frame.
  while (!answer->done && std::chrono::steady_clock::now() < deadline) {
    answer->waited += engine::Time::unscaledDeltaTime();
    co_await engine::NextFrame();
  }
  if (!answer->done) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", timeoutSeconds);
    engine::Debug::LogWarning("[" + tag + ".thumbnail-timeout] " + link + " did not come in " +
                              seconds + " s; the failure picture stands for it");
  }
}

engine::Routine RunOneAtATime(std::deque<engine::Routine>& queue) {
  for (;;) {
    // Yielding on an empty queue keeps this endless loop from blocking the frame.
    if (queue.empty()) {
      co_await engine::NextFrame();
      continue;
    }
    // Taken out before the await, so the queue may grow or be cleared while it runs.
    engine::Routine next = std::move(queue.front());
    queue.pop_front();
    co_await std::move(next);
  }
}
