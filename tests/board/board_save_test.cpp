// Leaving a board writes its slot; picking the picture again puts every piece back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "board/board_geometry.h"
#include "controls/player_controller.h"
#include "data/data_manager.h"
#include "data/save_file_format.h"
#include "data/save_settings.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "platform/core/debug.h"
#include "platform/core/random.h"
#include "platform/storage/file_system.h"
#include "scenes/scene_setup.h"
#include "support/game_scene_fixture.h"
#include "support/log_capture.h"

using engine::Vector3;

namespace {

constexpr const char* kLink = "https://pictures.example/ArtAsset/owl_1280x1280.jpg";
constexpr const char* kOtherLink = "https://pictures.example/CityAsset/bridge_1280x1280.jpg";

class BoardSaveTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    EnsureDataManager();
  }

  // The app's managers include the data manager once it is wired; until then the test adds it.
  void EnsureDataManager() {
    if (!DataManager::Instance()) CreateDataManagerObject(engine_->persistentScene());
  }
  DataManager& Data() { return *DataManager::Instance(); }
  GameManager& Game() { return *GameManager::Instance(); }
  engine::Transform* BoardNode() { return GameScene::BoardNode(); }

  // A new picture from the menu: a fresh board of `rows` per side.
  void StartNew(int rows, const std::string& link, bool rotate = false) {
    HandOffDefaultBoard(rows, rotate);
    PassInformation::Instance()->contentLink = link;
    engine_->LoadSceneNow("Gameplay");
    RunFrames(1);
  }

  // A saved picture from the menu, as the choosing procedure hands it over.
  void StartSaved(int slotNumber, int rows, const std::string& link, bool rotate,
                  bool newGame = false) {
    HandOffDefaultBoard(rows, rotate);
    auto pass = PassInformation::Instance();
    pass->contentLink = link;
    pass->isLoad = true;
    pass->slotNumber = slotNumber;
    pass->isNewGame = newGame;
    pass->isIncompletedMode = true;
    engine_->LoadSceneNow("Gameplay");
    RunFrames(1);
  }

  // The app closed and started again on the same data folder.
  void Restart() {
    StartEngine(2);
    EnsureDataManager();
  }

  // Writes the save file as a previous run left it.
  void WriteSaveFile(const std::vector<SaveSlot>& slots) {
    SaveFile f;
    f.saveSlotList = slots;
    ASSERT_TRUE(
        engine::FileSystem::WriteFileAtomic(dataDir_ + "/SaveFile.json", SaveFileFormat::Write(f)));
  }
  static SaveSlot TraySlot(int rows, bool rotate) {
    SaveSlot s;
    s.rowNumber = rows;
    s.totalCorner = s.totalCornerNotInPos = 4 * (rows - 1);
    s.imageLink = kLink;
    s.isRotating = rotate;
    s.puzzleDataList.assign(rows * rows, PuzzleData{false, true, 0, 0, 0});
    return s;
  }
  const SaveSlot& SlotOnDisk(size_t i) {
    DataManager::Instance()->FlushWrites();
    auto r = SaveFileFormat::Read(ReadAll(dataDir_ + "/SaveFile.json"));
    EXPECT_TRUE(r.intact) << r.problem;
    static SaveSlot none;
    if (i >= r.file.saveSlotList.size()) {
      ADD_FAILURE() << "no slot " << i << " on disk";
      return none;
    }
    disk_ = r.file.saveSlotList[i];
    return disk_;
  }
  static std::string ReadAll(const std::string& path) {
    std::string text;
    engine::FileSystem::ReadFile(path, text);
    return text;
  }
  int Lines(const std::string& id) const {
    int n = 0;
    for (const auto& l : log_.lines()) n += l.rfind(id, 0) == 0;
    return n;
  }
  Vector3 OnBoard(const PuzzleController& pc) {
    return BoardNode()->InverseTransformPoint(pc.transform()->position());
  }
  float Cell() {
    return board_geometry::kBoardExtent * board_geometry::kBoardScale / board().size.x;
  }

  engine::LogCapture log_;
  SaveSlot disk_;
};

TEST_F(BoardSaveTest, AFreshBoardLeftAtOnceGetsTheFirstSlotAndTheNextPictureTheSecond) {
  StartNew(6, kLink);
  EXPECT_EQ(board().slotIndex, -1);
  engine_->Pause(true);
  EXPECT_EQ(board().slotIndex, 0);
  const SaveSlot& s = SlotOnDisk(0);
  EXPECT_EQ(s.rowNumber, 6);
  EXPECT_EQ(s.slotIndex, 0);
  EXPECT_EQ(s.imageLink, kLink);
  EXPECT_EQ(s.percentFinish, 0);
  EXPECT_EQ(s.totalCorner, 20);
  EXPECT_EQ(s.totalCornerNotInPos, 20);
  EXPECT_FALSE(s.isRotating);
  ASSERT_EQ(s.puzzleDataList.size(), 36u);
  for (size_t i = 0; i < 36; ++i) {
    EXPECT_TRUE(s.puzzleDataList[i].isInScroll);
    // Creation order: entry i is the piece of home cell i, wherever the shuffle put it.
    const Vector3 p = board().defaultPieces[i]->transform()->localPosition();
    EXPECT_EQ(s.puzzleDataList[i].currentPosX, p.x);
  }
  // Leaving again replaces the slot rather than adding one.
  Game().BackToHome();
  EXPECT_EQ(Data().saveFile.saveSlotList.size(), 1u);

  Restart();
  StartNew(8, kOtherLink, true);
  engine_->Pause(true);
  EXPECT_EQ(board().slotIndex, 1);
  EXPECT_EQ(SlotOnDisk(1).imageLink, kOtherLink);
  EXPECT_TRUE(SlotOnDisk(1).isRotating);
  EXPECT_EQ(SlotOnDisk(0).imageLink, kLink);
  EXPECT_EQ(Data().inCompletedLink.size(), 2u);
}

TEST_F(BoardSaveTest, PercentFinishRoundsHalvesToEvenAndKeeps100ForAFinishedBoard) {
  struct Case {
    int placed, total, percent;
  } cases[] = {{0, 36, 0},     {25, 36, 69},    {9, 144, 6},    {50, 400, 12},
               {150, 400, 38}, {1, 36, 3},      {143, 144, 99}, {398, 400, 99},
               {399, 400, 99}, {400, 400, 100}, {5, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(PuzzleGenerator::PercentFinish(c.placed, c.total), c.percent)
        << c.placed << " of " << c.total;
}

TEST_F(BoardSaveTest, TheWinSavesAHundredPerCentAndFilesTheSlotAsCompleted) {
  StartNew(6, kLink);
  engine_->Pause(true);
  ASSERT_EQ(Data().inCompletedLink.size(), 1u);
  for (const auto& go : board().defaultPieces)
    go->GetComponent<PuzzleController>()->SetToRightPos();
  Game().currentScore = 35;
  Game().IncreaseCurrentScore();  // the last piece starts the win, which saves first
  EXPECT_EQ(SlotOnDisk(0).percentFinish, 100);
  EXPECT_TRUE(Data().inCompletedLink.empty());
  ASSERT_EQ(Data().completedLink.size(), 1u);
  board().isIncompletedMode = false;
  ASSERT_EQ(board().GetSaveSlot().size(), 1u);
  EXPECT_EQ(board().GetSaveSlot()[0].imageLink, kLink);
}

TEST_F(BoardSaveTest, AResumedBoardPutsPiecesHomeOnTheBoardAndInTheTray) {
  StartNew(6, kLink);
  PuzzleController& home = InSight(0, 0);
  DragTo(home, GesturePlanner::HomePivot(home));
  RunFrames(40);
  ASSERT_TRUE(home.isInRightPos);
  PuzzleController& loose = InSight(3, 3);
  DragTo(loose, ViewportToWorld(0.3f, 0.75f));
  ASSERT_FALSE(loose.isInScroll);
  ASSERT_FALSE(loose.isInRightPos);
  const Vector3 at = loose.transform()->localPosition();
  const Vector3 scale = loose.transform()->localScale();
  engine_->Pause(true);
  const SaveSlot& s = SlotOnDisk(0);
  EXPECT_EQ(s.percentFinish, 3);
  EXPECT_EQ(s.totalCornerNotInPos, 19);
  EXPECT_TRUE(s.puzzleDataList[0].isInRightSpot);
  EXPECT_FALSE(s.puzzleDataList[0].isInScroll);
  EXPECT_FALSE(s.puzzleDataList[21].isInScroll);
  EXPECT_EQ(s.puzzleDataList[21].currentPosX, at.x);
  EXPECT_EQ(s.puzzleDataList[21].currentPosY, at.y);

  Restart();
  StartSaved(0, 6, kLink, false);
  PuzzleGenerator& b = board();
  EXPECT_TRUE(b.isLoad);
  EXPECT_EQ(b.slotIndex, 0);
  auto h = Piece(0, 0);
  EXPECT_TRUE(h->isInRightPos);
  EXPECT_FALSE(h->isInScroll);
  EXPECT_EQ(h->transform()->parent(), BoardNode());
  EXPECT_EQ(h->transform()->localPosition(), Vector3(h->rightPos.x, h->rightPos.y, 0));
  auto l = Piece(3, 3);
  EXPECT_FALSE(l->isInScroll);
  EXPECT_FALSE(l->isInRightPos);
  EXPECT_EQ(l->transform()->parent(), BoardNode());
  EXPECT_EQ(l->transform()->localPosition(), Vector3(at.x, at.y, -1));
  EXPECT_TRUE(engine::Approximately(l->transform()->localScale(), scale));
  EXPECT_EQ(Game().currentScore, 1);
  EXPECT_EQ(b.outScrollPuzzle, 1);
  EXPECT_EQ(b.totalCornerNotInPos, 19);
  // The tray closes up over the 34 pieces left in it.
  ASSERT_EQ(b.contentPuzzleScroll->childCount(), 34);
  EXPECT_FLOAT_EQ(b.GetContentWidth(), board_geometry::kTraySlot * 34);
  for (int k = 0; k < 34; ++k) {
    EXPECT_TRUE(TrayPiece(k).isInScroll);
    EXPECT_EQ(TrayPiece(k).transform()->localPosition(), b.puzzlePosition[k]);
  }
  // The restored board plays on: the loose piece still flies home.
  DragTo(*l, GesturePlanner::HomePivot(*l));
  RunFrames(40);
  EXPECT_TRUE(l->isInRightPos);
  EXPECT_EQ(Game().currentScore, 2);
  // And its next save goes to the same slot.
  engine_->Pause(true);
  EXPECT_EQ(Data().saveFile.saveSlotList.size(), 1u);
  EXPECT_EQ(SlotOnDisk(0).percentFinish, 6);
}

TEST_F(BoardSaveTest, MergedPiecesComeBackWhereTheyWereAndJoinAfterThePhysicsStep) {
  StartNew(6, kLink);
  PuzzleController& a = InSight(1, 1);
  DragTo(a, ViewportToWorld(0.3f, 0.75f));
  PuzzleController& b = InSight(2, 1);
  DragTo(b, a.transform()->position() + Vector3(Cell(), 0, 0));
  ASSERT_TRUE(a.isMerged && b.isMerged);
  DragTo(a, ViewportToWorld(0.55f, 0.7f));  // the group moves as one
  RunFrames(5);
  ASSERT_EQ(a.transform()->parent(), b.transform()->parent());
  ASSERT_NE(a.transform()->parent(), BoardNode());
  const Vector3 pa = OnBoard(a), pb = OnBoard(b);
  engine_->Pause(true);
  EXPECT_NEAR(SlotOnDisk(0).puzzleDataList[7].currentPosX, pa.x, 1e-5f);
  EXPECT_NEAR(SlotOnDisk(0).puzzleDataList[8].currentPosX, pb.x, 1e-5f);

  Restart();
  StartSaved(0, 6, kLink, false);
  auto ra = Piece(1, 1), rb = Piece(2, 1);
  // Before the first physics step they lie loose where they were saved.
  EXPECT_FALSE(ra->isMerged);
  EXPECT_FALSE(rb->isMerged);
  EXPECT_EQ(board().outScrollPuzzle, 2);
  EXPECT_NEAR(OnBoard(*ra).x, pa.x, 1e-5f);
  EXPECT_NEAR(OnBoard(*ra).y, pa.y, 1e-5f);
  EXPECT_NEAR(OnBoard(*rb).x, pb.x, 1e-5f);
  // A short frame runs no physics step: the 2D queries would still see the pieces unplaced.
  engine_->Frame(0.002, 0.002);
  EXPECT_FALSE(ra->isMerged);
  RunFrames(10);
  EXPECT_TRUE(ra->isMerged);
  EXPECT_TRUE(rb->isMerged);
  ASSERT_EQ(ra->transform()->parent(), rb->transform()->parent());
  EXPECT_NE(ra->transform()->parent(), BoardNode());
  EXPECT_EQ(board().outScrollPuzzle, 0);
  EXPECT_NEAR(OnBoard(*ra).x, pa.x, 1e-4f);
  EXPECT_NEAR(OnBoard(*rb).x, pb.x, 1e-4f);
  EXPECT_NEAR(OnBoard(*rb).y, pb.y, 1e-4f);
}

TEST_F(BoardSaveTest, SavedTurnsComeBackAndTheShuffleAddsNone) {
  SaveSlot s = TraySlot(6, true);
  s.puzzleDataList[0] = {false, false, 0.5f, -0.5f, 270.0f};
  s.puzzleDataList[1] = {false, false, 1.5f, -0.5f, 89.9f};
  s.puzzleDataList[2] = {false, true, 0, 0, 270.0f};
  s.puzzleDataList[3] = {true, false, 0, 0, 0};
  WriteSaveFile({s});
  StartSaved(0, 6, kLink, true);
  PuzzleGenerator& b = board();
  EXPECT_TRUE(b.isRotatingMode);
  EXPECT_EQ(Piece(0, 0)->transform()->eulerAngles().z, 270.0f);
  EXPECT_EQ(Piece(0, 0)->transform()->localPosition(), Vector3(0.5f, -0.5f, -1));
  EXPECT_EQ(Piece(1, 0)->transform()->eulerAngles().z, 0.0f);
  EXPECT_EQ(Piece(1, 0)->transform()->localPosition(), Vector3(1.5f, -0.5f, -1));
  EXPECT_TRUE(Piece(2, 0)->isInScroll);
  EXPECT_EQ(Piece(2, 0)->totalRotate, 3);
  EXPECT_EQ(Piece(2, 0)->transform()->eulerAngles().z, 270.0f);
  EXPECT_TRUE(Piece(3, 0)->isInRightPos);
  EXPECT_EQ(Game().currentScore, 1);
  EXPECT_EQ(b.outScrollPuzzle, 2);
  for (int x = 0; x < 6; ++x)
    for (int y = 1; y < 6; ++y) {
      EXPECT_EQ(Piece(x, y)->transform()->eulerAngles().z, 0.0f) << x << "," << y;
      EXPECT_EQ(Piece(x, y)->totalRotate, 0);
    }
  // The turns are written back as the engine reports them.
  RunFrames(3);
  engine_->Pause(true);
  EXPECT_EQ(SlotOnDisk(0).puzzleDataList[0].rotateAngle, 270.0f);
  EXPECT_EQ(SlotOnDisk(0).puzzleDataList[2].rotateAngle, 270.0f);
}

TEST_F(BoardSaveTest, ASlotDescribingFewerPiecesRestoresThoseAndTraysTheRest) {
  SaveSlot s = TraySlot(6, false);
  s.puzzleDataList.resize(10);
  s.puzzleDataList[0] = {false, false, 0.5f, -0.5f, 0};
  s.puzzleDataList[1] = {true, false, 0, 0, 0};
  s.totalCornerNotInPos = 3;  // does not match the pieces: counted again
  WriteSaveFile({s});
  StartSaved(0, 6, kLink, false);
  EXPECT_EQ(Lines("[board.slot-short]"), 1);
  EXPECT_FALSE(Piece(0, 0)->isInScroll);
  EXPECT_TRUE(Piece(1, 0)->isInRightPos);
  for (int i = 10; i < 36; ++i) EXPECT_TRUE(Piece(i % 6, i / 6)->isInScroll) << i;
  EXPECT_EQ(board().contentPuzzleScroll->childCount(), 34);
  EXPECT_EQ(board().totalCornerNotInPos, 19);
  RunFrames(5);
  engine_->Pause(true);
  EXPECT_EQ(SlotOnDisk(0).puzzleDataList.size(), 36u);  // the next save is whole again
}

TEST_F(BoardSaveTest, ASlotNumberOutsideTheListStartsANewBoard) {
  for (int slotNumber : {-1, 1, 5}) {
    SCOPED_TRACE(slotNumber);
    log_.Clear();
    WriteSaveFile({TraySlot(6, false)});
    Restart();
    StartSaved(slotNumber, 8, kOtherLink, false);
    EXPECT_EQ(Lines("[board.slot-missing]"), 1);
    EXPECT_EQ(board().pieces.size(), 64u);
    EXPECT_FALSE(board().isLoad);
    EXPECT_EQ(board().slotIndex, -1);
    EXPECT_EQ(board().contentPuzzleScroll->childCount(), 64);
    engine_->Pause(true);
    EXPECT_EQ(board().slotIndex, 1);
    EXPECT_EQ(SlotOnDisk(0).rowNumber, 6);  // the existing slot is left alone
    EXPECT_EQ(SlotOnDisk(1).rowNumber, 8);
  }
}

TEST_F(BoardSaveTest, ReplayingInTheSameSlotStartsFreshAndOverwritesIt) {
  SaveSlot old = TraySlot(6, false);
  old.puzzleDataList[0] = {true, false, 0, 0, 0};
  old.percentFinish = 3;
  SaveSlot other = TraySlot(6, false);
  other.imageLink = kOtherLink;
  other.slotIndex = 1;
  WriteSaveFile({old, other});
  StartSaved(0, 8, kLink, true, /*newGame=*/true);
  PuzzleGenerator& b = board();
  EXPECT_EQ(b.size.x, 8);
  EXPECT_TRUE(b.isRotatingMode);
  EXPECT_EQ(b.slotIndex, 0);
  EXPECT_EQ(Game().currentScore, 0);
  EXPECT_EQ(b.contentPuzzleScroll->childCount(), 64);
  engine_->Pause(true);
  EXPECT_EQ(Data().saveFile.saveSlotList.size(), 2u);
  EXPECT_EQ(SlotOnDisk(0).rowNumber, 8);
  EXPECT_EQ(SlotOnDisk(0).percentFinish, 0);
  EXPECT_TRUE(SlotOnDisk(0).isRotating);
  EXPECT_EQ(SlotOnDisk(1), other);
}

// The last pieces fly home while the win saves: border pieces count as home once sent there,
// not only when their move has ended.
TEST_F(BoardSaveTest, TheWinSavedDuringTheLastMovesCountsEveryBorderPieceHome) {
  StartNew(3, kLink);
  for (const auto& go : board().defaultPieces)
    go->GetComponent<PuzzleController>()->MoveToRightPos();
  const SaveSlot& s = SlotOnDisk(0);
  EXPECT_EQ(s.percentFinish, 100);
  EXPECT_EQ(s.totalCornerNotInPos, 0);
}

TEST_F(BoardSaveTest, CountersThatDisagreeWithThePiecesAreCountedAgainOnRestore) {
  SaveSlot s = TraySlot(4, false);
  s.totalCornerNotInPos = 1;  // all 12 border pieces are in the tray
  WriteSaveFile({s});
  StartSaved(0, 4, kLink, false);
  EXPECT_EQ(board().totalCornerNotInPos, 12);
  EXPECT_EQ(Lines("[board.slot-counters-mended]"), 1);
  // A slot that agrees with its pieces says nothing.
  log_.Clear();
  WriteSaveFile({TraySlot(4, false)});
  Restart();
  StartSaved(0, 4, kLink, false);
  EXPECT_EQ(board().totalCornerNotInPos, 12);
  EXPECT_EQ(Lines("[board.slot-counters-mended]"), 0);
}

// Boards started without a link (a direct start with --rows) share the default picture's
// slot instead of adding one each.
TEST_F(BoardSaveTest, BoardsOfTheDefaultPictureShareOneSlot) {
  for (int rows : {4, 6, 4}) {
    StartNew(rows, "");
    engine_->Pause(true);
    engine_->Pause(false);
  }
  DataManager::Instance()->FlushWrites();
  ASSERT_EQ(Data().saveFile.saveSlotList.size(), 1u);
  EXPECT_EQ(SlotOnDisk(0).imageLink, SaveSettings::DEFAULT_PICTURE_LINK);
  EXPECT_EQ(SlotOnDisk(0).rowNumber, 4);
  EXPECT_EQ(board().slotIndex, 0);
  Restart();
  RunFrames(1);
  EXPECT_EQ(Data().saveFile.saveSlotList.size(), 1u);
}

// A platform may end a paused app at once: the pause hook returns with the save on the disk.
TEST_F(BoardSaveTest, ThePauseSaveIsOnTheDiskWhenThePauseHookReturns) {
  StartNew(6, kLink);
  engine_->Pause(true);
  const auto r = SaveFileFormat::Read(ReadAll(dataDir_ + "/SaveFile.json"));
  ASSERT_EQ(r.file.saveSlotList.size(), 1u);
  EXPECT_EQ(r.file.saveSlotList[0].imageLink, kLink);
}

}  // namespace

namespace {
// Identity of the file now: every save replaces it (a new file renamed over the old one).
struct FileStamp {
  ino_t inode = 0;
  std::string text;
  bool operator==(const FileStamp&) const = default;
};
FileStamp Stamp(const std::string& path) {
  FileStamp s;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) s.inode = st.st_ino;
  engine::FileSystem::ReadFile(path, s.text);
  return s;
}
}  // namespace

// Going away saves the board; coming back to it saves nothing: neither the app brought back
// from the background nor a saved board picked again from the menu writes the file.
TEST_F(BoardSaveTest, ComingBackToABoardSavesNothing) {
  StartNew(6, kLink);
  PuzzleController& home = InSight(0, 0);
  DragTo(home, GesturePlanner::HomePivot(home));
  RunFrames(40);
  ASSERT_TRUE(home.isInRightPos);
  engine_->Pause(true);
  ASSERT_EQ(SlotOnDisk(0).percentFinish, 3);
  const std::string path = dataDir_ + "/SaveFile.json";
  const FileStamp paused = Stamp(path);
  engine_->Pause(false);
  RunFrames(5);
  Data().FlushWrites();
  EXPECT_EQ(Stamp(path), paused);
  // The next pause does write (the stamp sees a save).
  engine_->Pause(true);
  Data().FlushWrites();
  EXPECT_NE(Stamp(path).inode, paused.inode);

  Restart();
  const FileStamp left = Stamp(path);
  StartSaved(0, 6, kLink, false);
  ASSERT_TRUE(Piece(0, 0)->isInRightPos);
  RunFrames(30);
  Data().FlushWrites();
  EXPECT_EQ(Stamp(path), left);
}
