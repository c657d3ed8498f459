/*
 * Swaps the gallery's content when a category is chosen: the queue is restarted, the number and a
 * copy of that category's links are stored, and the rows are shown again. Links and Cache then
 * answer for the same number.
 */
#include "menu/categories_scroll.h"

#include <iterator>

#include "data/image_link_manager.h"
#include "services/fire_base_manager.h"

const char* const CategoriesScroll::kAnalyticsKeys[17] = {
    "city_categories",       "nature_categories",  "flower_categories", "food_categories",
    "animal_categories",     "macro_categories",   "art_categories",    "anime_categories",
    "love_categories",       "fantasy_categories", "music_categories",  "holiday_categories",
    "minimalism_categories", "smiles_categories",  "space_categories",  "sport_categories",
    "3ds_categories"};

// Lets the range check in SubCategoriesButton guard the key table too.
static_assert(std::size(CategoriesScroll::kAnalyticsKeys) == ImageLinkManager::kCategoryCount);

void CategoriesScroll::SubCategoriesButton(int index) {
  RestartQueue();
  auto catalogue = ImageLinkManager::Instance();
  if (index >= 1 && index <= ImageLinkManager::kCategoryCount) {
    // The number is kept only for a category there is: the list and its cache go together.
    currentSubIndex = index;
    // Category 17 reads entry 16. Without a catalogue the list is emptied, so no former links stay
    // under the new number.
    mainAssetLink =
        catalogue ? catalogue->categoryLinkAsset[index - 1].ImageLink : std::vector<ImageLink>{};
    FireBaseManager::LogEventOpenSubCategories(kAnalyticsKeys[index - 1]);
  }
  ShowRows();
}

std::vector<engine::TexturePtr>* CategoriesScroll::Cache() const {
  auto catalogue = ImageLinkManager::Instance();
  return catalogue ? catalogue->GetMainTexture(currentSubIndex) : nullptr;
}
