// A resumed board regroups its loose pieces by their own neighbour search.
#include <gtest/gtest.h>

#include "board/board_geometry.h"
#include "data/data_manager.h"
#include "data/save_file_format.h"
#include "platform/storage/file_system.h"
#include "scenes/scene_setup.h"
#include "support/game_scene_fixture.h"

namespace {

class ResumedBoardTest : public GameSceneTest {
 protected:
  // A 6 x 6 rotation board saved with (0, 0) and (1, 0) loose side by side as in the finished
  // picture, turned by the given angles, and everything else in the tray; then resumed.
  void Resume(float leftAngle, float rightAngle) {
    if (!DataManager::Instance()) CreateDataManagerObject(engine_->persistentScene());
    SaveSlot s;
    s.rowNumber = 6;
    s.totalCorner = s.totalCornerNotInPos = 20;
    s.imageLink = "https://pictures.example/ArtAsset/owl_1280x1280.jpg";
    s.isRotating = true;
    s.puzzleDataList.assign(36, PuzzleData{false, true, 0, 0, 0});
    const float spacing = board_geometry::kBoardExtent / 6;  // home spacing under the board node
    s.puzzleDataList[0] = {false, false, 0.5f, -0.5f, leftAngle};
    s.puzzleDataList[1] = {false, false, 0.5f + spacing, -0.5f, rightAngle};
    SaveFile f;
    f.saveSlotList = {s};
    ASSERT_TRUE(
        engine::FileSystem::WriteFileAtomic(dataDir_ + "/SaveFile.json", SaveFileFormat::Write(f)));
    HandOffDefaultBoard(6, true);
    auto pass = PassInformation::Instance();
    pass->contentLink = s.imageLink;
    pass->isLoad = true;
    pass->slotNumber = 0;
    pass->isIncompletedMode = true;
    engine_->LoadSceneNow("Gameplay");
    RunFrames(20);  // past the physics step that regroups them
  }
};

// Only upright pieces join: a turned piece's own search finds nothing, and nobody takes a turned
// piece for a neighbour.
TEST_F(ResumedBoardTest, OnlyUprightPiecesRegroup) {
  struct Case {
    float left, right;
    bool joined;
  } cases[] = {{0, 0, true}, {270, 0, false}, {0, 90, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "turned " << c.left << " and " << c.right);
    TearDown();
    SetUp();
    Resume(c.left, c.right);
    EXPECT_EQ(Piece(0, 0)->transform()->eulerAngles().z, c.left);
    EXPECT_EQ(Piece(1, 0)->transform()->eulerAngles().z, c.right);
    EXPECT_EQ(Piece(0, 0)->isMerged, c.joined);
    EXPECT_EQ(Piece(1, 0)->isMerged, c.joined);
    EXPECT_EQ(board().outScrollPuzzle, c.joined ? 0 : 2);
  }
}

}  // namespace
