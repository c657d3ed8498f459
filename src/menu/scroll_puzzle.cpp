/*
 * Supplies the gallery with the catalogue's main links and their texture cache, and restarts it by
 * resetting the queue before showing the rows.
 */
#include "menu/scroll_puzzle.h"

#include "data/image_link_manager.h"
#include "platform/ui/recycling_list.h"

void ScrollPuzzle::Start() {
  if (infiniteScroll) {
    infiniteScroll->RecycleAll();
    infiniteScroll->SetRowCount(RowCount());
  }
  ClearQueue();
}

void ScrollPuzzle::ClearQueue() {
  RestartQueue();
  ShowRows();
}

// Null without a catalogue; otherwise a pointer into it, not a copy.
const std::vector<ImageLink>* ScrollPuzzle::Links() const {
  auto catalogue = ImageLinkManager::Instance();
  return catalogue ? &catalogue->mainmenuLinkAsset.ImageLink : nullptr;
}

std::vector<engine::TexturePtr>* ScrollPuzzle::Cache() const {
  auto catalogue = ImageLinkManager::Instance();
  return catalogue ? &catalogue->mainmenuTextureContainer : nullptr;
}
