// A start brings up each app-wide manager once, whichever scene it opens and however often the
// menu is loaded afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scenes/scene_setup.h"
#include "support/game_scene_fixture.h"

namespace {

class BootTest : public GameSceneTest {
 protected:
  // Objects of that name, copies on their way out included.
  int Count(const std::string& name) const {
    return static_cast<int>(std::count_if(engine_->objects().begin(), engine_->objects().end(),
                                          [&](const auto& go) { return go->name == name; }));
  }
  void ExpectOneOfEach() {
    for (const char* name : {"ImageLinkManager", "DataManager", "MusicManager", "FireBaseManager"})
      EXPECT_EQ(Count(name), 1) << name;
  }
};

TEST_F(BootTest, EachManagerOnceWhateverTheFirstScene) {
  for (const char* scene : {"MainMenu", "Gameplay", "MainMenu", "MainMenu"}) {
    SCOPED_TRACE(scene);
    if (std::string(scene) == "Gameplay") HandOffDefaultBoard(6, false);
    engine_->LoadSceneNow(scene);
    ExpectOneOfEach();
    RunFrames(1);
    ExpectOneOfEach();
  }
}

}  // namespace
