#pragma once

#include "menu/gallery_scroll.h"

// The categories page's gallery: one of the catalogue's 17 category lists, chosen by a category
// button, cached in that category's texture cache (ImageLinkManager::GetMainTexture).
class CategoriesScroll : public GalleryScroll {
 public:
  // The analytics value of each category, by number - 1 ("city_categories" ... "3ds_categories").
  static const char* const kAnalyticsKeys[17];

  // The chosen category's links; empty until the first SubCategoriesButton.
  std::vector<ImageLink> mainAssetLink;
  // The category shown, 1 to 17 (0 before the first choice).
  int currentSubIndex = 0;

  void Update() override {}

  // Shows category `index` (1 to 17) from its top and logs "open_categories" with its key. Any
  // other number starts the shown category over and logs nothing.
  void SubCategoriesButton(int index);

  const std::vector<ImageLink>* Links() const override { return &mainAssetLink; }
  std::vector<engine::TexturePtr>* Cache() const override;
};
