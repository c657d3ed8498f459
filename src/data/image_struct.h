#pragma once

#include <string>
#include <vector>

// One picture's link in the catalogue.
struct ImageLink {
  std::string link;
};

// A catalogue list: the JSON {"ImageLink": [{"link": "..."}, ...]}.
struct ImageStruct {
  std::vector<::ImageLink> ImageLink;

  // False (and an empty list) when the text is not such a document; entries without a string
  // "link" are skipped. Never throws.
  static bool Parse(const std::string& text, ImageStruct& out, std::string* error);
};
