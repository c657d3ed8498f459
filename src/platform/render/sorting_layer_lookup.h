#pragma once

#include <string>

namespace engine {

// The id of a sorting layer by name for renderers and groups. An unknown name gives "Default"
// (0) and logs "[render.sorting-layer-unknown]" once per name, since a misspelt layer would
// otherwise draw in the wrong place without a word.
int SortingLayerIdOrDefault(const std::string& name);

}  // namespace engine
