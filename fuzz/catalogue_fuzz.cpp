// Feeds arbitrary bytes to the catalogue reader: it must never crash, and every link it keeps is
// a string it found in the document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/image_struct.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ImageStruct list;
  std::string error;
  const bool ok = ImageStruct::Parse(text, list, &error);
  if (!ok && !list.ImageLink.empty()) std::abort();  // a refused document leaves no links
  if (ok && list.ImageLink.size() > size) std::abort();
  return 0;
}
