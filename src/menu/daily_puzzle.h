#pragma once

#include "platform/core/component.h"

// The daily calendar page. The calendar itself is not built yet: the page is its frame, and the
// two calls the menu makes of it have nothing to refresh.
class DailyPuzzle : public engine::Component {
 public:
  // Called when the calendar page is opened.
  void ResetCoroutine() {}
  // Called when a new day has begun.
  void ReInitDaily() {}
};
