#pragma once

#include "platform/core/component.h"

// The profile page. Its lists of puzzles in progress and finished are not built yet: the page is
// its frame, and it only keeps the mode the menu asks it to show.
class ProfileScroll : public engine::Component {
 public:
  // Which list shows: in progress (true) or finished.
  bool isIncompletedMode = true;

  void SetDataScroll(bool _isIncompletedMode) { isIncompletedMode = _isIncompletedMode; }
};
