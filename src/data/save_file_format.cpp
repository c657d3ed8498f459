#include "data/save_file_format.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <new>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr int kMaxPieces = SaveFileFormat::kMaxRows * SaveFileFormat::kMaxRows;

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

Field SlotField(std::string_view k) {
  if (k == "rowNumber") return Field::RowNumber;
  if (k == "slotIndex") return Field::SlotIndex;
  if (k == "totalCornerNotInPos") return Field::TotalCornerNotInPos;
  if (k == "totalCorner") return Field::TotalCorner;
  if (k == "imageLink") return Field::ImageLink;
  if (k == "percentFinish") return Field::PercentFinish;
  if (k == "isRotating") return Field::IsRotating;
  if (k == "puzzleDataList") return Field::PuzzleDataList;
  return Field::Unknown;
}

Field PieceField(std::string_view k) {
  if (k == "isInRightSpot") return Field::IsInRightSpot;
  if (k == "isInScroll") return Field::IsInScroll;
  if (k == "currentPosX") return Field::CurrentPosX;
  if (k == "currentPosY") return Field::CurrentPosY;
  if (k == "rotateAngle") return Field::RotateAngle;
  return Field::Unknown;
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

// One scalar of the text, as the parser reported it.
struct Scalar {
  enum class Kind { Null, Bool, Int, Float, String } kind = Kind::Null;
  bool b = false;
  bool intInRange = false;  // Int within int32
  int64_t i = 0;
  double d = 0;
  const std::string* s = nullptr;
};

// A streaming reader (nlohmann's SAX events) that builds the records directly. Values nested
// where the format has none are skipped by counting depth only, so hostile nesting or a huge
// unknown array costs no memory.
class Reader {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit Reader(SaveFileFormat::ReadResult& out) : out_(out) {}

  bool null() { return OnScalar({}); }
  bool boolean(bool v) {
    Scalar s;
    s.kind = Scalar::Kind::Bool;
    s.b = v;
    return OnScalar(s);
  }
  bool number_integer(number_integer_t v) {
    Scalar s;
    s.kind = Scalar::Kind::Int;
    s.i = v;
    s.intInRange = v >= INT32_MIN && v <= INT32_MAX;
    s.d = static_cast<double>(v);
    return OnScalar(s);
  }
  bool number_unsigned(number_unsigned_t v) {
    Scalar s;
    s.kind = Scalar::Kind::Int;
    s.intInRange = v <= static_cast<uint64_t>(INT32_MAX);
    s.i = s.intInRange ? static_cast<int64_t>(v) : 0;
    s.d = static_cast<double>(v);
    return OnScalar(s);
  }
  bool number_float(number_float_t v, const string_t&) {
    Scalar s;
    s.kind = Scalar::Kind::Float;
    s.d = v;
    return OnScalar(s);
  }
  bool string(string_t& v) {
    Scalar s;
    s.kind = Scalar::Kind::String;
    s.s = &v;
    return OnScalar(s);
  }
  bool binary(binary_t&) { return OnScalar({}); }

  bool start_object(std::size_t) { return OnOpen(true); }
  bool start_array(std::size_t) { return OnOpen(false); }
  bool end_object() { return OnClose(); }
  bool end_array() { return OnClose(); }

  bool key(string_t& k) {
    if (skip_ > 0) return true;
    switch (Top()) {
      case Where::RootObject:
        field_ = k == "saveSlotList" ? Field::SaveSlotList : Field::Unknown;
        break;
      case Where::Slot:
        field_ = SlotField(k);
        break;
      case Where::Piece:
        field_ = PieceField(k);
        break;
      default:
        field_ = Field::Unknown;
        break;
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    return Fatal("not a whole JSON text (fault at byte " + std::to_string(position) + ")");
  }

  // A slot was being read when the text stopped.
  void Finish() {
    if (InSlot()) Refuse("slot " + std::to_string(slotNumber_) + " is cut short");
  }

 private:
  enum class Where { None, RootObject, SlotList, Slot, PieceList, Piece };

  Where Top() const { return stack_.empty() ? Where::None : stack_.back(); }
  bool InSlot() const {
    for (Where w : stack_)
      if (w == Where::Slot) return true;
    return false;
  }

  bool Fatal(const std::string& why) {
    out_.intact = false;
    if (out_.problem.empty()) out_.problem = why;
    return false;
  }

  void Refuse(const std::string& why) {
    out_.intact = false;
    ++out_.refusedSlots;
    if (out_.problem.empty()) out_.problem = why;
  }

  // Marks the slot being read as unusable; the rest of it is still consumed.
  void SlotFault(const std::string& why) {
    if (slotProblem_.empty()) slotProblem_ = why;
  }

  std::string SlotName() const { return "slot " + std::to_string(slotNumber_); }

  void WrongType(Field f) { SlotFault(SlotName() + ": " + FieldName(f) + " has the wrong type"); }

  bool OnOpen(bool object) {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    switch (Top()) {
      case Where::None:
        if (rootSeen_ || !object) return Fatal("the file is not one JSON object");
        rootSeen_ = true;
        stack_.push_back(Where::RootObject);
        return true;
      case Where::RootObject:
        if (field_ == Field::SaveSlotList) {
          if (object) return Fatal("saveSlotList is not a list");
          // A repeated member replaces the earlier one, as a document parser would.
          out_.file.saveSlotList.clear();
          stack_.push_back(Where::SlotList);
          return true;
        }
        skip_ = 1;
        return true;
      case Where::SlotList:
        if (!object) {
          Refuse("slot " + std::to_string(slotNumber_) + " is not an object");
          ++slotNumber_;
          skip_ = 1;
          return true;
        }
        if (out_.file.saveSlotList.size() >= SaveFileFormat::kMaxSlots) {
          Refuse("more than " + std::to_string(SaveFileFormat::kMaxSlots) + " slots");
          ++slotNumber_;
          skip_ = 1;
          return true;
        }
        slot_ = SaveSlot{};
        slotProblem_.clear();
        stack_.push_back(Where::Slot);
        return true;
      case Where::Slot:
        if (field_ == Field::PuzzleDataList && !object) {
          slot_.puzzleDataList.clear();
          stack_.push_back(Where::PieceList);
          return true;
        }
        if (field_ != Field::Unknown) WrongType(field_);
        skip_ = 1;
        return true;
      case Where::PieceList:
        if (!object) {
          SlotFault(SlotName() + ": a piece is not an object");
        } else if (slotProblem_.empty() &&
                   slot_.puzzleDataList.size() >= static_cast<size_t>(kMaxPieces)) {
          SlotFault(SlotName() + ": more than " + std::to_string(kMaxPieces) + " pieces");
        } else if (slotProblem_.empty()) {
          piece_ = PuzzleData{};
          stack_.push_back(Where::Piece);
          return true;
        }
        skip_ = 1;
        return true;
      case Where::Piece:
        if (field_ != Field::Unknown) WrongType(field_);
        skip_ = 1;
        return true;
    }
    return true;
  }

  bool OnClose() {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    const Where w = Top();
    if (!stack_.empty()) stack_.pop_back();
    if (w == Where::Piece) {
      slot_.puzzleDataList.push_back(piece_);
    } else if (w == Where::Slot) {
      std::string why;
      if (slotProblem_.empty() && !SaveFileFormat::IsUsable(slot_, &why))
        slotProblem_ = SlotName() + ": " + why;
      if (slotProblem_.empty())
        out_.file.saveSlotList.push_back(std::move(slot_));
      else
        Refuse(slotProblem_);
      ++slotNumber_;
    }
    return true;
  }

  bool OnScalar(const Scalar& v) {
    if (skip_ > 0) return true;
    switch (Top()) {
      case Where::None:
        return Fatal("the file is not one JSON object");
      case Where::RootObject:
        if (field_ == Field::SaveSlotList) return Fatal("saveSlotList is not a list");
        return true;
      case Where::SlotList:
        Refuse("slot " + std::to_string(slotNumber_) + " is not an object");
        ++slotNumber_;
        return true;
      case Where::Slot:
        SetSlotField(v);
        return true;
      case Where::PieceList:
        SlotFault(SlotName() + ": a piece is not an object");
        return true;
      case Where::Piece:
        SetPieceField(v);
        return true;
    }
    return true;
  }

  bool ReadInt(const Scalar& v, int& into) {
    if (v.kind != Scalar::Kind::Int || !v.intInRange) {
      WrongType(field_);
      return false;
    }
    into = static_cast<int>(v.i);
    return true;
  }

  bool ReadBool(const Scalar& v, bool& into) {
    if (v.kind != Scalar::Kind::Bool) {
      WrongType(field_);
      return false;
    }
    into = v.b;
    return true;
  }

  bool ReadFloat(const Scalar& v, float& into) {
    const bool number = v.kind == Scalar::Kind::Int || v.kind == Scalar::Kind::Float;
    if (!number || !std::isfinite(v.d) || std::fabs(v.d) > FLT_MAX) {
      WrongType(field_);
      return false;
    }
    into = static_cast<float>(v.d);
    return true;
  }

  void SetSlotField(const Scalar& v) {
    switch (field_) {
      case Field::RowNumber:
        ReadInt(v, slot_.rowNumber);
        return;
      case Field::SlotIndex:
        ReadInt(v, slot_.slotIndex);
        return;
      case Field::TotalCornerNotInPos:
        ReadInt(v, slot_.totalCornerNotInPos);
        return;
      case Field::TotalCorner:
        ReadInt(v, slot_.totalCorner);
        return;
      case Field::PercentFinish:
        ReadInt(v, slot_.percentFinish);
        return;
      case Field::IsRotating:
        ReadBool(v, slot_.isRotating);
        return;
      case Field::ImageLink:
        if (v.kind != Scalar::Kind::String)
          WrongType(field_);
        else if (v.s->size() > SaveFileFormat::kMaxLinkBytes)
          SlotFault(SlotName() + ": imageLink is longer than " +
                    std::to_string(SaveFileFormat::kMaxLinkBytes) + " bytes");
        else
          slot_.imageLink = *v.s;
        return;
      case Field::PuzzleDataList:
        WrongType(field_);
        return;
      default:
        return;
    }
  }

  void SetPieceField(const Scalar& v) {
    switch (field_) {
      case Field::IsInRightSpot:
        ReadBool(v, piece_.isInRightSpot);
        return;
      case Field::IsInScroll:
        ReadBool(v, piece_.isInScroll);
        return;
      case Field::CurrentPosX:
        ReadFloat(v, piece_.currentPosX);
        return;
      case Field::CurrentPosY:
        ReadFloat(v, piece_.currentPosY);
        return;
      case Field::RotateAngle:
        ReadFloat(v, piece_.rotateAngle);
        return;
      default:
        return;
    }
  }

  SaveFileFormat::ReadResult& out_;
  std::vector<Where> stack_;
  size_t skip_ = 0;  // depth inside a value that is skipped
  Field field_ = Field::Unknown;
  bool rootSeen_ = false;
  size_t slotNumber_ = 0;  // position of the slot being read in the file's list
  SaveSlot slot_;
  PuzzleData piece_;
  std::string slotProblem_;
};

// The shortest decimal that reads back as the same float, as a double for the writer (which
// would otherwise print the float's exact binary value with 17 digits).
double ShortFloat(float f) {
  if (!std::isfinite(f)) return 0.0;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return f;
  double d = 0;
  auto parsed = std::from_chars(buf, end, d);
  // A decimal can round differently through double than straight to float: keep the exact
  // value then.
  if (parsed.ec != std::errc() || static_cast<float>(d) != f) return f;
  return d;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

SaveFileFormat::ReadResult SaveFileFormat::Read(std::string_view text) {
  ReadResult out;
  if (text.size() > kMaxFileBytes) {
    out.intact = false;
    out.problem = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return out;
  }
  Reader reader(out);
  try {
    Json::sax_parse(text.begin(), text.end(), &reader);
    reader.Finish();
  } catch (const std::bad_alloc&) {
    out = ReadResult{};
    out.intact = false;
    out.problem = "out of memory while reading";
  } catch (const std::exception& e) {
    reader.Finish();
    out.intact = false;
    if (out.problem.empty()) out.problem = e.what();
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
  for (const std::string& t : texts) parts.push_back(&t);
  return Join(parts);
}

bool SaveFileFormat::IsUsableLink(std::string_view link) {
  if (link.size() > kMaxLinkBytes) return false;
  for (unsigned char c : link)
    if (c < 0x20 || c == 0x7f) return false;
  if (link.empty()) return true;
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (link.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char c = link[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsWithNoCase("http://") || startsWithNoCase("https://");
}

bool SaveFileFormat::IsUsable(const SaveSlot& s, std::string* why) {
  auto no = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (!InRange(s.rowNumber, kMinRows, kMaxRows))
    return no("rowNumber " + std::to_string(s.rowNumber) + " is outside " +
              std::to_string(kMinRows) + " to " + std::to_string(kMaxRows));
  const int pieces = s.rowNumber * s.rowNumber;
  if (!InRange(s.percentFinish, 0, 100))
    return no("percentFinish " + std::to_string(s.percentFinish) + " is outside 0 to 100");
  if (!InRange(s.totalCorner, 0, pieces) || !InRange(s.totalCornerNotInPos, 0, pieces))
    return no("a border-piece count is outside 0 to " + std::to_string(pieces));
  if (!IsUsableLink(s.imageLink)) return no("imageLink is not an http or https link");
  if (s.puzzleDataList.size() > static_cast<size_t>(pieces))
    return no(std::to_string(s.puzzleDataList.size()) + " pieces for a board of " +
              std::to_string(pieces));
  for (const PuzzleData& p : s.puzzleDataList) {
    if (!std::isfinite(p.rotateAngle)) return no("a piece's angle is not a number");
    if (!(std::fabs(p.currentPosX) <= kMaxCoordinate) ||
        !(std::fabs(p.currentPosY) <= kMaxCoordinate))
      return no("a piece lies further than " + std::to_string(static_cast<int>(kMaxCoordinate)) +
                " units away");
  }
  return true;
}
