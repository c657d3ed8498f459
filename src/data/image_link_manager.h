#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/image_struct.h"
#include "platform/core/component.h"
#include "platform/core/singleton.h"
#include "platform/render/texture.h"

namespace engine {
class ImageLoader;
}

// The app's picture catalogue: the 17 category lists and the current month's, their links
// rewritten to the asset server's thumbnail folders, the shuffled home list, one texture cache per
// list (filled by the gallery views), and the two picture loaders the menus share.
class ImageLinkManager : public engine::Component {
 public:
  static engine::Ref<ImageLinkManager> Instance() { return Registry::Instance(); }

  static constexpr int kCategoryCount = 17;
  static const char* const kCategoryNames[kCategoryCount];  // "CityAsset" ... by index - 1

  engine::TexturePtr failedToLoadImage;
  ImageStruct mainmenuLinkAsset;
  std::vector<engine::TexturePtr> mainmenuTextureContainer;
  // The category lists and their texture caches, by category index - 1 (1 "CityAsset" ...
  // 17 "WordAsset").
  ImageStruct categoryLinkAsset[kCategoryCount];
  std::vector<engine::TexturePtr> categoryTextureContainer[kCategoryCount];
  // The same lists and caches by the names the menus use.
  ImageStruct& cityLinkAsset{categoryLinkAsset[0]};
  ImageStruct& natureLinkAsset{categoryLinkAsset[1]};
  ImageStruct& flowerLinkAsset{categoryLinkAsset[2]};
  ImageStruct& foodLinkAsset{categoryLinkAsset[3]};
  ImageStruct& animalLinkAsset{categoryLinkAsset[4]};
  ImageStruct& macroLinkAsset{categoryLinkAsset[5]};
  ImageStruct& artLinkAsset{categoryLinkAsset[6]};
  ImageStruct& animeLinkAsset{categoryLinkAsset[7]};
  ImageStruct& loveLinkAsset{categoryLinkAsset[8]};
  ImageStruct& fantasyLinkAsset{categoryLinkAsset[9]};
  ImageStruct& musicLinkAsset{categoryLinkAsset[10]};
  ImageStruct& holidayLinkAsset{categoryLinkAsset[11]};
  ImageStruct& minimalismLinkAsset{categoryLinkAsset[12]};
  ImageStruct& smilesLinkAsset{categoryLinkAsset[13]};
  ImageStruct& spaceLinkAsset{categoryLinkAsset[14]};
  ImageStruct& sportLinkAsset{categoryLinkAsset[15]};
  ImageStruct& wordsLinkAsset{categoryLinkAsset[16]};
  std::vector<engine::TexturePtr>& cityTextureCotainer{categoryTextureContainer[0]};
  std::vector<engine::TexturePtr>& natureTextureCotainer{categoryTextureContainer[1]};
  std::vector<engine::TexturePtr>& flowerTextureCotainer{categoryTextureContainer[2]};
  std::vector<engine::TexturePtr>& foodTextureCotainer{categoryTextureContainer[3]};
  std::vector<engine::TexturePtr>& animalTextureCotainer{categoryTextureContainer[4]};
  std::vector<engine::TexturePtr>& macroTextureCotainer{categoryTextureContainer[5]};
  std::vector<engine::TexturePtr>& artTextureCotainer{categoryTextureContainer[6]};
  std::vector<engine::TexturePtr>& animeTextureCotainer{categoryTextureContainer[7]};
  std::vector<engine::TexturePtr>& loveTextureCotainer{categoryTextureContainer[8]};
  std::vector<engine::TexturePtr>& fantasyTextureCotainer{categoryTextureContainer[9]};
  std::vector<engine::TexturePtr>& musicTextureCotainer{categoryTextureContainer[10]};
  std::vector<engine::TexturePtr>& holidaysTextureCotainer{categoryTextureContainer[11]};
  std::vector<engine::TexturePtr>& minimalismTextureCotainer{categoryTextureContainer[12]};
  std::vector<engine::TexturePtr>& smilesTextureCotainer{categoryTextureContainer[13]};
  std::vector<engine::TexturePtr>& spaceTextureCotainer{categoryTextureContainer[14]};
  std::vector<engine::TexturePtr>& sportTextureCotainer{categoryTextureContainer[15]};
  std::vector<engine::TexturePtr>& wordTextureCotainer{categoryTextureContainer[16]};
  std::shared_ptr<engine::ImageLoader> imageLoad;
  std::shared_ptr<engine::ImageLoader> loadImagePreview;
  engine::TexturePtr editorImage, todayImage;
  // The full-size links the two cached card pictures were downloaded from.
  std::string editorImageLink, todayImageLink;
  // The month (year * 12 + month) this month's list was read for.
  int monthListOf = 0;
  ImageStruct thisMonthLinkAsset;
  std::vector<engine::TexturePtr> thisMonthTextureContainer;

  void Awake() override;
  void OnDestroy() override;

  void OnInit();
  std::string ReplaceLinkFirebaseStorage(const std::string& oldLink,
                                         const std::string& catName) const;
  std::string ReplaceMonthLinkFirebaseStorage(const std::string& oldLink,
                                              const std::string& monthString) const;
  void AddLinkToMainList(const ImageStruct& _imageStruct);
  void LoadMonthData();
  // On a new day: this month's list again when the month has changed since it was read (its
  // pictures' cache emptied with it); nothing otherwise.
  void FollowToday();
  // "January" for 1 and for any number outside 2..12.
  static std::string GetMonthName(int month);
  // The texture cache of category `index` (1 to 17); null for any other index.
  std::vector<engine::TexturePtr>* GetMainTexture(int index);
  std::shared_ptr<engine::ImageLoader> GetImageLoad();

 private:
  using Registry = engine::Singleton<ImageLinkManager>;
  // Reads one resource, rewritten; an empty list (and one console line) when it is missing or
  // broken.
  ImageStruct ReadList(const std::string& resource, const std::string& rewrittenText) const;
};

// The catalogue object as the menu scene holds it (survives scene loads; a second one removes
// itself).
engine::Ref<ImageLinkManager> CreateImageLinkManagerObject(engine::Scene* scene = nullptr);
