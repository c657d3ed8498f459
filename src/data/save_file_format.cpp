#include "data/save_file_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// A name compared as two or three overlapping words: names run every few bytes of the file.
template <size_t N>
bool Is(std::string_view k, const char (&name)[N]) {
  constexpr size_t n = N - 1;
  static_assert(n >= 8 && n <= 24, "the member names are 9 to 19 letters");
  if (k.size() != n) return false;
  auto word = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  bool same = word(k.data()) == word(name) && word(k.data() + n - 8) == word(name + n - 8);
  if constexpr (n > 16) same = same && word(k.data() + 8) == word(name + 8);
  return same;
}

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

// One scalar of the text, as the parser reported it.
struct Scalar {
  enum class Kind { Null, Bool, Int, Float, String } kind = Kind::Null;
  bool b = false;
  bool intInRange = false;  // Int within int32
  int64_t i = 0;
  double d = 0;
  std::string_view s;
};

// A streaming reader (nlohmann's SAX events) that builds the records directly. Values nested
// where the format has none are skipped by counting depth only, so hostile nesting or a huge
// unknown array costs no memory.
class Reader {
 public:
  explicit Reader(SaveFileFormat::ReadResult& out) : out_(out) {}

  bool null() { return OnScalar({}); }
  bool boolean(bool v) {
    Scalar s;
    s.kind = Scalar::Kind::Bool;
    s.b = v;
    return OnScalar(s);
  }
  bool number_integer(int64_t v) {
    Scalar s;
    s.kind = Scalar::Kind::Int;
    s.i = v;
    s.intInRange = v >= INT32_MIN && v <= INT32_MAX;
    s.d = static_cast<double>(v);
    return OnScalar(s);
  }
  bool number_unsigned(uint64_t v) {
    Scalar s;
    s.kind = Scalar::Kind::Int;
    s.intInRange = v <= static_cast<uint64_t>(INT32_MAX);
    s.i = s.intInRange ? static_cast<int64_t>(v) : 0;
    s.d = static_cast<double>(v);
    return OnScalar(s);
  }
  bool number_float(double v) {
    Scalar s;
    s.kind = Scalar::Kind::Float;
    s.d = v;
    return OnScalar(s);
  }
  bool string(std::string_view v) {
    Scalar s;
    s.kind = Scalar::Kind::String;
    s.s = v;
    return OnScalar(s);
  }

  bool start_object(std::size_t) { return OnOpen(true); }
  bool start_array(std::size_t) { return OnOpen(false); }
  bool end_object() { return OnClose(); }
  bool end_array() { return OnClose(); }

  bool key(std::string_view k) {
    if (skip_ > 0) return true;
    switch (Top()) {
      case Where::RootObject:
        field_ = Is(k, "saveSlotList") ? Field::SaveSlotList : Field::Unknown;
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

  bool SyntaxError(std::size_t position) {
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
          // Usually the row count came first and tells the list's length.
          if (slot_.rowNumber >= SaveFileFormat::kMinRows &&
              slot_.rowNumber <= SaveFileFormat::kMaxRows)
            slot_.puzzleDataList.reserve(static_cast<size_t>(slot_.rowNumber * slot_.rowNumber));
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
        else if (v.s.size() > SaveFileFormat::kMaxLinkBytes)
          SlotFault(SlotName() + ": imageLink is longer than " +
                    std::to_string(SaveFileFormat::kMaxLinkBytes) + " bytes");
        else
          slot_.imageLink = v.s;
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

// A strict JSON tokenizer (RFC 8259, UTF-8 checked) that feeds the Reader. Written by hand
// because the general-purpose lexer copied every character and took most of the load time. It
// keeps its container stack in a vector rather than recursing, so hostile nesting cannot
// overflow the call stack.
class Parser {
 public:
  Parser(std::string_view text, Reader& reader)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), r_(reader) {}

  void Run() {
    // A byte order mark is allowed before the text.
    if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") p_ += 3;
    for (;;) {
      // A value is expected here.
      SkipSpace();
      if (p_ == end_) return Fail();
      const char c = *p_;
      if (c == '{') {
        ++p_;
        if (!r_.start_object(std::size_t(-1))) return;
        SkipSpace();
        if (p_ != end_ && *p_ == '}') {
          ++p_;
          if (!r_.end_object()) return;
        } else {
          stack_.push_back(true);
          if (!Key()) return;
          continue;
        }
      } else if (c == '[') {
        ++p_;
        if (!r_.start_array(std::size_t(-1))) return;
        SkipSpace();
        if (p_ != end_ && *p_ == ']') {
          ++p_;
          if (!r_.end_array()) return;
        } else {
          stack_.push_back(false);
          continue;
        }
      } else if (c == '"') {
        if (!String()) return Fail();
        if (!r_.string(text_)) return;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        if (!Number()) return;
      } else if (!Literal()) {
        return;
      }
      // After a value: close containers or go on to the next member.
      for (;;) {
        SkipSpace();
        if (stack_.empty()) {
          if (p_ != end_) Fail();
          return;
        }
        if (p_ == end_) return Fail();
        const bool object = stack_.back();
        const char n = *p_++;
        if (n == ',') {
          if (object && !Key()) return;
          break;
        }
        if (n != (object ? '}' : ']')) {
          --p_;
          return Fail();
        }
        stack_.pop_back();
        if (!(object ? r_.end_object() : r_.end_array())) return;
      }
    }
  }

 private:
  // Counted as bytes read, the faulty one included.
  void Fail() { r_.SyntaxError(static_cast<std::size_t>(p_ - begin_) + 1); }

  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // A member's name and its colon; false when the text is broken or the reader stopped.
  bool Key() {
    SkipSpace();
    if (p_ == end_ || *p_ != '"' || !String()) {
      Fail();
      return false;
    }
    SkipSpace();
    if (p_ == end_ || *p_ != ':') {
      Fail();
      return false;
    }
    ++p_;
    return r_.key(text_);
  }

  bool Literal() {
    auto word = [&]<size_t N>(const char(&w)[N]) {
      if (static_cast<size_t>(end_ - p_) < N - 1 || std::memcmp(p_, w, N - 1) != 0) return false;
      p_ += N - 1;
      return true;
    };
    if (word("true")) return r_.boolean(true);
    if (word("false")) return r_.boolean(false);
    if (word("null")) return r_.null();
    Fail();
    return false;
  }

  bool Number() {
    const char* start = p_;
    // The digits as one integer while they fit 15 decimals, for the quick path below.
    uint64_t mantissa = 0;
    int digitCount = 0;
    auto digits = [&] {
      const char* d = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p_ - '0');
        ++p_;
      }
      digitCount += static_cast<int>(p_ - d);
      return p_ != d;
    };
    if (*p_ == '-') ++p_;
    if (p_ != end_ && *p_ == '0') {
      ++p_;
    } else if (!digits()) {
      Fail();
      return false;
    }
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      integer = false;
      if (!digits()) {
        Fail();
        return false;
      }
    }
    const int fractionDigits = integer ? 0 : static_cast<int>(p_ - std::find(start, p_, '.')) - 1;
    bool exponent = false;
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      integer = false;
      exponent = true;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) {
        Fail();
        return false;
      }
    }
    if (integer) {
      if (*start == '-') {
        int64_t v = 0;
        if (std::from_chars(start, p_, v).ec == std::errc()) return r_.number_integer(v);
      } else {
        uint64_t v = 0;
        if (std::from_chars(start, p_, v).ec == std::errc()) return r_.number_unsigned(v);
      }
      // Too large for 64 bits: a float, as the grammar allows.
    }
    // Below 2^53 the digits and a power of ten up to 1e22 are exact doubles, and one division
    // rounds correctly: the same value as a full decimal conversion, much sooner.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (!exponent && digitCount <= 15 && fractionDigits <= 22) {
      const double v = static_cast<double>(mantissa) / kPowers[fractionDigits];
      return r_.number_float(*start == '-' ? -v : v);
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(start, p_, d);
    if (ec == std::errc::result_out_of_range) {
      // strtod gives the infinity or the zero that the value rounds to.
      const std::string copy(start, p_);
      d = std::strtod(copy.c_str(), nullptr);
    } else if (ec != std::errc() || end != p_) {
      Fail();
      return false;
    }
    // A number too large for a double makes the whole text unreadable, not one slot.
    if (!std::isfinite(d)) {
      p_ = start;
      Fail();
      return false;
    }
    return r_.number_float(d);
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool Hex4(unsigned& into) {
    if (end_ - p_ < 4) return false;
    into = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = Hex(p_[i]);
      if (h < 0) return false;
      into = into * 16 + static_cast<unsigned>(h);
    }
    p_ += 4;
    return true;
  }

  void PutUtf8(unsigned cp) {
    if (cp < 0x80) {
      str_ += static_cast<char>(cp);
    } else if (cp < 0x800) {
      str_ += static_cast<char>(0xC0 | (cp >> 6));
      str_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      str_ += static_cast<char>(0xE0 | (cp >> 12));
      str_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      str_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      str_ += static_cast<char>(0xF0 | (cp >> 18));
      str_ += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      str_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      str_ += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Length of the well-formed UTF-8 sequence at p_ (a lead byte of 0x80 or more), or 0.
  size_t Utf8Length() const {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(p_[i]); };
    const size_t left = static_cast<size_t>(end_ - p_);
    const unsigned char c = at(0);
    auto cont = [&](size_t i, unsigned char lo, unsigned char hi) {
      return i < left && at(i) >= lo && at(i) <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
      return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
      return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
  }

  // Bytes that stand for themselves inside a string: not the quote, the backslash, a control
  // character or a byte of a multi-byte sequence.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
  }();

  // Steps over plain bytes eight at a time up to the first byte that ends the run. The tests
  // may also flag plain bytes above a true hit (a borrow carries upwards), never below one, so
  // the lowest flag is exact. The last few bytes of the text are left to the byte loop.
  void SkipPlainWords() {
    if constexpr (std::endian::native != std::endian::little) return;
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHigh = 0x8080808080808080u;
    auto hasZero = [&](uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    while (end_ - p_ >= 8) {
      uint64_t w;
      std::memcpy(&w, p_, 8);
      const uint64_t stop = (w & kHigh) | ((w - kOnes * 0x20) & ~w & kHigh) |
                            hasZero(w ^ (kOnes * '"')) | hasZero(w ^ (kOnes * '\\'));
      if (stop) {
        p_ += std::countr_zero(stop) / 8;
        return;
      }
      p_ += 8;
    }
  }

  // The string at p_ (its opening quote) into text_, which views either the text itself (a
  // string without escapes, the usual case) or str_; false on any fault.
  bool String() {
    ++p_;
    str_.clear();
    bool first = true;
    for (;;) {
      const char* run = p_;
      SkipPlainWords();
      while (p_ != end_ && kPlain[static_cast<unsigned char>(*p_)]) ++p_;
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"' && first) {
        text_ = std::string_view(run, static_cast<size_t>(p_ - run));
        ++p_;
        return true;
      }
      first = false;
      str_.append(run, p_);
      if (c == '"') {
        text_ = str_;
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const size_t n = Utf8Length();
        if (n == 0) return false;
        str_.append(p_, n);
        p_ += n;
        continue;
      }
      // An escape.
      if (++p_ == end_) return false;
      const char e = *p_++;
      switch (e) {
        case '"':
          str_ += '"';
          break;
        case '\\':
          str_ += '\\';
          break;
        case '/':
          str_ += '/';
          break;
        case 'b':
          str_ += '\b';
          break;
        case 'f':
          str_ += '\f';
          break;
        case 'n':
          str_ += '\n';
          break;
        case 'r':
          str_ += '\r';
          break;
        case 't':
          str_ += '\t';
          break;
        case 'u': {
          unsigned cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low half alone
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          PutUtf8(cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  Reader& r_;
  std::vector<char> stack_;  // true for an object
  std::string str_;
  std::string_view text_;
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
    Parser(text, reader).Run();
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
