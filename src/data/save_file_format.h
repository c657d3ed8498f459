#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/save_file.h"

// The text of "SaveFile.json": one JSON object without indentation, members in the records'
// declaration order. Depends on nothing but the standard library and nlohmann/json, so the fuzz
// target can link it alone.
//
// The reader never throws and never trusts the text: it streams the members (no document tree,
// so a huge array costs no memory), matches them by name, leaves absent members at their zero
// value and skips unknown ones. A slot with a member of the wrong type or a value the board cannot
// use is refused on its own; the other slots are kept. Text that is not JSON, or is cut short,
// keeps the slots that were complete before the fault.
class SaveFileFormat {
 public:
  // Limits against hostile files. A real file stays far below them: a slot per catalogue
  // picture, at most 400 pieces each.
  static constexpr int kMinRows = 2;
  static constexpr int kMaxRows = 20;  // the largest board the game builds
  static constexpr size_t kMaxLinkBytes = 2048;
  static constexpr size_t kMaxSlots = 10000;
  static constexpr size_t kMaxFileBytes = 64u << 20;
  // Board and tray coordinates are a few thousand units at most.
  static constexpr float kMaxCoordinate = 1e6f;

  struct ReadResult {
    SaveFile file;  // the slots that passed, in file order
    // False when anything was refused or the text is not a whole save file: the caller should
    // keep the original aside before writing the kept slots over it.
    bool intact = true;
    size_t refusedSlots = 0;
    std::string problem;  // the first fault found, for the console line
  };

  static ReadResult Read(std::string_view text);
  static std::string Write(const SaveFile& file);
  // The same in parts, so that a writer can keep the text of slots that did not change:
  // Write(file) is Join of WriteSlot of every slot.
  static std::string WriteSlot(const SaveSlot& slot);
  static std::string Join(const std::vector<const std::string*>& slotTexts);

  // Whether the reader would keep this slot; `why` (when given) gets the reason if not.
  static bool IsUsable(const SaveSlot& slot, std::string* why = nullptr);
  // Only http and https links are pictures; the empty link is a board started without one.
  static bool IsUsableLink(std::string_view link);
};
