#pragma once

#include "menu/gallery_scroll.h"

// The home page's gallery: the catalogue's main list, two pictures a row, cached in
// `ImageLinkManager::mainmenuTextureContainer`. It starts over on its first frame and whenever the
// home page button is pressed (ClearQueue).
class ScrollPuzzle : public GalleryScroll {
 public:
  // Recycles every view and sets the row count, then starts over.
  void Start() override;
  // Starts over from the top: the queue emptied, its runner and its download stopped, every
  // row filled afresh.
  void ClearQueue();

  const std::vector<ImageLink>* Links() const override;
  std::vector<engine::TexturePtr>* Cache() const override;
};
