#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "data/save_file.h"
#include "data/save_settings.h"
#include "platform/core/component.h"
#include "platform/core/singleton.h"
#include "platform/storage/background_file_writer.h"

namespace engine {
class Scene;
}

// The owner of the save file "SaveFile.json" in Application::persistentDataPath, and of the lists
// the menus read. The first manager created survives scene loads; a later one removes its object
// at creation and does nothing.
//
// The file is read on the manager's first frame (until then every list is empty) and rewritten
// whole, atomically, on every change, by a thread of its own: a save costs the frame the making
// of the text, not the sync to the disk. Only the newest text waits to be written; removing the
// manager (and so quitting) waits for it. What a caller may rely on:
// - slot k of `saveFile.saveSlotList` has slotIndex k, and entry k of `imageLinkKeys` is its link;
//   the two split lists hold copies of every slot once, in file order;
// - a file that cannot be read, or holds slots the game cannot use, is moved aside (kept under a
//   dated name) and reported once; its usable slots are kept and written back. If it cannot be
//   moved, saves stay in memory for this run rather than overwrite it;
// - a failed write keeps the file as it was and the save in memory (a later save writes both);
//   it is reported on the next frame (or FlushWrites), once until a write succeeds again.
class DataManager : public engine::Component {
 public:
  static constexpr const char* SAVE_FILE_NAME = "SaveFile.json";
  static constexpr const char* RETIRED_HOST_PREFIX = SaveSettings::RETIRED_PICTURE_HOST_PREFIX;

  static engine::Ref<DataManager> Instance() { return Registry::Instance(); }

  std::string SAVE_PATH;  // formed on the first frame
  SaveFile saveFile;
  std::vector<SaveSlot> inCompletedLink;  // percentFinish below 100
  std::vector<SaveSlot> completedLink;    // percentFinish 100
  std::vector<std::string> imageLinkKeys;

  void Awake() override;
  // The split lists are rebuilt from the slots in memory (empty at creation).
  void OnEnable() override;
  void Start() override;
  void Update() override;
  // Waits for the file writes still under way.
  void OnDestroy() override;

  // (Re)reads the file and rebuilds the slots and the lists.
  void LoadGame();
  // Stores one slot and rewrites the file. -1 appends a new slot at the end and gives the live
  // board its position (the link's slot when it has one: one slot per link); a position outside
  // the list does the same (with a console line) so that the progress is not lost. The slot is
  // mended as the reader would mend it; one the reader would refuse, or one past the limits, is
  // not stored (a console line): the file never holds what the next start refuses.
  void SaveGame(SaveSlot _saveSlot, int _slotIndex);
  // Drops the slots whose link starts with RETIRED_HOST_PREFIX; if any, renumbers the rest and
  // writes the file.
  void CheckInvalidLink();
  // Returns once every save made so far is on the disk (or its failure reported).
  void FlushWrites();
  // The same, waiting at most `limit` (for a platform that may end a paused app); false, with a
  // console line, when the write was still under way.
  bool FlushWrites(std::chrono::milliseconds limit);
  // Copies of unusable files kept beside the save file; older ones are removed at start.
  static constexpr int kKeptAside = 3;

 private:
  using Registry = engine::Singleton<DataManager>;

  bool IsDuplicate() const;
  // Removes what killed writes and earlier starts left beside the file.
  void Tidy();
  std::string PathNow() const;
  // The file's text; false when there is none to use (absent, or moved aside).
  bool ReadText(std::string& text);
  // Moves the file aside; false (and saves held in memory) when it cannot be moved.
  bool KeepAside(const std::string& why, const std::string& outcome);
  // Hands the file's text to the writer thread.
  void WriteFile();
  // Logs the first of a run of failed writes.
  void ReportWrites();
  std::string FileText();
  bool AlignSlotIndices();
  void BuildLists();

  struct WrittenSlot {
    SaveSlot slot;
    std::string text;
  };
  std::vector<WrittenSlot> written_;  // by position: the text last made for each slot
  engine::BackgroundFileWriter writer_;
  bool loaded_ = false;
  bool writesHeld_ = false;
  bool writeFailing_ = false;
  bool tidied_ = false;
};

// The manager's object as the app creates it at start-up, in `scene` (or the active one).
engine::Ref<DataManager> CreateDataManagerObject(engine::Scene* scene = nullptr);
