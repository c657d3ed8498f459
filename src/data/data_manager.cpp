/*
 * Keeps the saved boards as a list of slots, one per picture link, and mirrors that list to a
 * single save file. Loading flushes pending writes, reads the text, sets a damaged file aside,
 * drops slots with retired links and rebuilds the derived lists. Saving checks the slot, chooses
 * its place, changes memory first and hands the complete file text to writer_, whose outcome is
 * reported later by Update or a flush. When a broken file could not be moved away, writesHeld_
 * stops writing.
 */
#include "data/data_manager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "board/puzzle_generator.h"
#include "data/save_file_format.h"
#include "game/game_scene.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/storage/file_system.h"

void DataManager::Awake() {
  // A second instance fails to register and stops here, so it is not kept across scene loads, and
  // Start later skips its load through IsDuplicate.
  if (!Registry::Register(*this, engine::SingletonRule::FirstWins)) return;
  engine::DontDestroyOnLoad(gameObject());
}

bool DataManager::IsDuplicate() const { return !Registry::IsRegistered(*this); }

void DataManager::OnEnable() { BuildLists(); }

void DataManager::Start() {
  if (IsDuplicate()) return;
  SAVE_PATH = PathNow();
  LoadGame();
}

void DataManager::Update() { ReportWrites(); }

void DataManager::OnDestroy() {
  FlushWrites();
  Registry::Unregister(*this);
}

void DataManager::FlushWrites() {
  writer_.Flush();
  ReportWrites();
}

// False means only that the time ran out: the write goes on, and a failure to write shows up
// through ReportWrites, not in the return value.
bool DataManager::FlushWrites(std::chrono::milliseconds limit) {
  const bool done = writer_.Flush(limit);
  ReportWrites();
  if (!done)
    engine::Debug::LogWarning("[data.save-late] the save was not on the disk after " +
                              std::to_string(limit.count()) + " ms; it is still being written");
  return done;
}

void DataManager::Tidy() {
  // Runs once per object. LoadGame calls it after flushing, so no write of this object is still
  // under way when temporaries are removed.
  if (tidied_) return;
  tidied_ = true;
  const int temporaries = engine::FileSystem::RemoveStaleTemporaries(SAVE_PATH);
  const int copies = engine::FileSystem::PruneSetAside(SAVE_PATH, kKeptAside);
  if (temporaries + copies > 0)
    engine::Debug::Log("[data.leftovers-removed] " + std::to_string(temporaries) +
                       " temporary files of interrupted saves and " + std::to_string(copies) +
                       " older set-aside copies of " + SAVE_PATH + " removed");
}

void DataManager::ReportWrites() {
  for (const auto& r : writer_.TakeResults()) {
    // Only the first failure of a run is logged: the results failed, failed, ok, failed give two
    // errors, because a success clears writeFailing_.
    if (!r.ok && !writeFailing_)
      engine::Debug::LogError("[data.save-failed] " + r.error +
                              "; the file keeps its last contents and the game keeps the save");
    writeFailing_ = !r.ok;
  }
}

std::string DataManager::PathNow() const {
  return engine::Application::persistentDataPath + "/" + SAVE_FILE_NAME;
}

void DataManager::LoadGame() {
  FlushWrites();  // what was saved before is read back
  loaded_ = true;
  writesHeld_ = false;
  inCompletedLink.clear();
  completedLink.clear();
  imageLinkKeys.clear();
  saveFile.saveSlotList.clear();
  if (SAVE_PATH.empty()) SAVE_PATH = PathNow();
  Tidy();

  std::string text;
  if (!ReadText(text)) {
    BuildLists();
    return;
  }
  SaveFileFormat::ReadResult read = SaveFileFormat::Read(text, text.capacity());
  saveFile = std::move(read.file);
  for (const SaveFileFormat::Note& note : read.notes) {
    using Kind = SaveFileFormat::Note::Kind;
    const std::string line = SAVE_PATH + ": " + note.text;
    if (note.kind == Kind::Refused)
      engine::Debug::LogWarning("[data.slot-dropped] " + line);
    else if (note.kind == Kind::Mended)
      engine::Debug::LogWarning("[data.slot-mended] " + line);
    else
      engine::Debug::Log("[data.slot-link-not-fetched] " + line);
  }
  if (read.notesLeftOut > 0)
    engine::Debug::LogWarning("[data.slot-dropped] " + SAVE_PATH + ": " +
                              std::to_string(read.notesLeftOut) + " more slots dropped or mended");
  bool rewrite = false;
  if (!read.intact) {
    const std::string outcome = std::to_string(saveFile.saveSlotList.size()) + " slots kept, " +
                                std::to_string(read.refusedSlots) + " refused";
    // Rewriting needs both a successful move aside, so the damaged original survives, and at least
    // one recovered slot; with none, no new file is made here.
    rewrite = KeepAside(read.problem, outcome) && !saveFile.saveSlotList.empty();
  }
  const size_t before = saveFile.saveSlotList.size();
  CheckInvalidLink();
  // CheckInvalidLink writes the file itself when it drops slots: going from 5 slots to 4 sets
  // written, and the write below is skipped.
  const bool written = saveFile.saveSlotList.size() != before;
  // Positions only move when slots are dropped; a file that disagrees was edited elsewhere.
  if (AlignSlotIndices()) rewrite = true;
  if (rewrite && !written) WriteFile();
  BuildLists();
}

bool DataManager::ReadText(std::string& text) {
  if (!engine::FileSystem::Exists(SAVE_PATH)) return false;  // first start
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(SAVE_PATH, ec);
  // If the size query fails, ec is set and the read below is left to report the problem. The shift
  // in the message turns bytes into whole megabytes, so 8388608 would become 8.
  if (!ec && bytes > SaveFileFormat::kMaxFileBytes) {
    KeepAside("larger than " + std::to_string(SaveFileFormat::kMaxFileBytes >> 20) + " MB",
              "no slots kept");
    return false;
  }
  std::string error;
  if (!engine::FileSystem::ReadFile(SAVE_PATH, text, &error, SaveFileFormat::kReadPadding)) {
    // Kept aside so that the first save does not replace what could not be read.
    KeepAside(error, "no slots kept");
    return false;
  }
  return true;
}

bool DataManager::KeepAside(const std::string& why, const std::string& outcome) {
  std::string error;
  const std::string aside = engine::FileSystem::MoveAside(SAVE_PATH, &error);
  if (aside.empty()) {
    // With the broken file still in place, a write would replace it; holding writes keeps it,
    // while the slots go on living in memory.
    writesHeld_ = true;
    engine::Debug::LogError("[data.save-file-broken] " + SAVE_PATH + ": " + why + "; " + outcome +
                            "; it cannot be moved aside (" + error +
                            "), so saves stay in memory until the next start");
    return false;
  }
  engine::Debug::LogWarning("[data.save-file-broken] " + SAVE_PATH + ": " + why + "; " + outcome +
                            "; the file is kept as " + aside);
  engine::FileSystem::PruneSetAside(SAVE_PATH, kKeptAside);
  return true;
}

// The slot comes by value because it is mended, renumbered and then moved into the list. The
// checks run before the list is touched, so a refused save changes no slot.
void DataManager::SaveGame(SaveSlot _saveSlot, int _slotIndex) {
  // A save before the first frame must not replace slots that have not been read yet.
  if (!loaded_) LoadGame();
  std::string why;
  if (!SaveFileFormat::IsUsable(_saveSlot, &why)) {
    engine::Debug::LogError("[data.slot-refused] " + why + "; the board is not saved");
    return;
  }
  // What the reader would mend is mended before it is written, so the next start reads the
  // file as it is.
  if (const std::string mended = SaveFileFormat::Mend(_saveSlot); !mended.empty())
    engine::Debug::LogWarning("[data.slot-mended] the board's save: " + mended);
  if (SaveFileFormat::WriteSlot(_saveSlot).size() > SaveFileFormat::kMaxSlotBytes) {
    engine::Debug::LogError("[data.slot-refused] the slot's text is larger than " +
                            std::to_string(SaveFileFormat::kMaxSlotBytes) +
                            " bytes; the board is not saved");
    return;
  }
  const int n = static_cast<int>(saveFile.saveSlotList.size());
  // -1 asks for a new slot. With 3 slots the indices 0 to 2 are accepted, while 3 or -2 becomes -1
  // and goes through the link check below like a new board.
  if (_slotIndex != -1 && (_slotIndex < 0 || _slotIndex >= n)) {
    engine::Debug::LogWarning("[data.slot-missing] slot " + std::to_string(_slotIndex) +
                              " is not in the save file (" + std::to_string(n) +
                              " slots); saved as a new slot");
    _slotIndex = -1;
  }
  const auto sameLink =
      std::find_if(saveFile.saveSlotList.begin(), saveFile.saveSlotList.end(),
                   [&](const SaveSlot& s) { return s.imageLink == _saveSlot.imageLink; });
  const int linkSlot = sameLink == saveFile.saveSlotList.end()
                           ? -1
                           : static_cast<int>(sameLink - saveFile.saveSlotList.begin());
  if (_slotIndex == -1 && linkSlot != -1) {
    // A board started without its slot (a direct start): the picture's slot takes it.
    _slotIndex = linkSlot;
    _saveSlot.slotIndex = linkSlot;
    if (PuzzleGenerator* board = GameScene::Board()) board->SetSaveSlotIndex(linkSlot);
  } else if (_slotIndex != -1 && linkSlot != -1 && linkSlot != _slotIndex) {
    // Saving here would leave two slots with one link: if slot 0 holds the link and slot 2 is
    // asked for, the save is refused.
    engine::Debug::LogError("[data.slot-refused] slot " + std::to_string(linkSlot) +
                            " already holds " + _saveSlot.imageLink + "; slot " +
                            std::to_string(_slotIndex) + " is not saved (one slot per link)");
    return;
  }
  if (_slotIndex == -1 && n >= static_cast<int>(SaveFileFormat::kMaxSlots)) {
    engine::Debug::LogError("[data.slot-refused] the save file holds " + std::to_string(n) +
                            " slots, its most; the board is not saved");
    return;
  }
  if (_slotIndex == -1) {
    // n was counted before the push, so it is the new slot's position; the board receives the same
    // number.
    _saveSlot.slotIndex = n;
    saveFile.saveSlotList.push_back(std::move(_saveSlot));
    if (PuzzleGenerator* board = GameScene::Board()) board->SetSaveSlotIndex(n);
  } else {
    saveFile.saveSlotList[_slotIndex] = std::move(_saveSlot);
  }
  // On a failed write the slots in memory still hold the save: the menus show it and the next
  // save writes it.
  WriteFile();
  CheckInvalidLink();
  BuildLists();
}

void DataManager::CheckInvalidLink() {
  const std::string prefix = RETIRED_HOST_PREFIX;
  const size_t removed = std::erase_if(saveFile.saveSlotList, [&](const SaveSlot& s) {
    return s.imageLink.compare(0, prefix.size(), prefix) == 0;
  });
  if (removed == 0) return;
  engine::Debug::LogWarning("[data.retired-links] " + std::to_string(removed) +
                            " slots of the retired host " + prefix + " removed");
  // Renumbering comes before the write so that the file holds matching indices: when slot 1 of 0,
  // 1, 2 goes, the remaining 0, 2 become 0, 1.
  AlignSlotIndices();
  WriteFile();
  BuildLists();
}

bool DataManager::AlignSlotIndices() {
  bool changed = false;
  for (size_t i = 0; i < saveFile.saveSlotList.size(); ++i) {
    SaveSlot& s = saveFile.saveSlotList[i];
    if (s.slotIndex != static_cast<int>(i)) {
      s.slotIndex = static_cast<int>(i);
      changed = true;
    }
  }
  return changed;
}

void DataManager::WriteFile() {
  if (!writesHeld_) writer_.Submit(SAVE_PATH, FileText());
}

std::string DataManager::FileText() {
  // A save changes one slot: the text of the others is kept while they stay equal.
  const auto& slots = saveFile.saveSlotList;
  // The cache goes by position: dropping the first of three slots shifts the others, so their
  // texts are made again. No resizing happens after this line, which keeps the pointers collected
  // below valid until Join.
  written_.resize(slots.size());
  std::vector<const std::string*> texts;
  texts.reserve(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!(written_[i].slot == slots[i]) || written_[i].text.empty()) {
      written_[i].slot = slots[i];
      written_[i].text = SaveFileFormat::WriteSlot(slots[i]);
    }
    texts.push_back(&written_[i].text);
  }
  return SaveFileFormat::Join(texts);
}

// Rebuilds from scratch, so it must run after the slots change. Only exactly 100 percent counts as
// completed; 99 goes to inCompletedLink. imageLinkKeys keeps slot order, so its position i belongs
// to slot i.
void DataManager::BuildLists() {
  inCompletedLink.clear();
  completedLink.clear();
  imageLinkKeys.clear();
  for (const SaveSlot& s : saveFile.saveSlotList) {
    (s.percentFinish == 100 ? completedLink : inCompletedLink).push_back(s);
    imageLinkKeys.push_back(s.imageLink);
  }
}

engine::Ref<DataManager> CreateDataManagerObject(engine::Scene* scene) {
  auto go = engine::GameObject::Create("DataManager", scene);
  return go->AddComponent<DataManager>();
}
