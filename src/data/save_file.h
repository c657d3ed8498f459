#pragma once

#include <vector>

#include "data/save_slot.h"

// The whole save file: every slot, in the order the slots were created.
struct SaveFile {
  std::vector<SaveSlot> saveSlotList;

  bool operator==(const SaveFile&) const = default;
};
