// libFuzzer target for the save-file reader: any bytes, no crash, and whatever the reader keeps
// is usable, needs no further mending, and writes and reads back unchanged (so a kept slot can
// never break the next start). The text is read both as a copy and in place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/save_file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SaveFileFormat::ReadResult read = SaveFileFormat::Read(text);
  for (const SaveSlot& slot : read.file.saveSlotList) {
    if (!SaveFileFormat::IsUsable(slot)) __builtin_trap();
    SaveSlot copy = slot;
    if (!SaveFileFormat::Mend(copy).empty()) __builtin_trap();
  }
  std::string padded(text);
  padded.reserve(text.size() + SaveFileFormat::kReadPadding);
  const SaveFileFormat::ReadResult inPlace = SaveFileFormat::Read(padded, padded.capacity());
  if (!(inPlace.file == read.file) || inPlace.intact != read.intact) __builtin_trap();
  const SaveFileFormat::ReadResult again = SaveFileFormat::Read(SaveFileFormat::Write(read.file));
  if (!again.intact || !(again.file == read.file)) __builtin_trap();
  return 0;
}
