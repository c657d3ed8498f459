#pragma once

// Settings of the save file that a release may change.
struct SaveSettings {
  // Slots of pictures from this host (scheme and the start of the host's name) are dropped when
  // the file is read: the host no longer serves them.
  static constexpr const char* RETIRED_PICTURE_HOST_PREFIX = "https://legacy-pictures.";
  // The link of the picture that ships with the game (a board started without a catalogue link):
  // it keys that picture's slot like any other link and is never fetched.
  static constexpr const char* DEFAULT_PICTURE_LINK = "builtin:pictures/default.png";
};
