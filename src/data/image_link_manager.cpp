/*
 * Fills the picture catalogue when the manager is created. A category's text resource is loaded,
 * its links are rewritten in the raw text, and the result is parsed into that category's list and
 * appended to the home list. The home list is then shuffled, and the lists get texture caches of
 * their own length filled with nulls, so a link and its texture share an index. The month's list
 * takes the same path, and FollowToday repeats it once the month has changed.
 */
#include "data/image_link_manager.h"

#include "board/common_ultilities.h"
#include "board/game_config.h"
#include "data/catalogue_settings.h"
#include "data/extension_methods.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/local_clock.h"
#include "platform/net/image_loader.h"
#include "platform/storage/player_prefs.h"
#include "platform/storage/resources.h"

namespace {

// The search resumes past the inserted text, so a replacement that itself contains `from` is not
// replaced again. An empty `from` matches at every position and would loop without end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

const char* const ImageLinkManager::kCategoryNames[kCategoryCount] = {
    "CityAsset",       "NatureAsset", "FlowerAsset", "FoodAsset",    "AnimalAsset", "MacroAsset",
    "ArtAsset",        "AnimeAsset",  "LoveAsset",   "FantasyAsset", "MusicAsset",  "HolidaysAsset",
    "MinimalismAsset", "SmilesAsset", "SpaceAsset",  "SportAsset",   "WordAsset"};

std::string& CatalogueSettings::AssetServer() {
  // One string for the whole process, handed out by reference: a base assigned through it applies
  // to links rewritten afterwards, while lists already read keep the old one.
  static std::string base = DEFAULT_ASSET_SERVER;
  return base;
}

std::string ExtensionMethods::ToLink1280x1280(const std::string& link) {
  std::string out = link;
  ReplaceAll(out, "-Thumbnail", "");
  return out;
}

void ImageLinkManager::Awake() {
  // A refused duplicate leaves before the catalogue is read and before the two preferences below
  // are written, so it cannot reset them.
  if (!Registry::Register(*this, engine::SingletonRule::FirstWins)) return;
  imageLoad = std::make_shared<engine::ImageLoader>();
  loadImagePreview = std::make_shared<engine::ImageLoader>(true);
  OnInit();
  engine::PlayerPrefs::SetInt(GameConfig::PREF_BACK_TO_MENU_COUNT, 0);
  engine::PlayerPrefs::SetInt(GameConfig::PREF_POP_UP_MAX_SHOW, 5);
  engine::DontDestroyOnLoad(gameObject());
}

void ImageLinkManager::OnDestroy() { Registry::Unregister(*this); }

std::string ImageLinkManager::ReplaceLinkFirebaseStorage(const std::string& oldLink,
                                                         const std::string& catName) const {
  std::string text = oldLink;
  // For "CityAsset", the source prefix followed by "a300x300.jpg" ends as AssetServer() +
  // "GameAssets/Quarnival/quarnival-Thumbnail/CityAsset/a1280x1280.jpg". No slash is added after
  // the base, so it must bring its own.
  ReplaceAll(text, CatalogueSettings::SOURCE_HOST_PREFIX,
             CatalogueSettings::AssetServer() + "GameAssets/Quarnival/quarnival-Thumbnail/" +
                 catName + "/");
  ReplaceAll(text, "300x300", "1280x1280");
  return text;
}

std::string ImageLinkManager::ReplaceMonthLinkFirebaseStorage(
    const std::string& oldLink, const std::string& monthString) const {
  std::string text = oldLink;
  ReplaceAll(text, CatalogueSettings::SOURCE_HOST_PREFIX,
             CatalogueSettings::AssetServer() +
                 "GameAssets/Quarnival/quarnival-Thumbnail/MonthofYear/" + monthString + "/");
  ReplaceAll(text, "300x300", "1280x1280");
  return text;
}

ImageStruct ImageLinkManager::ReadList(const std::string& resource,
                                       const std::string& rewrittenText) const {
  ImageStruct list;
  std::string error;
  if (!ImageStruct::Parse(rewrittenText, list, &error))
    engine::Debug::LogError("[catalogue.broken] \"" + resource + "\": " + error +
                            "; its list is empty");
  return list;
}

void ImageLinkManager::OnInit() {
  for (int i = 0; i < kCategoryCount; ++i) {
    const std::string name = kCategoryNames[i];
    std::string text;
    if (!engine::Resources::LoadText(name, text)) {
      engine::Debug::LogError("[catalogue.missing] no resource \"" + name +
                              "\"; its list is empty");
      categoryLinkAsset[i] = ImageStruct{};
    } else {
      categoryLinkAsset[i] = ReadList(name, ReplaceLinkFirebaseStorage(text, name));
    }
    AddLinkToMainList(categoryLinkAsset[i]);
  }
  // Shuffled while the cache holds no textures: reordering the links later would pair cached
  // pictures with the wrong ones.
  CommonUltilities::Shuffle(mainmenuLinkAsset.ImageLink);
  mainmenuTextureContainer.assign(mainmenuLinkAsset.ImageLink.size(), nullptr);
  for (int i = 0; i < kCategoryCount; ++i)
    categoryTextureContainer[i].assign(categoryLinkAsset[i].ImageLink.size(), nullptr);
  LoadMonthData();
  thisMonthTextureContainer.assign(thisMonthLinkAsset.ImageLink.size(), nullptr);
}

// Appends without clearing, so a second OnInit on the same manager would double the home list.
void ImageLinkManager::AddLinkToMainList(const ImageStruct& _imageStruct) {
  for (const ::ImageLink& l : _imageStruct.ImageLink) mainmenuLinkAsset.ImageLink.push_back(l);
}

void ImageLinkManager::FollowToday() {
  const engine::LocalDate today = engine::LocalClock::Today();
  // December 2024 gives 24300 and January 2025 gives 24301, so a new year counts as a new month,
  // and the same month a year later differs too.
  if (today.year * 12 + today.month == monthListOf) return;
  LoadMonthData();
  thisMonthTextureContainer.assign(thisMonthLinkAsset.ImageLink.size(), nullptr);
}

void ImageLinkManager::LoadMonthData() {
  // The game's today: the device's, or the one --date fixes.
  const engine::LocalDate today = engine::LocalClock::Today();
  // Set before the load, so a missing resource is reported once for the month rather than at each
  // FollowToday.
  monthListOf = today.year * 12 + today.month;
  const std::string name = GetMonthName(today.month);
  const std::string resource = "MonthOfYear/" + name;
  std::string text;
  if (!engine::Resources::LoadText(resource, text)) {
    engine::Debug::LogError("[catalogue.missing] no resource \"" + resource +
                            "\"; its list is empty");
    thisMonthLinkAsset = ImageStruct{};
    return;
  }
  thisMonthLinkAsset = ReadList(resource, ReplaceMonthLinkFirebaseStorage(text, name));
}

std::string ImageLinkManager::GetMonthName(int month) {
  static const char* const names[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};
  if (month < 2 || month > 12) return "January";
  return names[month - 1];
}

std::vector<engine::TexturePtr>* ImageLinkManager::GetMainTexture(int index) {
  if (index < 1 || index > kCategoryCount) return nullptr;
  return &categoryTextureContainer[index - 1];
}

std::shared_ptr<engine::ImageLoader> ImageLinkManager::GetImageLoad() {
  // Covers a call made before Awake has created the loader.
  if (!imageLoad) imageLoad = std::make_shared<engine::ImageLoader>();
  return imageLoad;
}

engine::Ref<ImageLinkManager> CreateImageLinkManagerObject(engine::Scene* scene) {
  auto go = engine::GameObject::Create("ImageLinkManager", scene);
  return go->AddComponent<ImageLinkManager>();
}
