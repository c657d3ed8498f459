#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class AdNetwork;
class GameObject;
class Image;
class Text;

// Draws what the engine's AdNetwork has on screen, read every frame: the banner as a strip over
// bannerRect(), and an interstitial or rewarded video over the whole screen. While a full-screen
// advert shows, the overlay's canvas holds the input capture (InputState::SetCapture), so the
// game under it hears no touch; its close control "AdClose" is the network's Close(). The canvas
// lies on the engine's overlay sorting layer just under the toasts, and every scene load keeps
// it.
class AdOverlay : public Component {
 public:
  // Colours, words and type sizes; the sizes are canvas units of the 1080 x 2400 reference.
  struct Look {
    Vector4 backdrop{0.2f, 0.16f, 0.13f, 1.0f};  // behind a full-screen advert
    Vector4 surface{0.12f, 0.1f, 0.09f, 0.92f};  // the tag, the close button
    // The banner: light, so it stands apart from a dark dock under it.
    Vector4 bannerFill{0.96f, 0.94f, 0.9f, 1.0f};
    Vector4 bannerText{0.16f, 0.12f, 0.08f, 1.0f};
    Vector4 bannerTag{0.66f, 0.38f, 0.12f, 1.0f};
    Vector4 text{0.96f, 0.94f, 0.9f, 1.0f};
    Vector4 mutedText{0.96f, 0.94f, 0.9f, 0.68f};
    Vector4 accent{0.95f, 0.65f, 0.25f, 1.0f};          // the word "Advertisement", the progress
    Vector4 success{0.42f, 0.75f, 0.55f, 1.0f};         // a reward earned
    Vector4 track{0.96f, 0.94f, 0.9f, 0.16f};           // the progress bar's empty part
    Vector4 missingPicture{0.36f, 0.27f, 0.21f, 1.0f};  // the panel when the picture is missing
    std::string picture = "pictures/default.png";       // under the assets folder
    std::string headline = "Jigsaw Puzzles";
    std::string line = "Calm pictures, a new one every day";
    std::string bannerLine = "A new puzzle picture every day";
    float titleSize = 72, bodySize = 44, captionSize = 38;
  };

  // The engine's overlay, an object named "AdOverlay" kept across scene loads; made on the first
  // call, later calls answer the one there (giving it `look` when one is passed).
  static Ref<AdOverlay> Create(const Look& look);
  static Ref<AdOverlay> Create();

  void SetLook(const Look& look);
  const Look& look() const { return look_; }
  void Update() override;

  // The nodes, active while they are on screen.
  const Ref<GameObject>& banner() const { return banner_; }            // "AdBanner"
  const Ref<GameObject>& fullScreen() const { return screen_; }        // "AdScreen"
  const Ref<GameObject>& close() const { return close_; }              // "AdClose"
  const Ref<GameObject>& closeCountdown() const { return waitPill_; }  // "AdCloseCountdown"
  const Ref<Text>& closeCountdownText() const { return waitText_; }    // "Close in N"
  const Ref<Text>& headline() const { return headlineText_; }    // rewarded: "Reward in N", earned
  const Ref<GameObject>& progress() const { return progress_; }  // "AdProgress"
  const Ref<GameObject>& progressFill() const { return fill_; }  // "AdProgressFill"
  // Whether the picture loaded (else plain panels stand in for it); it is read when an advert
  // first shows.
  bool hasPicture() const { return hasPicture_; }

 private:
  void Build();
  void ApplyLook();
  void LoadPictureOnce();
  void PlaceBanner(const AdNetwork* network);

  Look look_;
  bool hasPicture_ = false, pictureLoaded_ = false;
  std::string loadedPicture_;
  Ref<GameObject> banner_, screen_, close_, waitPill_, progress_, fill_;
  Ref<Image> bannerImage_, bannerPicture_, backdrop_, picture_, closeDisc_, closeCross_, waitImage_,
      tagImage_, trackImage_, fillImage_;
  Ref<Text> bannerTag_, bannerLine_, tagText_, headlineText_, lineText_, waitText_;
};

}  // namespace engine
