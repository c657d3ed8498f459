/*
 * Draws the advert network's state as UI: a banner strip at the bottom and a full-screen advert
 * with its close control. Create builds the object tree once, hidden, on a canvas that survives
 * scene changes, and ApplyLook colours it. From then on Update polls the network and shows, hides
 * and fills in the parts. Control flows back through the close button alone, which calls the
 * network's Close; the screen then changes when Update next reads the state. Build must run before
 * ApplyLook or Update, because both use the parts it makes.
 */
#include "platform/services/ad_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/application.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/toast_overlay.h"
#include "platform/render/camera.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/texture.h"
#include "platform/services/ad_network.h"
#include "platform/storage/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/shapes.h"
#include "platform/ui/text.h"

namespace engine {

namespace {

// Under the toasts, so a toast stays readable over an advert.
constexpr int kSortingOrder = ToastOverlay::kSortingOrder - 1;
// Keeps rounding in the clock from pushing a countdown up to the next whole second.
constexpr double kTimeEpsilon = 1e-9;

// The full-screen layout, canvas units from the centre (the picture, texts, bar) or from the
// top corners (the tag, the close control).
constexpr float kMargin = 64, kTopRow = 142, kPillHeight = 92;
constexpr float kCloseSize = 128, kCrossSize = 52;
constexpr float kPictureSide = 880, kPictureY = 150;
// The line and the bar share a height on purpose: only a rewarded video shows the bar, and Update
// then moves the line down to kBarLineY.
constexpr float kHeadlineY = -390, kLineY = -480, kBarY = -480, kBarLineY = -560;
constexpr float kBarWidth = 720, kBarHeight = 24;
constexpr float kPictureCorner = 0.045f;  // of the picture's side

// The cast is unchecked, so pass only objects whose transform is a RectTransform, such as those
// from CreateUIObject.
RectTransform* RT(const Ref<GameObject>& go) {
  return static_cast<RectTransform*>(go->transform());
}

// Both anchors are the same point, so the node keeps the given size whatever its parent's, and
// `position` runs from that point to the pivot.
Ref<GameObject> Node(const char* name, Transform* parent, Vector2 anchor, Vector2 pivot,
                     Vector2 position, Vector2 size) {
  auto go = CreateUIObject(name, parent);
  RT(go)->Place(anchor, anchor, pivot, position, size);
  return go;
}

// Anchors at opposite corners with no size difference make the node follow its parent's size.
Ref<GameObject> Stretched(const char* name, Transform* parent) {
  auto go = CreateUIObject(name, parent);
  RT(go)->Place({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  return go;
}

// The sprite may be null and be set later, as the banner's picture is. Touches pass through unless
// `raycast` is set, so decorations don't take them from the control beneath.
Ref<Image> AddImage(GameObject& go, SpritePtr sprite, bool raycast = false) {
  auto image = go.AddComponent<Image>();
  image->sprite = std::move(sprite);
  // The left border alone decides, so a sprite with borders only on other sides is not sliced
  // here.
  if (image->sprite && image->sprite->borderL > 0) image->type = Image::Type::Sliced;
  image->raycastTarget = raycast;
  return image;
}

// A pill `height` units tall: its ends are half circles whatever its width.
Ref<Image> AddPill(GameObject& go, float height, bool raycast = false) {
  auto image = AddImage(go, shapes::Pill(), raycast);
  // Scales the sliced ends to the height: at half of kPillSize the multiplier is 2 and the ends
  // are drawn at half size.
  image->pixelsPerUnitMultiplier = shapes::kPillSize / height;
  return image;
}

Ref<Text> AddText(GameObject& go, Text::Alignment alignment, bool bold) {
  auto text = go.AddComponent<Text>();
  text->alignment = alignment;
  text->bold = bold;
  text->raycastTarget = false;
  return text;
}

void Show(const Ref<GameObject>& go, bool on) {
  // Update calls this every frame, so SetActive is reached only when the state really changes.
  if (go->activeSelf() != on) go->SetActive(on);
}

// Whole seconds still to wait, as a countdown shows them: 4.2 s is "5".
int SecondsLeft(double seconds) {
  // The floor of 1 keeps a label from reading "0" while there is still a wait. A remainder of
  // 4.0000000001 shows as "4", not "5", thanks to the epsilon.
  return std::max(1, static_cast<int>(std::ceil(seconds - kTimeEpsilon)));
}

// Returns null when the picture can't be had, and the caller then shows a panel. The starting
// error text serves when no path is found; otherwise LoadFromFile supplies the reason. The name is
// part of the warning's key, so each missing picture has its own warning.
TexturePtr LoadPicture(const std::string& name) {
  const std::string path = Resources::Locate(name);
  std::string error = "not found in " + Application::assetsPath;
  TexturePtr tex = path.empty() ? nullptr : Texture::LoadFromFile(path, &error);
  if (!tex) {
    Debug::LogWarningOnce(
        "ads.picture-missing." + name,
        "[ads.picture-missing] the adverts show a plain panel: " + name + ": " + error);
    return nullptr;
  }
  shapes::RoundCorners(*tex, kPictureCorner);
  tex->name = "advert-picture";
  return tex;
}

// Looks the overlay up by the name Create gives its root, so the two strings must stay the same.
// This is what keeps a second Create from building another overlay.
Ref<AdOverlay> Existing() {
  auto there = GameObject::Find("AdOverlay");
  return there ? there->GetComponent<AdOverlay>() : Ref<AdOverlay>();
}

}  // namespace

// Without a look of its own, this leaves an existing overlay's look as it is; the default look
// applies only to a new one.
Ref<AdOverlay> AdOverlay::Create() {
  auto overlay = Existing();
  return overlay ? overlay : Create(Look{});
}

Ref<AdOverlay> AdOverlay::Create(const Look& look) {
  if (auto overlay = Existing()) {
    overlay->SetLook(look);
    return overlay;
  }
  auto root = CreateUIObject("AdOverlay", nullptr);
  auto canvas = root->AddComponent<Canvas>();
  canvas->sortingLayerID = SortingLayers::Overlay();
  canvas->sortingOrder = kSortingOrder;
  root->AddComponent<CanvasScaler>()->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
  auto overlay = root->AddComponent<AdOverlay>();
  // The look is stored first because ApplyLook reads it, and Build comes before ApplyLook because
  // that writes to the images and texts Build creates.
  overlay->look_ = look;
  overlay->Build();
  overlay->ApplyLook();
  DontDestroyOnLoad(root);
  return overlay;
}

// Makes the tree with its fixed layout. Colours and font sizes come from ApplyLook, the banner's
// measures from PlaceBanner, and texts that depend on the advert from Update. Both top groups end
// up inactive until there is something to show.
void AdOverlay::Build() {
  Transform* root = transform();

  // The banner: placed over the network's rect each frame. Like a toast it takes no touches:
  // blocking the UI under it while the colliders there still took presses would be worse.
  banner_ = Node("AdBanner", root, {0, 0}, {0, 0}, {0, 0}, {0, 0});
  bannerImage_ = AddImage(*banner_, nullptr);
  auto thumb = Node("AdBannerPicture", banner_->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {0, 0});
  bannerPicture_ = AddImage(*thumb, nullptr);
  bannerTag_ =
      AddText(*Stretched("AdBannerTag", banner_->transform()), Text::Alignment::LowerLeft, true);
  bannerLine_ =
      AddText(*Stretched("AdBannerLine", banner_->transform()), Text::Alignment::UpperLeft, false);
  banner_->SetActive(false);

  // The full-screen advert over everything, its backdrop taking every touch.
  screen_ = Stretched("AdScreen", root);
  backdrop_ = AddImage(*screen_, nullptr, true);
  Transform* s = screen_->transform();

  auto tag = Node("AdTag", s, {0, 1}, {0, 0.5f}, {kMargin, -kTopRow}, {380, kPillHeight});
  tagImage_ = AddPill(*tag, kPillHeight);
  tagText_ =
      AddText(*Stretched("AdTagLabel", tag->transform()), Text::Alignment::MiddleCenter, true);
  tagText_->text = "Advertisement";

  // Larger than the picture by the inset on both sides, so the soft edge falls outside it; the
  // node below also sits 18 units lower than the picture.
  const Vector2 shadowSize(kPictureSide + 2 * shapes::kSoftShadowInset);
  auto shadow =
      Node("AdPictureShadow", s, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kPictureY - 18}, shadowSize);
  AddImage(*shadow, shapes::SoftShadow())->color = {0, 0, 0, 0.45f};
  picture_ = AddImage(*Node("AdPicture", s, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kPictureY},
                            {kPictureSide, kPictureSide}),
                      nullptr);

  headlineText_ =
      AddText(*Node("AdHeadline", s, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kHeadlineY}, {980, 110}),
              Text::Alignment::MiddleCenter, true);
  lineText_ = AddText(*Node("AdLine", s, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kLineY}, {900, 130}),
                      Text::Alignment::MiddleCenter, false);

  progress_ =
      Node("AdProgress", s, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kBarY}, {kBarWidth, kBarHeight});
  trackImage_ = AddPill(*progress_, kBarHeight);
  // Anchored and pivoted at the left, so widening it in Update makes it grow to the right. It
  // starts as wide as it is high, the least width at which the pill's two round ends fit.
  fill_ = Node("AdProgressFill", progress_->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0},
               {kBarHeight, kBarHeight});
  fillImage_ = AddPill(*fill_, kBarHeight);

  // Shares the top right corner with the close control; Update shows one or the other.
  waitPill_ =
      Node("AdCloseCountdown", s, {1, 1}, {1, 0.5f}, {-kMargin, -kTopRow}, {300, kPillHeight});
  waitImage_ = AddPill(*waitPill_, kPillHeight);
  waitText_ = AddText(*Stretched("AdCloseCountdownLabel", waitPill_->transform()),
                      Text::Alignment::MiddleCenter, false);

  // The pivot is the centre here, so half the size is added to the margin: the centre lies 128
  // units from the edge and the disc's right side 64, in line with the countdown pill.
  close_ = Node("AdClose", s, {1, 1}, {0.5f, 0.5f}, {-kMargin - kCloseSize / 2, -kTopRow},
                {kCloseSize, kCloseSize});
  closeDisc_ = AddPill(*close_, kCloseSize, true);
  closeCross_ = AddImage(*Node("AdCloseCross", close_->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                               {0, 0}, {kCrossSize, kCrossSize}),
                         shapes::Cross());
  auto button = close_->AddComponent<Button>();
  button->targetGraphic = closeDisc_;
  // The network is looked up at the click instead of being captured, so the button holds no
  // pointer that could go stale. Close itself decides whether closing is allowed.
  button->onClick.push_back([] {
    if (AdNetwork* network = Engine::Current().module<AdNetwork>()) network->Close();
  });
  screen_->SetActive(false);
}

void AdOverlay::SetLook(const Look& look) {
  look_ = look;
  ApplyLook();
}

// The picture is read when an advert first shows, not at start-up.
void AdOverlay::LoadPictureOnce() {
  // Update calls this on every frame with an advert, so the name is compared to load again only
  // after a look with another picture. The flag covers the first call, when no name has been
  // loaded.
  if (pictureLoaded_ && loadedPicture_ == look_.picture) return;
  // Recorded before the attempt, so a missing file isn't tried again every frame.
  pictureLoaded_ = true;
  loadedPicture_ = look_.picture;
  TexturePtr tex = LoadPicture(look_.picture);
  hasPicture_ = tex != nullptr;
  // Without the picture, a rounded panel in its place.
  SpritePtr sprite = tex ? Sprite::FromTexture(tex) : shapes::RoundedRect();
  for (const Ref<Image>& image : {bannerPicture_, picture_}) {
    image->sprite = sprite;
    image->type = tex ? Image::Type::Simple : Image::Type::Sliced;
    image->preserveAspect = tex != nullptr;
    // White leaves the picture's own colours unchanged; the plain panel has none and takes its
    // colour from the look.
    image->color = tex ? Vector4(1) : look_.missingPicture;
  }
}

// Sets what depends on the look alone. The headline's and line's texts and the headline's and
// fill's colours are left to Update, since they vary with the advert. A changed picture name is
// picked up by LoadPictureOnce.
void AdOverlay::ApplyLook() {
  // Recolours only the panel used in place of a picture; a loaded picture would be tinted by it.
  if (pictureLoaded_ && !hasPicture_)
    bannerPicture_->color = picture_->color = look_.missingPicture;
  bannerImage_->color = look_.bannerFill;
  bannerTag_->text = "Advertisement";
  bannerTag_->color = look_.bannerTag;
  bannerLine_->text = look_.bannerLine;
  bannerLine_->color = look_.bannerText;

  backdrop_->color = look_.backdrop;
  tagImage_->color = look_.surface;
  tagText_->color = look_.accent;
  tagText_->fontSize = look_.captionSize;
  headlineText_->fontSize = look_.titleSize;
  lineText_->fontSize = look_.bodySize;
  lineText_->color = look_.mutedText;
  trackImage_->color = look_.track;
  waitImage_->color = look_.surface;
  waitText_->color = look_.mutedText;
  waitText_->fontSize = look_.captionSize;
  closeDisc_->color = look_.surface;
  closeCross_->color = look_.text;
}

// Runs each frame, so the strip follows changes of screen size and canvas scale. A null network
// hides it, just as an absent banner does.
void AdOverlay::PlaceBanner(const AdNetwork* network) {
  Engine& engine = Engine::Current();
  const std::optional<AdRect> rect = network ? network->bannerRect() : std::nullopt;
  Show(banner_, rect.has_value());
  if (!rect) return;
  // The network's pixels (origin top left) in canvas units from the canvas's lower-left corner.
  const Canvas* canvas = GetComponent<Canvas>().get();
  const float scale = canvas->scaleFactor();
  Vector2 origin(0);
  // A canvas with a camera starts at that camera's viewport, given as fractions of the screen, so
  // its corner in pixels is subtracted before scaling.
  if (const Camera* cam = canvas->camera())
    origin = Vector2(cam->rect.x * engine.screenWidth(), cam->rect.y * engine.screenHeight());
  // Turns the top-left origin into a bottom-left one: on a screen 1920 high, a rect at y 1751 and
  // 169 high gives 1920 - 1751 - 169 = 0, the bottom edge.
  const Vector2 lowerLeft(rect->x, engine.screenHeight() - rect->y - rect->h);
  const Vector2 size = Vector2(rect->w, rect->h) / scale;
  RT(banner_)->SetAnchoredPosition((lowerLeft - origin) / scale);
  RT(banner_)->SetSizeDelta(size);

  // The picture as a square at the left, two lines of text beside it, all by the strip's height.
  const float h = size.y, pad = std::round(h * 0.12f), side = h - 2 * pad;
  RT(bannerPicture_->gameObject())->SetAnchoredPosition({pad * 1.5f, 0});
  RT(bannerPicture_->gameObject())->SetSizeDelta({side, side});
  const float textLeft = pad * 2.7f + side;
  auto* tag = RT(bannerTag_->gameObject());
  tag->SetOffsetMin({textLeft, h * 0.53f});
  tag->SetOffsetMax({-pad, -pad * 0.6f});
  auto* line = RT(bannerLine_->gameObject());
  line->SetOffsetMin({textLeft, pad * 0.6f});
  line->SetOffsetMax({-pad, -h * 0.5f});
  bannerTag_->fontSize = std::round(h * 0.22f);
  bannerLine_->fontSize = std::round(h * 0.28f);
}

void AdOverlay::Update() {
  Engine& engine = Engine::Current();
  const AdNetwork* network = engine.module<AdNetwork>();
  // Static, so the reference below stays valid when there is no network, and its kind None leads
  // to the same path as an idle one.
  static const AdScreen kNothing;
  const AdScreen& ad = network ? network->screen() : kNothing;
  PlaceBanner(network);

  const bool full = ad.kind != AdScreen::Kind::None;
  // Relies on PlaceBanner having just set the banner's state, so the picture is ready on the first
  // frame a banner appears.
  if (full || banner_->activeSelf()) LoadPictureOnce();
  Show(screen_, full);
  // Done before the early return, so input is released on the first update that finds no
  // full-screen advert.
  if (full)
    engine.input().SetCapture(gameObject());
  else
    engine.input().ReleaseCapture(owner());
  if (!full) return;

  const bool rewarded = ad.kind == AdScreen::Kind::Rewarded;
  Show(close_, ad.closeAvailable);
  Show(waitPill_, !ad.closeAvailable);
  if (!ad.closeAvailable)
    waitText_->text =
        "Close in " + std::to_string(SecondsLeft(kInterstitialCloseSeconds - ad.elapsedSeconds));

  Show(progress_, rewarded);
  if (!rewarded) {
    headlineText_->text = look_.headline;
    headlineText_->color = look_.text;
    lineText_->text = look_.line;
    // Put back each time, because an earlier rewarded video may have moved the line below the bar.
    RT(lineText_->gameObject())->SetAnchoredPosition({0, kLineY});
    return;
  }
  // The network can't be null here: without one the kind is None and Update has already returned.
  const double length = network->settings().countdownSeconds;
  // A length of zero counts as finished, which also avoids dividing by it. With 5 s in all and 2 s
  // left, `done` is 0.6.
  const double done = ad.rewardEarned || length <= 0
                          ? 1.0
                          : std::clamp(1.0 - ad.countdownRemaining / length, 0.0, 1.0);
  // Runs from a circle at 0 to the full track at 1: 0.6 gives 24 + 0.6 * 696 = 441.6 units.
  RT(fill_)->SetSizeDelta(
      {kBarHeight + static_cast<float>(done) * (kBarWidth - kBarHeight), kBarHeight});
  fillImage_->color = ad.rewardEarned ? look_.success : look_.accent;
  headlineText_->text = ad.rewardEarned
                            ? "Reward earned"
                            : "Reward in " + std::to_string(SecondsLeft(ad.countdownRemaining));
  headlineText_->color = ad.rewardEarned ? look_.success : look_.text;
  lineText_->text =
      ad.rewardEarned ? "You can close the advert now" : "Closing early gives no reward";
  RT(lineText_->gameObject())->SetAnchoredPosition({0, kBarLineY});
}

}  // namespace engine
