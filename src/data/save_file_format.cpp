/*
 * Turns the text of a save file into slots and back. Reader walks the JSON once, front to back,
 * and SlotReader collects one slot's members; slots whose text is whole wait in `read_` until
 * ApplyRules refuses, mends or accepts them. If the walk meets broken JSON, Reader looks for the
 * next recognisable slot and reads the remainder slot by slot. For writing, WriteSlot makes one
 * slot's text and Join wraps such texts into a file, so a caller can keep the texts of unchanged
 * slots. IsUsable comes before Mend, which relies on the ranges it checks.
 */
#include "data/save_file_format.h"

#include <simdjson.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/save_settings.h"

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The piece count of the largest board. It bounds a list even when the slot's row count is wrong
// or has not been read yet.
constexpr int kMaxPieces = SaveFileFormat::kMaxRows * SaveFileFormat::kMaxRows;

// One set of names for slot and piece members, so the switches and the fault messages share it.
// Unknown stands for a name the format does not use, whose value is skipped.
enum class Field {
  Unknown,
  SaveSlotList,
  RowNumber,
  SlotIndex,
  TotalCornerNotInPos,
  TotalCorner,
  ImageLink,
  PercentFinish,
  IsRotating,
  PuzzleDataList,
  IsInRightSpot,
  IsInScroll,
  CurrentPosX,
  CurrentPosY,
  RotateAngle,
};

// A name compared as two or three overlapping words: names run every few bytes of the file.
template <size_t N>
bool Is(std::string_view k, const char (&name)[N]) {
  constexpr size_t n = N - 1;
  // Two words cover at most 16 letters and three cover 24. The 9 letters of "rowNumber" are
  // compared as bytes 0-7 and 1-8; the 19 of "totalCornerNotInPos" as 0-7, 11-18 and, in the
  // middle, 8-15.
  static_assert(n >= 8 && n <= 24, "the member names are 9 to 19 letters");
  // Must come before the word reads: equal length is what keeps them inside the key.
  if (k.size() != n) return false;
  auto word = [](const char* p) {
    uint64_t w;
    // Copied rather than read through a cast pointer, because a key can start at any alignment.
    std::memcpy(&w, p, 8);
    return w;
  };
  bool same = word(k.data()) == word(name) && word(k.data() + n - 8) == word(name + n - 8);
  if constexpr (n > 16) same = same && word(k.data() + 8) == word(name + 8);
  return same;
}

// The order of the tests is free although "totalCorner" begins "totalCornerNotInPos": Is compares
// the lengths first.
Field SlotField(std::string_view k) {
  if (Is(k, "rowNumber")) return Field::RowNumber;
  if (Is(k, "slotIndex")) return Field::SlotIndex;
  if (Is(k, "totalCornerNotInPos")) return Field::TotalCornerNotInPos;
  if (Is(k, "totalCorner")) return Field::TotalCorner;
  if (Is(k, "imageLink")) return Field::ImageLink;
  if (Is(k, "percentFinish")) return Field::PercentFinish;
  if (Is(k, "isRotating")) return Field::IsRotating;
  if (Is(k, "puzzleDataList")) return Field::PuzzleDataList;
  return Field::Unknown;
}

// Called for every member of every piece: the last letter picks the one name to compare.
Field PieceField(std::string_view k) {
  // back() on an empty key would be undefined, and "" is a legal JSON name.
  if (k.empty()) return Field::Unknown;
  switch (k.back()) {
    case 't':
      return Is(k, "isInRightSpot") ? Field::IsInRightSpot : Field::Unknown;
    case 'l':
      return Is(k, "isInScroll") ? Field::IsInScroll : Field::Unknown;
    case 'X':
      return Is(k, "currentPosX") ? Field::CurrentPosX : Field::Unknown;
    case 'Y':
      return Is(k, "currentPosY") ? Field::CurrentPosY : Field::Unknown;
    case 'e':
      return Is(k, "rotateAngle") ? Field::RotateAngle : Field::Unknown;
    default:
      return Field::Unknown;
  }
}

const char* FieldName(Field f) {
  switch (f) {
    case Field::SaveSlotList:
      return "saveSlotList";
    case Field::RowNumber:
      return "rowNumber";
    case Field::SlotIndex:
      return "slotIndex";
    case Field::TotalCornerNotInPos:
      return "totalCornerNotInPos";
    case Field::TotalCorner:
      return "totalCorner";
    case Field::ImageLink:
      return "imageLink";
    case Field::PercentFinish:
      return "percentFinish";
    case Field::IsRotating:
      return "isRotating";
    case Field::PuzzleDataList:
      return "puzzleDataList";
    case Field::IsInRightSpot:
      return "isInRightSpot";
    case Field::IsInScroll:
      return "isInScroll";
    case Field::CurrentPosX:
      return "currentPosX";
    case Field::CurrentPosY:
      return "currentPosY";
    case Field::RotateAngle:
      return "rotateAngle";
    case Field::Unknown:
      break;
  }
  return "?";
}

namespace od = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

// The same names SlotField knows. A slot that begins with a member absent from this list could not
// be found again after a fault.
constexpr std::string_view kSlotNames[] = {"rowNumber",   "slotIndex",     "totalCornerNotInPos",
                                           "totalCorner", "imageLink",     "percentFinish",
                                           "isRotating",  "puzzleDataList"};

// Where a slot the reader can recognise starts at or after `from`: "{" and the quoted name of a
// slot member. A piece's members have other names, and inside a JSON string the quote would be
// escaped, so in the game's own text this finds slots only.
size_t FindSlotStart(std::string_view text, size_t from) {
  // Brace and quote must touch, which is how WriteSlot's compact text has them.
  for (size_t p = text.find("{\"", from); p != std::string_view::npos;
       p = text.find("{\"", p + 1)) {
    const std::string_view rest = text.substr(p + 2);
    // The closing quote is part of the match, so a longer name that merely begins with a slot
    // member's name is not taken for a slot; the size test keeps the look at that quote inside the
    // text.
    for (std::string_view name : kSlotNames)
      if (rest.size() > name.size() && rest.starts_with(name) && rest[name.size()] == '"') return p;
  }
  return std::string_view::npos;
}

// A link for the console: cut short, control bytes and quotes shown as escapes.
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  // Unsigned, so bytes of 0x80 and above do not turn negative and pass for control bytes. Those
  // bytes are printed as they are.
  for (unsigned char c : s.substr(0, 80)) {
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (s.size() > 80) out += "...";
  return out + "\"";
}

// A JSON number as a 32-bit member: nearest integer (halves to even), clamped to the type.
int ToInt(double d) {
  // The limits are tested before the cast, since converting a double outside the int range is
  // undefined. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(std::nearbyint(d));
}

// Hands each member of `object` to `read` with its field as `field` names it; a fault of the text
// ends the walk.
template <class FieldOf, class Read>
error_code EachMember(od::object object, FieldOf field, Read&& read) {
  // The parser moves forward only: a value has to be read inside `read`, before the loop advances,
  // and one left untouched is skipped.
  for (auto member : object) {
    // The name is unescaped first, so one spelled with JSON escapes still matches.
    std::string_view key;
    if (auto e = member.unescaped_key().get(key)) return e;
    od::value v;
    if (auto e = member.value().get(v)) return e;
    if (auto e = read(field(key), v)) return e;
  }
  return SUCCESS;
}

// Reads the members of the records. Faults of the text come back as simdjson's error (the caller
// then resumes at the next slot); faults of a value go to `fault`, the first one kept.
class SlotReader {
 public:
  explicit SlotReader(int slotNumber) : slotNumber_(slotNumber) {}

  // Members may come in any order. One that is absent keeps the default of SaveSlot, and one that
  // is repeated overwrites the earlier value.
  error_code Read(od::object object, SaveSlot& slot) {
    return EachMember(object, SlotField, [&](Field f, od::value v) -> error_code {
      switch (f) {
        case Field::RowNumber:
          return Int(v, f, slot.rowNumber);
        case Field::SlotIndex:
          return Int(v, f, slot.slotIndex);
        case Field::TotalCornerNotInPos:
          return Int(v, f, slot.totalCornerNotInPos);
        case Field::TotalCorner:
          return Int(v, f, slot.totalCorner);
        case Field::PercentFinish:
          return Int(v, f, slot.percentFinish);
        case Field::IsRotating:
          return Bool(v, f, slot.isRotating);
        case Field::ImageLink:
          return Link(v, slot.imageLink);
        case Field::PuzzleDataList:
          return Pieces(v, slot);
        default:
          return SUCCESS;  // unknown: skipped when the loop moves on
      }
    });
  }

  const std::string& fault() const { return fault_; }

 private:
  // A non-empty fault does more than carry the message: it makes ReadSlotValue refuse the whole
  // slot and stops Pieces from storing more.
  void Fault(const std::string& why) {
    if (fault_.empty()) fault_ = "slot " + std::to_string(slotNumber_) + ": " + why;
  }
  void WrongType(Field f) { Fault(std::string(FieldName(f)) + " has the wrong type"); }

  error_code Int(od::value v, Field f, int& into) {
    od::json_type t;
    // The two kinds of failure part here. An error from the parser is returned and ends the walk,
    // while a well-formed value of the wrong type is noted and SUCCESS lets the walk go on to the
    // next slot.
    if (auto e = v.type().get(t)) return e;
    if (t != od::json_type::number) {
      WrongType(f);
      return SUCCESS;
    }
    // Read as a double so that 3.0 or 1e2 is accepted as a whole number, and a huge value is
    // clamped by ToInt instead of failing.
    double d = 0;
    if (auto e = v.get_double().get(d)) return e;
    into = ToInt(d);
    return SUCCESS;
  }

  // A number where a flag belongs reads as a flag: 0 is false.
  error_code Bool(od::value v, Field f, bool& into) {
    od::json_type t;
    if (auto e = v.type().get(t)) return e;
    if (t == od::json_type::number) {
      double d = 0;
      if (auto e = v.get_double().get(d)) return e;
      into = d != 0;
      return SUCCESS;
    }
    if (t != od::json_type::boolean) {
      WrongType(f);
      return SUCCESS;
    }
    return v.get_bool().get(into);
  }

  error_code Float(od::value v, Field f, float& into) {
    od::json_type t;
    if (auto e = v.type().get(t)) return e;
    if (t != od::json_type::number) {
      WrongType(f);
      return SUCCESS;
    }
    double d = 0;
    if (auto e = v.get_double().get(d)) return e;
    // 1e39 is a valid JSON number but lies beyond the largest float, about 3.4e38. It is a fault
    // of the value, so the slot is refused rather than given an infinity.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
      WrongType(f);
    else
      into = static_cast<float>(d);
    return SUCCESS;
  }

  error_code Link(od::value v, std::string& into) {
    od::json_type t;
    if (auto e = v.type().get(t)) return e;
    if (t != od::json_type::string) {
      WrongType(Field::ImageLink);
      return SUCCESS;
    }
    // The view points into the parser's own buffer, which a later document reuses; the assignment
    // below copies the text into the slot.
    std::string_view s;
    if (auto e = v.get_string().get(s)) return e;
    if (s.size() > SaveFileFormat::kMaxLinkBytes)
      Fault("imageLink is longer than " + std::to_string(SaveFileFormat::kMaxLinkBytes) + " bytes");
    else
      into = s;
    return SUCCESS;
  }

  error_code Pieces(od::value v, SaveSlot& slot) {
    od::json_type t;
    if (auto e = v.type().get(t)) return e;
    if (t != od::json_type::array) {
      WrongType(Field::PuzzleDataList);
      return SUCCESS;
    }
    od::array list;
    if (auto e = v.get_array().get(list)) return e;
    // A second puzzleDataList in the same slot replaces the first instead of adding to it.
    slot.puzzleDataList.clear();
    // Usually the row count came first and tells the list's length.
    if (slot.rowNumber >= SaveFileFormat::kMinRows && slot.rowNumber <= SaveFileFormat::kMaxRows)
      slot.puzzleDataList.reserve(static_cast<size_t>(slot.rowNumber * slot.rowNumber));
    for (auto element : list) {
      od::value pv;
      if (auto e = element.get(pv)) return e;
      // Past a fault the rest of the list is only checked to be JSON: it costs no memory.
      if (!fault_.empty()) continue;
      // Only the overall bound is applied here, because rowNumber may still follow in the text.
      // IsUsable compares the list with the slot's own board later.
      if (slot.puzzleDataList.size() >= static_cast<size_t>(kMaxPieces)) {
        Fault("more than " + std::to_string(kMaxPieces) + " pieces");
        continue;
      }
      od::json_type pt;
      if (auto e = pv.type().get(pt)) return e;
      if (pt != od::json_type::object) {
        Fault("a piece is not an object");
        continue;
      }
      od::object po;
      if (auto e = pv.get_object().get(po)) return e;
      // Fresh for each piece, so an absent member reads as false or 0 and not as the previous
      // piece's value.
      PuzzleData d;
      const error_code e = EachMember(po, PieceField, [&](Field f, od::value mv) -> error_code {
        switch (f) {
          case Field::IsInRightSpot:
            return Bool(mv, f, d.isInRightSpot);
          case Field::IsInScroll:
            return Bool(mv, f, d.isInScroll);
          case Field::CurrentPosX:
            return Float(mv, f, d.currentPosX);
          case Field::CurrentPosY:
            return Float(mv, f, d.currentPosY);
          case Field::RotateAngle:
            return Float(mv, f, d.rotateAngle);
          default:
            return SUCCESS;
        }
      });
      // Returns before the push, so a piece cut off by broken text is not stored.
      if (e) return e;
      slot.puzzleDataList.push_back(d);
    }
    return SUCCESS;
  }

  int slotNumber_;
  std::string fault_;
};

// Reads the whole text, then puts the slots through the rules of the game.
class Reader {
 public:
  Reader(std::string_view text, size_t capacity, SaveFileFormat::ReadResult& out)
      : text_(text), capacity_(capacity), out_(out) {}

  void Run() {
    // Declared outside the branch because the padded view may point into it until Run ends.
    simdjson::padded_string copy;
    simdjson::padded_string_view padded;
    // simdjson reads some bytes past the end of its input. When the caller's buffer has that room
    // the text is parsed in place; otherwise a padded copy is made.
    if (capacity_ >= text_.size() + SaveFileFormat::kReadPadding) {
      padded = simdjson::padded_string_view(text_.data(), text_.size(), capacity_);
    } else {
      copy = simdjson::padded_string(text_);
      padded = copy;
    }
    // Tokens point into whichever buffer was chosen. Offsets from its start are valid in `text_`
    // as well, since both hold the same bytes.
    base_ = padded.data();
    od::document doc;
    error_code e = parser_.iterate(padded).get(doc);
    // Stays 0 when the fault comes before the first slot, so the search then covers the whole
    // text.
    size_t resumeAt = 0;
    if (!e) e = ReadRoot(doc, resumeAt);
    if (e) {
      // After a broken slot `problem` already holds that slot's message and keeps it. Slots read
      // before the fault stay in `read_`, and Resume adds to them.
      Fatal("not a whole JSON text (" + std::string(simdjson::error_message(e)) + ")");
      Resume(resumeAt);
    }
    ApplyRules();
  }

 private:
  // The first problem is the one reported; later calls merely confirm that the file is not intact.
  void Fatal(const std::string& why) {
    out_.intact = false;
    if (out_.problem.empty()) out_.problem = why;
  }

  void AddNote(SaveFileFormat::Note::Kind kind, const std::string& text) {
    // A Kept note leaves the file intact; a Refused or Mended one does not. Notes past the limit
    // are counted but not stored, so a badly damaged file cannot grow the list without bound.
    if (kind != SaveFileFormat::Note::Kind::Kept) Fatal(text);
    if (out_.notes.size() < SaveFileFormat::kMaxNotes)
      out_.notes.push_back({kind, text});
    else
      ++out_.notesLeftOut;
  }

  void Refuse(const std::string& why) {
    ++out_.refusedSlots;
    AddNote(SaveFileFormat::Note::Kind::Refused, why);
  }

  size_t Offset(std::string_view token) const { return static_cast<size_t>(token.data() - base_); }

  // On a fault of the text `resumeAt` is where to look for the next slot.
  error_code ReadRoot(od::document& doc, size_t& resumeAt) {
    od::json_type t;
    if (auto e = doc.type().get(t)) return e;
    if (t != od::json_type::object) {
      // Returns SUCCESS because the text itself parsed so far: there is no fault to resume from,
      // and the result has no slots.
      Fatal("the file is not one JSON object");
      return SUCCESS;
    }
    od::object root;
    if (auto e = doc.get_object().get(root)) return e;
    int lists = 0;
    for (auto member : root) {
      std::string_view key;
      if (auto e = member.unescaped_key().get(key)) return e;
      if (key != "saveSlotList") continue;
      od::value v;
      if (auto e = member.value().get(v)) return e;
      od::json_type lt;
      if (auto e = v.type().get(lt)) return e;
      if (lt != od::json_type::array) {
        Fatal("saveSlotList is not a list");
        return SUCCESS;
      }
      if (++lists == 2)
        AddNote(SaveFileFormat::Note::Kind::Mended,
                "saveSlotList appears twice; the slots of both are kept");
      od::array list;
      if (auto e = v.get_array().get(list)) return e;
      for (auto element : list) {
        od::value sv;
        if (auto e = element.get(sv)) return e;
        // Set before the slot is read, so it is in place if the read fails. In compact text the
        // first slot opens at offset 17 and the search resumes at 18: the broken slot is not found
        // again, but the next one is.
        resumeAt = Offset(sv.raw_json_token()) + 1;
        if (auto e = ReadSlotValue(sv)) {
          // ReadSlotValue has already moved the number on, hence the minus one.
          Refuse("slot " + std::to_string(slotNumber_ - 1) + " is not whole JSON (" +
                 simdjson::error_message(e) + "); the slots after it are read");
          return e;
        }
      }
    }
    // At the end of the text current_location gives an error, so a location without one means that
    // something follows the closing brace.
    if (!doc.current_location().error()) Fatal("text follows the save file's object");
    return SUCCESS;
  }

  error_code ReadSlotValue(od::value v) {
    // Taken even when the slot is refused, so the numbers in the messages are positions in the
    // file, counted from 0.
    const int number = slotNumber_++;
    od::json_type t;
    if (auto e = v.type().get(t)) return e;
    if (t != od::json_type::object) {
      Refuse("slot " + std::to_string(number) + " is not an object");
      return SUCCESS;
    }
    od::object object;
    if (auto e = v.get_object().get(object)) return e;
    SlotReader reader(number);
    SaveSlot slot;
    if (auto e = reader.Read(object, slot)) return e;
    // One bad value refuses the whole slot, as the members read so far would make an incomplete
    // board.
    if (!reader.fault().empty())
      Refuse(reader.fault());
    else
      read_.push_back({number, std::move(slot)});
    return SUCCESS;
  }

  // After a fault of the text: every slot recognised from `from` on is read on its own.
  void Resume(size_t from) {
    for (size_t start = FindSlotStart(text_, from); start != std::string_view::npos;) {
      // The next slot's start is this one's end; with no next slot the chunk runs to the end of
      // the text.
      const size_t next = FindSlotStart(text_, start + 1);
      ReadAlone(text_.substr(start, next == std::string_view::npos ? next : next - start));
      start = next;
    }
  }

  // One slot's text, up to the next slot: what follows its last "}" is the list's separator or
  // its end, and the last slot of a file may be followed by the closing "]}".
  void ReadAlone(std::string_view chunk) {
    // Kept because each try goes through ReadSlotValue, which advances the number.
    const int number = slotNumber_;
    const size_t last = chunk.rfind('}');
    std::vector<std::string_view> tries;
    if (last != std::string_view::npos) {
      // The longest candidate goes first. A slot whose piece list is its last member ends in "]}"
      // itself, just like the end of the file, and the shape alone cannot tell them apart.
      tries.push_back(chunk.substr(0, last + 1));
      std::string_view rest = tries.back().substr(0, last);  // without the final "}"
      while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
        rest.remove_suffix(1);
      // For a last slot followed by "]}", the first try fails on those two characters. This one
      // drops them and ends at the slot's own brace.
      if (!rest.empty() && rest.back() == ']') {
        rest.remove_suffix(1);
        const size_t brace = rest.rfind('}');
        if (brace != std::string_view::npos) tries.push_back(rest.substr(0, brace + 1));
      }
    }
    for (std::string_view t : tries) {
      // Copied because the parser needs padding after the text, while a chunk is usually followed
      // directly by the next slot.
      const simdjson::padded_string padded(t);
      od::document doc;
      error_code e = parser_.iterate(padded).get(doc);
      od::value v;
      if (!e) e = doc.get_value().get(v);
      slotNumber_ = number;
      const size_t refused = out_.refusedSlots, kept = read_.size();
      if (!e) e = ReadSlotValue(v);
      // A slot that parsed but left text behind was cut in the wrong place, so it counts as failed
      // and the shorter candidate gets its turn.
      if (!e && !doc.current_location().error()) e = simdjson::TRAILING_CONTENT;
      // A slot refused for a bad value ends the tries too: its text was whole, and ReadSlotValue
      // has recorded the refusal.
      if (!e) return;
      // Undo what a failed try added.
      read_.resize(kept);
      out_.refusedSlots = refused;
    }
    // One number and one refusal for the chunk, however many tries failed, so later slots keep
    // their positions.
    slotNumber_ = number + 1;
    Refuse("slot " + std::to_string(number) + " is not whole JSON; the slots after it are read");
  }

  // One slot per link, the limit on slots, what is refused and what is mended.
  void ApplyRules() {
    std::unordered_map<std::string, int> firstWithLink;
    for (auto& [number, slot] : read_) {
      const std::string name = "slot " + std::to_string(number);
      std::string why;
      // Tested before the link is claimed, so an unusable slot does not block a later usable one
      // with the same link.
      if (!SaveFileFormat::IsUsable(slot, &why)) {
        Refuse(name + ": " + why);
        continue;
      }
      // Mended before the link is compared: two slots with empty links both receive the default
      // picture's and so count as duplicates.
      const std::string mended = SaveFileFormat::Mend(slot);
      if (!mended.empty()) AddNote(SaveFileFormat::Note::Kind::Mended, name + ": " + mended);
      const auto [at, fresh] = firstWithLink.emplace(slot.imageLink, number);
      if (!fresh) {
        Refuse(name + ": slot " + std::to_string(at->second) +
               " has the same imageLink; the first is kept (one slot per link)");
        continue;
      }
      // Counts accepted slots alone; refused ones take no room.
      if (out_.file.saveSlotList.size() >= SaveFileFormat::kMaxSlots) {
        Refuse(name + ": more than " + std::to_string(SaveFileFormat::kMaxSlots) + " slots");
        continue;
      }
      if (!SaveFileFormat::IsDownloadableLink(slot.imageLink) &&
          slot.imageLink != SaveSettings::DEFAULT_PICTURE_LINK)
        AddNote(SaveFileFormat::Note::Kind::Kept,
                name + ": imageLink " + Quoted(slot.imageLink) +
                    " is not an http or https link to a host; kept, never fetched");
      out_.file.saveSlotList.push_back(std::move(slot));
    }
  }

  std::string_view text_;
  // Bytes readable from the start of `text_`, which may be more than its length.
  size_t capacity_;
  SaveFileFormat::ReadResult& out_;
  // Shared by the main walk and the single-slot reads, so its buffers are reused. It serves one
  // document at a time.
  od::parser parser_;
  const char* base_ = nullptr;
  int slotNumber_ = 0;
  struct Read {
    int number = 0;
    SaveSlot slot;
  };
  std::vector<Read> read_;  // slots whose text was whole, before the rules
};

// The shortest decimal that reads back as the same float, as a double for the writer (which
// would otherwise print the float's exact binary value with 17 digits).
double ShortFloat(float f) {
  // JSON has no NaN or infinity. A 0 keeps the member a number, which the reader accepts.
  if (!std::isfinite(f)) return 0.0;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return f;
  double d = 0;
  // 0.1f is printed as "0.1" and parsed to the double 0.1, which casts back to the same float, so
  // the file holds 0.1 and not 0.10000000149011612.
  auto parsed = std::from_chars(buf, end, d);
  // A decimal can round differently through double than straight to float: keep the exact
  // value then.
  if (parsed.ec != std::errc() || static_cast<float>(d) != f) return f;
  return d;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

// Callers size their buffers by kReadPadding. If the library needed more, the build stops here
// instead of the parser reading past such a buffer.
static_assert(SaveFileFormat::kReadPadding >= simdjson::SIMDJSON_PADDING);

SaveFileFormat::ReadResult SaveFileFormat::Read(std::string_view text, size_t capacity) {
  ReadResult out;
  // Checked before parsing, so an oversized text costs neither a copy nor the parser's buffers.
  if (text.size() > kMaxFileBytes) {
    out.intact = false;
    out.problem = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return out;
  }
  try {
    Reader(text, capacity, out).Run();
  } catch (const std::bad_alloc&) {
    // Starts from an empty result, so slots gathered before memory ran out are not mistaken for
    // the file's full content.
    out = ReadResult{};
    out.intact = false;
    out.problem = "out of memory while reading";
  }
  return out;
}

std::string SaveFileFormat::WriteSlot(const SaveSlot& s) {
  OrderedJson pieces = OrderedJson::array();
  for (const PuzzleData& p : s.puzzleDataList) {
    OrderedJson piece = OrderedJson::object();
    piece["isInRightSpot"] = p.isInRightSpot;
    piece["isInScroll"] = p.isInScroll;
    piece["currentPosX"] = ShortFloat(p.currentPosX);
    piece["currentPosY"] = ShortFloat(p.currentPosY);
    piece["rotateAngle"] = ShortFloat(p.rotateAngle);
    pieces.push_back(std::move(piece));
  }
  OrderedJson slot = OrderedJson::object();
  // Members are written in the order they are set. With rowNumber first, the reader can reserve
  // the piece list, and FindSlotStart can recognise the slot by its opening.
  slot["rowNumber"] = s.rowNumber;
  slot["slotIndex"] = s.slotIndex;
  slot["totalCornerNotInPos"] = s.totalCornerNotInPos;
  slot["totalCorner"] = s.totalCorner;
  slot["imageLink"] = s.imageLink;
  slot["percentFinish"] = s.percentFinish;
  slot["isRotating"] = s.isRotating;
  slot["puzzleDataList"] = std::move(pieces);
  // Invalid UTF-8 in a link becomes U+FFFD rather than an exception.
  return slot.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string SaveFileFormat::Join(const std::vector<const std::string*>& slotTexts) {
  // The wrapper takes 19 bytes, 17 before the slots and 2 after, and the extra byte per slot is
  // its comma. An empty list gives {"saveSlotList":[]}.
  size_t bytes = 32;
  for (const std::string* t : slotTexts) bytes += t->size() + 1;
  std::string out;
  out.reserve(bytes);
  out += R"({"saveSlotList":[)";
  for (size_t i = 0; i < slotTexts.size(); ++i) {
    if (i) out += ',';
    out += *slotTexts[i];
  }
  out += "]}";
  return out;
}

std::string SaveFileFormat::Write(const SaveFile& file) {
  std::vector<std::string> texts;
  texts.reserve(file.saveSlotList.size());
  for (const SaveSlot& s : file.saveSlotList) texts.push_back(WriteSlot(s));
  std::vector<const std::string*> parts;
  // The addresses are taken once `texts` is complete, because a vector that grows can move its
  // strings.
  for (const std::string& t : texts) parts.push_back(&t);
  return Join(parts);
}

bool SaveFileFormat::IsDownloadableLink(std::string_view link) {
  if (link.size() > kMaxLinkBytes) return false;
  // A space, control byte or DEL anywhere rules the link out; bytes of 0x80 and above pass.
  for (unsigned char c : link)
    if (c <= 0x20 || c == 0x7f) return false;
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (link.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char c = link[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  size_t host = 0;
  if (startsWithNoCase("https://"))
    host = 8;
  else if (startsWithNoCase("http://"))
    host = 7;
  else
    return false;
  // "http://", "http:///x" and "http://?x" name no host.
  return host < link.size() && link[host] != '/' && link[host] != '?' && link[host] != '#';
}

int SaveFileFormat::PercentFinish(int placed, int total) {
  // Also keeps a zero total out of the division below.
  if (total <= 0 || placed <= 0) return 0;
  if (placed >= total) return 100;
  const float p = static_cast<float>(placed) / static_cast<float>(total) * 100.0f;
  float whole = std::floor(p);
  const float rest = p - whole;
  // Halves go to the even neighbour: 8 of 64 is 12.5 and gives 12, while 24 of 64 is 37.5 and
  // gives 38.
  if (rest > 0.5f || (rest == 0.5f && std::fmod(whole, 2.0f) != 0.0f)) whole += 1.0f;
  // 398 and 399 of 400 round to 100, which would file an unfinished board as completed.
  return std::min(static_cast<int>(whole), 99);
}

// Cells are numbered row by row from 0, and `rows` must not be 0. With 4 rows, cell 5 is row 1,
// column 1 and lies inside; cell 7 is row 1, column 3 and lies on the border.
bool SaveFileFormat::IsBorderCell(int index, int rows) {
  const int r = index / rows, c = index % rows;
  return r == 0 || c == 0 || r == rows - 1 || c == rows - 1;
}

bool SaveFileFormat::IsUsable(const SaveSlot& s, std::string* why) {
  auto no = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  // Comes first because the square below is then small enough for an int and is a real board size.
  if (!InRange(s.rowNumber, kMinRows, kMaxRows))
    return no("rowNumber " + std::to_string(s.rowNumber) + " is outside " +
              std::to_string(kMinRows) + " to " + std::to_string(kMaxRows));
  const int pieces = s.rowNumber * s.rowNumber;
  if (s.imageLink.size() > kMaxLinkBytes)
    return no("imageLink is longer than " + std::to_string(kMaxLinkBytes) + " bytes");
  // A shorter list is accepted; Mend counts the absent pieces as not home.
  if (s.puzzleDataList.size() > static_cast<size_t>(pieces))
    return no(std::to_string(s.puzzleDataList.size()) + " pieces for a board of " +
              std::to_string(pieces));
  for (const PuzzleData& p : s.puzzleDataList) {
    if (!std::isfinite(p.rotateAngle)) return no("a piece's angle is not a number");
    // Written as a negated <= so that NaN, which fails every such comparison, is refused along
    // with far values.
    if (!(std::fabs(p.currentPosX) <= kMaxCoordinate) ||
        !(std::fabs(p.currentPosY) <= kMaxCoordinate))
      return no("a piece lies further than " + std::to_string(static_cast<int>(kMaxCoordinate)) +
                " units away");
  }
  return true;
}

// Changes the slot in place and returns what was changed, empty if nothing was. The piece list
// should be no longer than the board, as IsUsable ensures.
std::string SaveFileFormat::Mend(SaveSlot& s) {
  std::string done;
  auto note = [&](const std::string& what) { done += (done.empty() ? "" : "; ") + what; };
  if (s.imageLink.empty()) {
    s.imageLink = SaveSettings::DEFAULT_PICTURE_LINK;
    note("the empty imageLink is the default picture's " + s.imageLink);
  }
  // Without a valid row count there is no board to count on, so just the link is mended.
  if (!InRange(s.rowNumber, kMinRows, kMaxRows)) return done;
  // Pieces the list does not describe stay in the tray when the board is restored.
  const int pieces = s.rowNumber * s.rowNumber;
  int home = 0, borderAway = 0;
  // A piece's index is its home cell, which is why the index alone tells whether it belongs to the
  // border.
  for (size_t i = 0; i < s.puzzleDataList.size(); ++i) {
    if (s.puzzleDataList[i].isInRightSpot)
      ++home;
    else if (IsBorderCell(static_cast<int>(i), s.rowNumber))
      ++borderAway;
  }
  for (size_t i = s.puzzleDataList.size(); i < static_cast<size_t>(pieces); ++i)
    if (IsBorderCell(static_cast<int>(i), s.rowNumber)) ++borderAway;
  const int percent = PercentFinish(home, pieces);
  // The pieces decide, not the stored figure: with 4 rows and 12 pieces home the value becomes 75,
  // whatever the file said.
  if (s.percentFinish != percent) {
    note("percentFinish " + std::to_string(s.percentFinish) + " is " + std::to_string(percent) +
         " by its pieces (" + std::to_string(home) + " of " + std::to_string(pieces) + " home)");
    s.percentFinish = percent;
  }
  // The counters only steer the border filter; the board recounts them from the pieces. Values
  // no board can have are put right here.
  const int border = 4 * (s.rowNumber - 1);
  // A value inside the range is left alone even when it differs from the count of the pieces.
  if (!InRange(s.totalCornerNotInPos, 0, border)) {
    note("totalCornerNotInPos " + std::to_string(s.totalCornerNotInPos) + " is " +
         std::to_string(borderAway) + " by its pieces");
    s.totalCornerNotInPos = borderAway;
  }
  if (!InRange(s.totalCorner, 0, border)) {
    note("totalCorner " + std::to_string(s.totalCorner) + " is outside 0 to " +
         std::to_string(border) + "; set to " + std::to_string(borderAway));
    s.totalCorner = borderAway;
  }
  return done;
}
