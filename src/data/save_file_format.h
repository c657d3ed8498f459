#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/save_file.h"

// The text of "SaveFile.json": one JSON object without indentation, members in the records'
// declaration order. Depends on nothing but the standard library, nlohmann/json (writing) and
// simdjson (reading), so the fuzz target can link it alone.
//
// The reader never throws and never trusts the text. It matches members by name, leaves absent
// members at their zero value, skips unknown ones and reads any JSON number into a number member
// (6.0 is 6; a fraction rounds to the nearest integer) or a flag (0 is false). A slot is refused on
// its own only when the board cannot be built from it or it is unsafe; what can be mended is
// mended; every such slot gets one note. A fault in the text loses the slot it is in: reading
// resumes at the next slot the reader recognises ("{" and a slot member's name).
class SaveFileFormat {
 public:
  static constexpr int kMinRows = 2;
  static constexpr int kMaxRows = 20;  // the largest board the game builds
  static constexpr size_t kMaxLinkBytes = 2048;
  // Slots are keyed by link alone (a size or mode played again reuses the picture's slot), so a
  // player who plays the whole catalogue (1,596 pictures) and the default picture at every size
  // has 1,597 slots; the rest is room for the catalogue to grow.
  static constexpr size_t kMaxSlots = 2048;
  // The longest text WriteSlot makes: a piece's names and literals take 87 bytes and each of its
  // three numbers at most 15 ("-1.17549435e-38"); a link byte at most 6 ("\u0000").
  static constexpr size_t kMaxPieceBytes = 87 + 3 * 15 + 1;
  static constexpr size_t kMaxSlotBytes =
      kMaxRows * kMaxRows * kMaxPieceBytes + 6 * kMaxLinkBytes + 256;
  // What the writer can make of kMaxSlots slots, so that no file it writes is refused.
  static constexpr size_t kMaxFileBytes = kMaxSlots * (kMaxSlotBytes + 1) + 64;
  // Board and tray coordinates are a few thousand units at most.
  static constexpr float kMaxCoordinate = 1e6f;
  // Notes kept per read; a hostile file does not flood the console.
  static constexpr size_t kMaxNotes = 50;

  struct Note {
    enum class Kind { Refused, Mended, Kept } kind;
    std::string text;  // "slot N: ..."
  };

  struct ReadResult {
    SaveFile file;  // the slots that passed, mended where they needed it, in file order
    // False when anything was refused or mended or the text is not a whole save file: the caller
    // should keep the original aside before writing the kept slots over it.
    bool intact = true;
    size_t refusedSlots = 0;
    std::string problem;      // the first fault found, for the console line
    std::vector<Note> notes;  // one per slot refused, mended or kept with a link never fetched
    size_t notesLeftOut = 0;  // beyond kMaxNotes
  };

  // Bytes a text should have readable past its end to be read in place, without a copy.
  static constexpr size_t kReadPadding = 64;
  // `capacity`: how many bytes from text.data() may be read (a string's capacity); with at least
  // kReadPadding past the text it is read where it lies.
  static ReadResult Read(std::string_view text, size_t capacity = 0);
  static std::string Write(const SaveFile& file);
  // The same in parts, so that a writer can keep the text of slots that did not change:
  // Write(file) is Join of WriteSlot of every slot.
  static std::string WriteSlot(const SaveSlot& slot);
  static std::string Join(const std::vector<const std::string*>& slotTexts);

  // Whether a board can be built from the slot safely; `why` (when given) gets the reason if not.
  static bool IsUsable(const SaveSlot& slot, std::string* why = nullptr);
  // Puts right what the reader would mend in a usable slot (an empty link, counters and progress
  // that the pieces contradict). Answers what was changed, or "" when nothing was.
  static std::string Mend(SaveSlot& slot);
  // A link the game may fetch a picture from: http or https, a host, no control bytes or spaces.
  // Other links stay in the file and are never fetched.
  static bool IsDownloadableLink(std::string_view link);
  // Progress as the board writes it: pieces home × 100 ÷ pieces, to the nearest integer (halves
  // to even); 100 only when every piece is home.
  static int PercentFinish(int placed, int total);
  // Whether cell `index` (row by row from the top-left) of a board of `rows` lies on its border.
  static bool IsBorderCell(int index, int rows);
};
