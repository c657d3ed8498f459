#pragma once

// Settings of the save file that a release may change.
struct SaveSettings {
  // Slots of pictures from this host (scheme and the start of the host's name) are dropped when
  // the file is read: the host no longer serves them.
  static constexpr const char* RETIRED_PICTURE_HOST_PREFIX = "https://legacy-pictures.";
};
