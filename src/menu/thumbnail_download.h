#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/render/texture.h"

namespace engine {
class RawImage;
}

// What one thumbnail download came to.
struct ThumbnailAnswer {
  bool asked = false;          // the loader was asked for it
  bool done = false;           // the loader answered (false: it timed out)
  engine::TexturePtr picture;  // what showed in the target; null after a failure or a time-out
  double waited = 0;           // unscaled game seconds spent waiting
};

// One thumbnail through the catalogue's shared loader into `target`, kept in the disk cache. It
// ends at this request's own answer, never the shared loader's latest (another list's load, or a
// stopped routine's), so a stopped download's late answer finds no one to tell; or after
// `timeoutSeconds` of wall time, with a "[<tag>.thumbnail-timeout]" line. Without a loader, a
// link or a target it asks for nothing.
engine::Routine DownloadThumbnail(std::string link, engine::Ref<engine::RawImage> target,
                                  double timeoutSeconds, std::string tag,
                                  std::shared_ptr<ThumbnailAnswer> answer);

// The lists' queue runner: the oldest routine, then the next, for ever, one at a time. Each runs
// as its child, so stopping the runner stops the download under way.
engine::Routine RunOneAtATime(std::deque<engine::Routine>& queue);
