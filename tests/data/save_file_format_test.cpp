#include "data/save_file_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <random>

namespace {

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
  std::string text = R"({"saveSlotList":[)";
  for (size_t i = 0; i < slots.size(); ++i) text += (i ? "," : "") + slots[i];
  return text + "]}";
}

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
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-SaveFileFormat::kMaxCoordinate,
                                              SaveFileFormat::kMaxCoordinate);
  std::uniform_real_distribution<float> small(-3, 3);
  std::uniform_real_distribution<float> angle(0, 360);
  SaveFile f;
  for (int rows : {2, 6, 20}) {
    SaveSlot s = Slot("http://host/" + std::to_string(rows) + "\xc3\xa9.png", rows);
    s.slotIndex = static_cast<int>(f.saveSlotList.size());
    s.percentFinish = rows == 20 ? 100 : rows;
    s.isRotating = rows == 6;
    s.totalCorner = rows;
    s.totalCornerNotInPos = rows - 1;
    for (size_t i = 0; i < s.puzzleDataList.size(); ++i) {
      PuzzleData& d = s.puzzleDataList[i];
      d.isInRightSpot = i % 3 == 0;
      d.isInScroll = i % 2 == 0;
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

  const SaveFileFormat::ReadResult back = SaveFileFormat::Read(SaveFileFormat::Write(f));
  EXPECT_TRUE(back.intact) << back.problem;
  ASSERT_EQ(back.file.saveSlotList.size(), f.saveSlotList.size());
  EXPECT_EQ(back.file, f);
  for (size_t s = 0; s < f.saveSlotList.size(); ++s)
    for (size_t i = 0; i < f.saveSlotList[s].puzzleDataList.size(); ++i) {
      const PuzzleData& a = f.saveSlotList[s].puzzleDataList[i];
      const PuzzleData& b = back.file.saveSlotList[s].puzzleDataList[i];
      ASSERT_TRUE(SameBits(a.currentPosX, b.currentPosX) &&
                  SameBits(a.currentPosY, b.currentPosY) && SameBits(a.rotateAngle, b.rotateAngle))
          << "slot " << s << " piece " << i;
    }
}

TEST(SaveFileFormat, MatchesMembersByNameInAnyOrderAndIgnoresUnknownOnes) {
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  const auto r = SaveFileFormat::Read(
      R"({"version":{"a":[1,2,{"b":null}]},"saveSlotList":[)"
      R"({"puzzleDataList":[{"rotateAngle":90,"extra":)" +
      deep +
      R"(,"isInScroll":true},{}],"rowNumber":3,"imageLink":"https://x/y.png"},)"
      R"({"rowNumber":2}]})");
  ASSERT_TRUE(r.intact) << r.problem;
  ASSERT_EQ(r.file.saveSlotList.size(), 2u);
  const SaveSlot& a = r.file.saveSlotList[0];
  EXPECT_EQ(a.rowNumber, 3);
  EXPECT_EQ(a.imageLink, "https://x/y.png");
  ASSERT_EQ(a.puzzleDataList.size(), 2u);
  EXPECT_EQ(a.puzzleDataList[0], (PuzzleData{false, true, 0, 0, 90}));
  EXPECT_EQ(a.puzzleDataList[1], PuzzleData{});
  // Absent members are zero, false, empty.
  SaveSlot b;
  b.rowNumber = 2;
  EXPECT_EQ(r.file.saveSlotList[1], b);
  // No list at all is a file without slots.
  const auto empty = SaveFileFormat::Read(R"({"other":1})");
  EXPECT_TRUE(empty.intact);
  EXPECT_TRUE(empty.file.saveSlotList.empty());
}

TEST(SaveFileFormat, RefusesHostileSlotsAndKeepsTheOthers) {
  const std::string good = R"({"rowNumber":6,"imageLink":"https://ok/1.png"})";
  const std::string pieces401 = [] {
    std::string t = R"({"rowNumber":20,"puzzleDataList":[)";
    for (int i = 0; i < 401; ++i) t += i ? ",{}" : "{}";
    return t + "]}";
  }();
  const std::string pieces37 = [] {
    std::string t = R"({"rowNumber":6,"puzzleDataList":[)";
    for (int i = 0; i < 37; ++i) t += i ? ",{}" : "{}";
    return t + "]}";
  }();
  const std::string hugeList = [] {
    std::string t = R"({"rowNumber":6,"puzzleDataList":[0)";
    for (int i = 0; i < 1000000; ++i) t += ",0";
    return t + "]}";
  }();
  const std::string longLink =
      R"({"rowNumber":6,"imageLink":"https://x/)" + std::string(3000, 'a') + R"("})";
  const char* wrong[] = {
      R"({"rowNumber":"6"})",
      R"({"rowNumber":6.0})",
      R"({"rowNumber":6,"percentFinish":50.5})",
      R"({"rowNumber":6,"isRotating":1})",
      R"({"rowNumber":6,"imageLink":7})",
      R"({"rowNumber":6,"imageLink":null})",
      R"({"rowNumber":6,"puzzleDataList":{}})",
      R"({"rowNumber":6,"puzzleDataList":[{"isInScroll":"yes"}]})",
      R"({"rowNumber":6,"puzzleDataList":[{"currentPosX":"1"}]})",
      R"({"rowNumber":6,"puzzleDataList":[{"rotateAngle":[90]}]})",
      R"({"rowNumber":6,"puzzleDataList":[{"currentPosY":1e39}]})",
      R"({"rowNumber":6,"puzzleDataList":[{"currentPosX":1e7}]})",
      R"({"rowNumber":6,"puzzleDataList":[5]})",
      R"({"rowNumber":6,"puzzleDataList":[[]]})",
      R"({"rowNumber":-3})",
      R"({"rowNumber":0})",
      R"({"rowNumber":1})",
      R"({"rowNumber":21})",
      R"({"rowNumber":2147483647})",
      R"({"rowNumber":4294967296})",
      R"({"rowNumber":6,"percentFinish":101})",
      R"({"rowNumber":6,"percentFinish":-1})",
      R"({"rowNumber":6,"totalCorner":-1})",
      R"({"rowNumber":6,"totalCornerNotInPos":37})",
      R"({"rowNumber":6,"imageLink":"file:///etc/passwd"})",
      R"x({"rowNumber":6,"imageLink":"javascript:alert(1)"})x",
      R"({"rowNumber":6,"imageLink":"ftp://host/a.png"})",
      R"({"rowNumber":6,"imageLink":"pictures/a.png"})",
      R"({"rowNumber":6,"imageLink":"https://a\nb"})",
      R"(17)",
      R"([{"rowNumber":6}])",
      R"(null)",
  };
  std::vector<std::string> bad(std::begin(wrong), std::end(wrong));
  bad.insert(bad.end(), {pieces401, pieces37, hugeList, longLink});
  for (const std::string& b : bad) {
    SCOPED_TRACE(b.substr(0, 80));
    const auto r = SaveFileFormat::Read(FileOf({good, b, good}));
    EXPECT_FALSE(r.intact);
    EXPECT_EQ(r.refusedSlots, 1u);
    EXPECT_FALSE(r.problem.empty());
    ASSERT_EQ(r.file.saveSlotList.size(), 2u);
    EXPECT_EQ(r.file.saveSlotList[1].imageLink, "https://ok/1.png");
  }
  // The limits themselves are allowed.
  const auto edge = SaveFileFormat::Read(FileOf(
      {R"({"rowNumber":20,"percentFinish":100,"totalCorner":400,"imageLink":"HTTPS://Up/a"})",
       R"({"rowNumber":2,"imageLink":"","puzzleDataList":[{"currentPosX":-1e6}]})"}));
  EXPECT_TRUE(edge.intact) << edge.problem;
  EXPECT_EQ(edge.file.saveSlotList.size(), 2u);
}

TEST(SaveFileFormat, BrokenTextKeepsOnlyTheSlotsCompleteBeforeTheFault) {
  SaveFile f;
  for (int i = 0; i < 3; ++i) f.saveSlotList.push_back(Slot("https://h/" + std::to_string(i), 2));
  const std::string text = SaveFileFormat::Write(f);
  // Cut at every byte: never a crash, never a slot that was not whole, never a lost earlier one.
  size_t lastKept = 0;
  for (size_t cut = 0; cut < text.size(); ++cut) {
    const auto r = SaveFileFormat::Read(std::string_view(text).substr(0, cut));
    ASSERT_FALSE(r.intact) << cut;
    const size_t kept = r.file.saveSlotList.size();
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
  std::vector<std::string> slots(SaveFileFormat::kMaxSlots + 2, R"({"rowNumber":2})");
  const auto r = SaveFileFormat::Read(FileOf(slots));
  EXPECT_FALSE(r.intact);
  EXPECT_EQ(r.file.saveSlotList.size(), SaveFileFormat::kMaxSlots);
  EXPECT_EQ(r.refusedSlots, 2u);
}

}  // namespace
