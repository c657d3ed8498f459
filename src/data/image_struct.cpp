/*
 * Turns a catalogue's JSON text into a list of links, emptying the output first so that a failed
 * parse leaves nothing from an earlier call.
 */
#include "data/image_struct.h"

#include <nlohmann/json.hpp>

#include "platform/storage/json.h"

bool ImageStruct::Parse(const std::string& text, ImageStruct& out, std::string* error) {
  out.ImageLink.clear();
  nlohmann::json doc;
  if (!engine::ParseJson(text, doc, error)) return false;
  if (!doc.is_object() || !doc.contains("ImageLink") || !doc["ImageLink"].is_array()) {
    if (error) *error = "no \"ImageLink\" array";
    return false;
  }
  // Links keep the order of the text, duplicates included.
  for (const auto& entry : doc["ImageLink"])
    if (entry.is_object() && entry.contains("link") && entry["link"].is_string())
      out.ImageLink.push_back({entry["link"].get<std::string>()});
  return true;
}
