/*
 * Checks the save file's text format in memory, without touching the disk. Some tests send slots
 * through Write and Read and compare the two ends; others feed Read hand-written, damaged or
 * oversized text. A result is judged by the slots that survive, the count of refused ones, the
 * notes, and whether the text counts as intact. The helpers build slots and files that are sound
 * by themselves, so a complaint can be traced to the one thing a test changed.
 */
#include "data/save_file_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>
#include <random>

#include "data/save_settings.h"

namespace {

// A slot the reader accepts without a note: no piece is home, so zero progress is right, and all
// border cells are still open, 4 * (6 - 1) = 20 of them for six rows. Each slot gets index 0, even
// several in one file, because the reader returns slotIndex as it finds it.
SaveSlot Slot(const std::string& link, int rows = 6) {
  SaveSlot s;
  s.rowNumber = rows;
  s.slotIndex = 0;
  s.totalCornerNotInPos = 4 * (rows - 1);
  s.totalCorner = 4 * (rows - 1);
  s.imageLink = link;
  s.puzzleDataList.resize(rows * rows, PuzzleData{false, true, 0, 0, 0});
  return s;
}

// A whole file of `slots` minimal slots with the given inner members.
std::string FileOf(const std::vector<std::string>& slots) {
  // The slots are pasted in as they are, so a test can pass text that is not a valid slot, or not
  // even an object.
  std::string text = R"({"saveSlotList":[)";
  for (size_t i = 0; i < slots.size(); ++i) text += (i ? "," : "") + slots[i];
  return text + "]}";
}

// Compares the bytes because == is too lenient here: -0.0f == 0.0f is true, so a lost sign would
// go unnoticed.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(SaveFileFormat, WritesTheMembersInOrderWithoutIndentation) {
  SaveFile f;
  SaveSlot s;
  s.rowNumber = 6;
  s.slotIndex = 3;
  s.totalCornerNotInPos = 19;
  s.totalCorner = 20;
  s.imageLink = "https://pictures.example/Art/cat_300x300.jpg";
  s.percentFinish = 69;
  s.isRotating = true;
  s.puzzleDataList = {{true, false, -1.5f, 0.1f, 0.0f}, {false, true, 2400.0f, -0.25f, 270.0f}};
  f.saveSlotList = {s};
  // The whole text is compared, which pins the order of the members, the lack of spaces and the
  // form of the numbers: 0.1f is written as 0.1 rather than with its full binary expansion, and a
  // whole number such as 2400 keeps its ".0".
  EXPECT_EQ(SaveFileFormat::Write(f),
            R"({"saveSlotList":[{"rowNumber":6,"slotIndex":3,"totalCornerNotInPos":19,)"
            R"("totalCorner":20,"imageLink":"https://pictures.example/Art/cat_300x300.jpg",)"
            R"("percentFinish":69,"isRotating":true,"puzzleDataList":[)"
            R"({"isInRightSpot":true,"isInScroll":false,"currentPosX":-1.5,"currentPosY":0.1,)"
            R"("rotateAngle":0.0},)"
            R"({"isInRightSpot":false,"isInScroll":true,"currentPosX":2400.0,"currentPosY":-0.25,)"
            R"("rotateAngle":270.0}]}]})");
  EXPECT_EQ(SaveFileFormat::Write({}), R"({"saveSlotList":[]})");
}

TEST(SaveFileFormat, EveryMemberAndEveryFloatReadsBackExactly) {
  // A fixed seed, so that a value that fails to round trip fails again on the next run.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-SaveFileFormat::kMaxCoordinate,
                                              SaveFileFormat::kMaxCoordinate);
  std::uniform_real_distribution<float> small(-3, 3);
  std::uniform_real_distribution<float> angle(0, 360);
  SaveFile f;
  // The smallest and the largest board the reader accepts, with a common size between them.
  for (int rows : {2, 6, 20}) {
    SaveSlot s = Slot("http://host/" + std::to_string(rows) + "\xc3\xa9.png", rows);
    s.slotIndex = static_cast<int>(f.saveSlotList.size());
    s.isRotating = rows == 6;
    // Not the real border counts: six rows give 6 here instead of 20. The reader must return them
    // unchanged, since it mends only counters that are out of range and does not recompute the
    // others.
    s.totalCorner = rows;
    s.totalCornerNotInPos = rows - 1;
    for (size_t i = 0; i < s.puzzleDataList.size(); ++i) {
      PuzzleData& d = s.puzzleDataList[i];
      d.isInRightSpot = i % 3 == 0;
      d.isInScroll = i % 2 == 0;
      // Odd pieces take x from the whole allowed range and even ones stay near zero, so both large
      // values and small fractions are written. For y, every fifth piece takes the wide range.
      d.currentPosX = i % 2 ? coord(rng) : small(rng);
      d.currentPosY = i % 5 ? small(rng) : coord(rng);
      d.rotateAngle = i % 4 ? angle(rng) : 0.0f;
    }
    f.saveSlotList.push_back(s);
  }
  // Values a decimal round trip gets wrong most easily.
  f.saveSlotList[0].puzzleDataList = {{false, false, -0.0f, FLT_MIN, 89.9f},
                                      {true, false, 1e-7f, 987654.3f, 359.99997f},
                                      {false, true, -SaveFileFormat::kMaxCoordinate, 0.3f, 270}};
  // Progress as the pieces give it, which the reader would otherwise mend.
  for (SaveSlot& s : f.saveSlotList) {
    int home = 0;
    for (const PuzzleData& d : s.puzzleDataList) home += d.isInRightSpot;
    // Progress is measured against all cells of the board and not against the length of the list.
    // The first slot now lists three pieces, one of them home, on a 2 x 2 board, so it is 1 of 4.
    s.percentFinish = SaveFileFormat::PercentFinish(home, s.rowNumber * s.rowNumber);
  }

  const SaveFileFormat::ReadResult back = SaveFileFormat::Read(SaveFileFormat::Write(f));
  EXPECT_TRUE(back.intact) << back.problem;
  ASSERT_EQ(back.file.saveSlotList.size(), f.saveSlotList.size());
  EXPECT_EQ(back.file, f);
  for (size_t s = 0; s < f.saveSlotList.size(); ++s)
    for (size_t i = 0; i < f.saveSlotList[s].puzzleDataList.size(); ++i) {
      const PuzzleData& a = f.saveSlotList[s].puzzleDataList[i];
      const PuzzleData& b = back.file.saveSlotList[s].puzzleDataList[i];
      // The equality above already covers the values; this adds the bits, and names the slot and
      // piece that differ.
      ASSERT_TRUE(SameBits(a.currentPosX, b.currentPosX) &&
                  SameBits(a.currentPosY, b.currentPosY) && SameBits(a.rotateAngle, b.rotateAngle))
          << "slot " << s << " piece " << i;
    }
}

TEST(SaveFileFormat, MatchesMembersByNameInAnyOrderAndIgnoresUnknownOnes) {
  // An unknown member nested 5000 levels deep. The reader has to skip all of it and still pick up
  // isInScroll, which follows it in the same piece.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  const auto r = SaveFileFormat::Read(
      R"({"version":{"a":[1,2,{"b":null}]},"saveSlotList":[)"
      R"({"puzzleDataList":[{"rotateAngle":90,"extra":)" +
      deep +
      R"(,"isInScroll":true},{}],"rowNumber":3,"imageLink":"https://x/y.png"},)"
      R"({"rowNumber":2,"imageLink":"https://x/z.png"}]})");
  ASSERT_TRUE(r.intact) << r.problem;
  ASSERT_EQ(r.file.saveSlotList.size(), 2u);
  const SaveSlot& a = r.file.saveSlotList[0];
  EXPECT_EQ(a.rowNumber, 3);
  EXPECT_EQ(a.imageLink, "https://x/y.png");
  // Two pieces on a board of nine cells: a list shorter than the board is accepted and is not
  // filled up.
  ASSERT_EQ(a.puzzleDataList.size(), 2u);
  EXPECT_EQ(a.puzzleDataList[0], (PuzzleData{false, true, 0, 0, 90}));
  EXPECT_EQ(a.puzzleDataList[1], PuzzleData{});
  // Absent members are zero, false, empty.
  SaveSlot b;
  b.rowNumber = 2;
  b.imageLink = "https://x/z.png";
  EXPECT_EQ(r.file.saveSlotList[1], b);
  // No list at all is a file without slots.
  const auto empty = SaveFileFormat::Read(R"({"other":1})");
  // A missing list is fine, while a list of the wrong type is a fault; the garbage cases further
  // down cover that.
  EXPECT_TRUE(empty.intact);
  EXPECT_TRUE(empty.file.saveSlotList.empty());
}

// Every slot the reader is wary of, between two good ones: dropped only when no board can be
// built from it or it is unsafe, mended where the pieces tell the truth, kept otherwise; each
// with one note.
TEST(SaveFileFormat, HostileSlotsAreDroppedMendedOrKeptWithOneNoteEach) {
  const std::string good = R"({"rowNumber":6,"imageLink":"https://ok/1.png"})";
  const std::string good2 = R"({"rowNumber":6,"imageLink":"https://ok/2.png"})";
  // Builds a slot with `count` copies of one piece. `more` goes in right after the row number, so
  // it has to bring its own leading comma.
  auto pieces = [](int rows, int count, const std::string& piece, const std::string& more = "") {
    std::string t = R"({"imageLink":"https://x/p.png","rowNumber":)" + std::to_string(rows) + more +
                    R"(,"puzzleDataList":[)";
    for (int i = 0; i < count; ++i) t += (i ? "," : "") + piece;
    return t + "]}";
  };
  // A million entries for a board of 36 cells, none of them an object. Such a slot must be refused
  // like one with a single piece too many.
  const std::string hugeList = [] {
    std::string t = R"({"rowNumber":6,"puzzleDataList":[0)";
    for (int i = 0; i < 1000000; ++i) t += ",0";
    return t + "]}";
  }();
  using Kind = SaveFileFormat::Note::Kind;
  // Read leaves no note. Kept leaves one, yet the file still counts as intact. Mended and Dropped
  // both make it not intact, and only Dropped removes the slot.
  enum class Outcome { Read, Kept, Mended, Dropped };
  struct Case {
    std::string slot;
    Outcome outcome;
    // Does nothing by default, so that a row without a check can leave it out and the loop can
    // call it regardless.
    std::function<void(const SaveSlot&)> check = [](const SaveSlot&) {};
  };
  // Several rows sit just past a limit: 37 pieces for 6 x 6 cells, 401 for 20 x 20, and 21 rows
  // where 20 is the most. 1e39 does not fit a float, while 1e7 does but lies beyond the coordinate
  // limit. A progress of 50.5 with two of four pieces home is cut to 50, which agrees with the
  // pieces and so needs no mending.
  const Case cases[] = {
      // No number can be read, the board cannot be built, or the slot is unsafe.
      {R"({"rowNumber":"6"})", Outcome::Dropped},
      {R"({"rowNumber":6,"imageLink":7})", Outcome::Dropped},
      {R"({"rowNumber":6,"imageLink":null})", Outcome::Dropped},
      {R"({"rowNumber":6,"puzzleDataList":{}})", Outcome::Dropped},
      {R"({"rowNumber":6,"puzzleDataList":[{"isInScroll":"yes"}]})", Outcome::Dropped},
      {R"({"rowNumber":6,"puzzleDataList":[{"currentPosX":"1"}]})", Outcome::Dropped},
      {R"({"rowNumber":6,"puzzleDataList":[{"rotateAngle":[90]}]})", Outcome::Dropped},
      {R"({"rowNumber":6,"puzzleDataList":[{"currentPosY":1e39}]})", Outcome::Dropped},
      {R"({"rowNumber":6,"puzzleDataList":[{"currentPosX":1e7}]})", Outcome::Dropped},
      {R"({"rowNumber":6,"puzzleDataList":[5]})", Outcome::Dropped},
      {R"({"rowNumber":6,"puzzleDataList":[[]]})", Outcome::Dropped},
      {R"({"rowNumber":-3})", Outcome::Dropped},
      {R"({"rowNumber":0})", Outcome::Dropped},
      {R"({"rowNumber":1})", Outcome::Dropped},
      {R"({"rowNumber":21})", Outcome::Dropped},
      {R"({"rowNumber":2147483647})", Outcome::Dropped},
      {R"({"rowNumber":4294967296})", Outcome::Dropped},
      {R"({"imageLink":"https://x/a.png"})", Outcome::Dropped},  // no size at all
      {R"({"rowNumber":6,"imageLink":"https://x/)" + std::string(3000, 'a') + R"("})",
       Outcome::Dropped},
      {pieces(20, 401, "{}"), Outcome::Dropped},
      {pieces(6, 37, "{}"), Outcome::Dropped},
      {hugeList, Outcome::Dropped},
      {R"(17)", Outcome::Dropped},
      {R"([{"rowNumber":6}])", Outcome::Dropped},
      {R"(null)", Outcome::Dropped},
      {good, Outcome::Dropped},  // the link of the slot before it: one slot per link
      // What the format allows: any JSON number where a number goes, as other writers may spell it.
      {R"({"rowNumber":6.0,"imageLink":"https://x/b.png"})", Outcome::Read,
       [](const SaveSlot& s) { EXPECT_EQ(s.rowNumber, 6); }},
      {R"({"rowNumber":6,"imageLink":"https://x/b.png","isRotating":1})", Outcome::Read,
       [](const SaveSlot& s) { EXPECT_TRUE(s.isRotating); }},
      {R"({"rowNumber":6,"imageLink":"https://x/b.png","isRotating":"yes"})", Outcome::Dropped},
      {pieces(2, 4, R"({"isInRightSpot":true})", R"(,"percentFinish":100.0)"), Outcome::Read,
       [](const SaveSlot& s) { EXPECT_EQ(s.percentFinish, 100); }},
      {pieces(2, 2, R"({"isInRightSpot":true})", R"(,"percentFinish":50.5)"), Outcome::Read,
       [](const SaveSlot& s) { EXPECT_EQ(s.percentFinish, 50); }},
      {R"({"rowNumber":3,"imageLink":"https://x/c.png","puzzleDataList":[{"isInScroll":true}]})",
       Outcome::Read,
       [](const SaveSlot& s) {
         ASSERT_EQ(s.puzzleDataList.size(), 1u);
         EXPECT_EQ(s.puzzleDataList[0], (PuzzleData{false, true, 0, 0, 0}));
       }},
      // Links the game never fetches: kept in the file as they are.
      {R"({"rowNumber":6,"imageLink":"pictures/a.png"})", Outcome::Kept},
      {R"({"rowNumber":6,"imageLink":"file:///etc/passwd"})", Outcome::Kept},
      {R"x({"rowNumber":6,"imageLink":"javascript:alert(1)"})x", Outcome::Kept},
      {R"({"rowNumber":6,"imageLink":"ftp://host/a.png"})", Outcome::Kept},
      {R"({"rowNumber":6,"imageLink":"http://"})", Outcome::Kept},
      {R"({"rowNumber":6,"imageLink":"https://a\nb"})", Outcome::Kept},
      {R"({"rowNumber":6,"imageLink":"https://a\u0000b.png"})", Outcome::Kept,
       [](const SaveSlot& s) { EXPECT_EQ(s.imageLink, std::string("https://a\0b.png", 15)); }},
      // Counters and progress the pieces contradict; the link a board without one had.
      {R"({"rowNumber":6,"imageLink":"https://x/d.png","percentFinish":101})", Outcome::Mended,
       [](const SaveSlot& s) { EXPECT_EQ(s.percentFinish, 0); }},
      {R"({"rowNumber":6,"imageLink":"https://x/d.png","percentFinish":-1})", Outcome::Mended,
       [](const SaveSlot& s) { EXPECT_EQ(s.percentFinish, 0); }},
      {pieces(2, 4, R"({"isInRightSpot":false})", R"(,"percentFinish":100)"), Outcome::Mended,
       [](const SaveSlot& s) { EXPECT_EQ(s.percentFinish, 0); }},
      {R"({"rowNumber":6,"imageLink":"https://x/d.png","totalCorner":-1})", Outcome::Mended,
       [](const SaveSlot& s) { EXPECT_EQ(s.totalCorner, 20); }},
      {R"({"rowNumber":6,"imageLink":"https://x/d.png","totalCornerNotInPos":37})", Outcome::Mended,
       [](const SaveSlot& s) { EXPECT_EQ(s.totalCornerNotInPos, 20); }},
      {R"({"rowNumber":6,"imageLink":""})", Outcome::Mended,
       [](const SaveSlot& s) { EXPECT_EQ(s.imageLink, SaveSettings::DEFAULT_PICTURE_LINK); }},
  };
  for (const Case& c : cases) {
    // Cut to 80 characters because the longest slot here runs to about two million.
    SCOPED_TRACE(c.slot.substr(0, 80));
    // The slot under test stands between two good ones, so the reader must also find its way out
    // of it: the last slot has to survive whatever the middle one holds.
    const auto r = SaveFileFormat::Read(FileOf({good, c.slot, good2}));
    const bool dropped = c.outcome == Outcome::Dropped;
    EXPECT_EQ(r.intact, c.outcome == Outcome::Read || c.outcome == Outcome::Kept) << r.problem;
    EXPECT_EQ(r.refusedSlots, dropped ? 1u : 0u);
    ASSERT_EQ(r.file.saveSlotList.size(), dropped ? 2u : 3u);
    EXPECT_EQ(r.file.saveSlotList.back().imageLink, "https://ok/2.png");
    if (c.outcome == Outcome::Read) {
      // Indexing the notes is fine here, since gtest evaluates the message only when the check
      // fails, and then there is at least one note.
      EXPECT_TRUE(r.notes.empty()) << r.notes[0].text;
    } else {
      ASSERT_EQ(r.notes.size(), 1u);
      const Kind kind = dropped                        ? Kind::Refused
                        : c.outcome == Outcome::Mended ? Kind::Mended
                                                       : Kind::Kept;
      EXPECT_EQ(r.notes[0].kind, kind) << r.notes[0].text;
      // Slots are counted from 0, so the middle one is slot 1. rfind with position 0 tests whether
      // the text starts with that name.
      EXPECT_EQ(r.notes[0].text.rfind("slot 1", 0), 0u) << r.notes[0].text;
    }
    if (!dropped) {
      const SaveSlot& s = r.file.saveSlotList[1];
      c.check(s);
      // Two kinds of surviving link must not count as downloadable: those that are merely kept,
      // and the default picture's link, which replaces an empty one.
      EXPECT_EQ(SaveFileFormat::IsDownloadableLink(s.imageLink),
                c.outcome != Outcome::Kept && s.imageLink != SaveSettings::DEFAULT_PICTURE_LINK)
          << s.imageLink;
      // What was kept or mended reads back as it is: the next start says nothing.
      SaveFile again;
      again.saveSlotList = {s};
      const auto back = SaveFileFormat::Read(SaveFileFormat::Write(again));
      // Only intactness and equality are checked. A kept link earns its note again on each
      // reading, which does not make the file any less intact.
      EXPECT_TRUE(back.intact) << back.problem;
      EXPECT_EQ(back.file, again);
    }
  }
  // The limits themselves are allowed.
  const auto edge = SaveFileFormat::Read(FileOf(
      {R"({"rowNumber":20,"totalCorner":76,"imageLink":"HTTPS://Up/a"})",
       R"({"rowNumber":2,"imageLink":"http://h","puzzleDataList":[{"currentPosX":-1e6}]})"}));
  // 76 is the border of the largest board, 4 * (20 - 1). The other values at the edge are two
  // rows, a coordinate of -1e6, a scheme in capitals and a host of one letter.
  EXPECT_TRUE(edge.intact) << edge.problem;
  EXPECT_TRUE(edge.notes.empty());
  EXPECT_EQ(edge.file.saveSlotList.size(), 2u);
}

TEST(SaveFileFormat, ASecondSlotListIsReadAfterTheFirstWithANote) {
  const auto r =
      SaveFileFormat::Read(R"({"saveSlotList":[{"rowNumber":2,"imageLink":"https://h/a"}],)"
                           R"("saveSlotList":[{"rowNumber":3,"imageLink":"https://h/b"},)"
                           R"({"rowNumber":3,"imageLink":"https://h/a"}]})");
  EXPECT_FALSE(r.intact);
  // Three slots were read, but the last repeats the link of the first. The earlier one stays and
  // the later one is refused, even though they come from different lists.
  ASSERT_EQ(r.file.saveSlotList.size(), 2u);
  EXPECT_EQ(r.file.saveSlotList[0].imageLink, "https://h/a");
  EXPECT_EQ(r.file.saveSlotList[1].imageLink, "https://h/b");
  ASSERT_EQ(r.notes.size(), 2u);  // the second list, and the link it repeats
  EXPECT_EQ(r.notes[0].kind, SaveFileFormat::Note::Kind::Mended);
  EXPECT_EQ(r.notes[1].kind, SaveFileFormat::Note::Kind::Refused);
}

// One bad byte costs the slot it is in, wherever it falls: the reader resumes at the next slot.
TEST(SaveFileFormat, AFaultInOneSlotLosesThatSlotOnly) {
  SaveFile f;
  // Eleven slots, so that one index has two digits. Searching for "h/1" still finds slot 1,
  // because slot 10 comes later in the text.
  for (int i = 0; i < 11; ++i) f.saveSlotList.push_back(Slot("https://h/" + std::to_string(i), 3));
  const std::string text = SaveFileFormat::Write(f);
  auto slotStart = [&](int k) {
    size_t at = 0;
    // Each search starts one past the previous match, or it would find the same slot again.
    // Starting at 1 the first time skips nothing, as the text opens with the list's name.
    for (int i = 0; i <= k; ++i) at = text.find(R"({"rowNumber")", at + 1);
    return at;
  };
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;
    std::vector<int> lost;
  } cases[] = {
      {"a comma inside slot 1 made a semicolon", text.find(',', slotStart(1) + 200), ";", {1}},
      {"a bad byte in slot 1's link", text.find("h/1") + 2, "\xff", {1}},
      {"a brace of slot 4's pieces lost", text.find("},{", slotStart(4) + 100), " ", {4}},
      {"the comma after slot 6 made a semicolon", slotStart(7) - 1, ";", {}},
      {"a letter in slot 10's number", text.find("0.0", slotStart(10)), "x", {10}},
      {"the file's own opening broken", text.find(':'), ";", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string broken = text;
    // Replaces as many bytes as it puts in, so the text keeps its length and just one byte differs
    // from the sound file.
    broken.replace(c.at, c.bytes.size(), c.bytes);
    const auto r = SaveFileFormat::Read(broken);
    EXPECT_FALSE(r.intact);
    // Damage between slots, or in the file's opening, costs no slot: the list of lost ones is
    // empty there, but the text is still not intact.
    EXPECT_EQ(r.refusedSlots, c.lost.size());
    std::vector<SaveSlot> expected;
    for (int i = 0; i < 11; ++i)
      if (std::find(c.lost.begin(), c.lost.end(), i) == c.lost.end())
        expected.push_back(f.saveSlotList[i]);
    // Compares whole slots in order, so a neighbour that was shifted, or filled with parts of the
    // broken one, would show up as well.
    EXPECT_EQ(r.file.saveSlotList, expected);
  }
}

TEST(SaveFileFormat, BrokenTextKeepsOnlyTheSlotsCompleteBeforeTheFault) {
  SaveFile f;
  for (int i = 0; i < 3; ++i) f.saveSlotList.push_back(Slot("https://h/" + std::to_string(i), 2));
  const std::string text = SaveFileFormat::Write(f);
  // Cut at every byte: never a crash, never a slot that was not whole, never a lost earlier one.
  size_t lastKept = 0;
  // The loop ends before the full length, so each text tried lacks at least its last byte and none
  // may count as intact.
  for (size_t cut = 0; cut < text.size(); ++cut) {
    const auto r = SaveFileFormat::Read(std::string_view(text).substr(0, cut));
    ASSERT_FALSE(r.intact) << cut;
    const size_t kept = r.file.saveSlotList.size();
    // A longer piece of the same text may never yield fewer slots than a shorter one.
    ASSERT_GE(kept, lastKept) << cut;
    for (size_t i = 0; i < kept; ++i) ASSERT_EQ(r.file.saveSlotList[i], f.saveSlotList[i]) << cut;
    lastKept = kept;
  }
  EXPECT_EQ(lastKept, 3u);  // the text without its closing brackets still has three whole slots

  const char* garbage[] = {"",
                           "   ",
                           "not json",
                           "{",
                           R"({"saveSlotList":5})",
                           R"({"saveSlotList":{}})",
                           "[]",
                           R"({"saveSlotList":[]} {})",
                           "{\"saveSlotList\":[{\"imageLink\":\"\xff\"}]}"};
  // None of these holds a usable slot. Among them are an empty text, a root that is not an object,
  // a second value after a complete file, and a link with a byte that is not valid UTF-8. Each
  // must come back with a stated problem.
  for (const char* g : garbage) {
    SCOPED_TRACE(g);
    const auto r = SaveFileFormat::Read(g);
    EXPECT_FALSE(r.intact);
    EXPECT_TRUE(r.file.saveSlotList.empty());
    EXPECT_FALSE(r.problem.empty());
  }
  const auto tooBig = SaveFileFormat::Read(std::string(SaveFileFormat::kMaxFileBytes + 1, ' '));
  EXPECT_FALSE(tooBig.intact);
}

TEST(SaveFileFormat, SlotsBeyondTheLimitAreRefused) {
  std::vector<std::string> slots;
  for (size_t i = 0; i < SaveFileFormat::kMaxSlots + 2; ++i)
    slots.push_back(R"({"rowNumber":2,"imageLink":"https://h/)" + std::to_string(i) + R"("})");
  // All links differ, so no slot is refused as a repeat and the two refusals can come only from
  // the limit.
  const auto r = SaveFileFormat::Read(FileOf(slots));
  EXPECT_FALSE(r.intact);
  EXPECT_EQ(r.file.saveSlotList.size(), SaveFileFormat::kMaxSlots);
  EXPECT_EQ(r.refusedSlots, 2u);
}

// A player who plays every picture of the catalogue (1,596) and the default one, each at the
// largest size, writes a file the next start reads whole.
TEST(SaveFileFormat, TheLimitsHoldAPlayerOfTheWholeCatalogue) {
  EXPECT_GE(SaveFileFormat::kMaxSlots, 1597u);
  // The longest slot the writer can make: the largest board, numbers of the longest form, the
  // longest link of bytes that are escaped.
  SaveSlot worst = Slot("https://h/" + std::string(SaveFileFormat::kMaxLinkBytes - 10, '\x01'),
                        SaveFileFormat::kMaxRows);
  worst.slotIndex = INT32_MIN;
  for (PuzzleData& d : worst.puzzleDataList)
    d = {false, false, -1.17549435e-38f, -9.9999994e-5f, -1.17549435e-38f};
  const std::string text = SaveFileFormat::WriteSlot(worst);
  EXPECT_LE(text.size(), SaveFileFormat::kMaxSlotBytes);
  // Room for a full list of the largest slots, each with a comma after it, plus the 19 bytes
  // around the list. If one of the three limits is raised without the others, a file the game
  // wrote itself could be too big to be read again.
  EXPECT_GE(SaveFileFormat::kMaxFileBytes,
            SaveFileFormat::kMaxSlots * (SaveFileFormat::kMaxSlotBytes + 1) +
                std::string(R"({"saveSlotList":[]})").size());
}

}  // namespace
