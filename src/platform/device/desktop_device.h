#pragma once

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/device/device.h"
#include "platform/device/toast_overlay.h"
#include "platform/device/toast_queue.h"

namespace engine {

// The desktop's device: toasts on an overlay of its own, addresses through SDL's URL opener,
// sharing by copying the text to the clipboard with a toast. A headless one records the
// addresses and the clipboard instead, so that a scripted run never starts a browser; so does
// any one while SDL has no window system (not started, or its offscreen or dummy driver), as in
// tests.
class DesktopDevice : public Device {
 public:
  // Shown after a share put the text on the clipboard.
  static constexpr const char* kCopiedToast = "Copied to the clipboard";

  struct Request {
    enum class Kind { OpenUrl, Clipboard };
    Kind kind;
    std::string text;  // the address or the clipboard's text
    // What a share sheet would have shown with the text; empty for addresses.
    std::string subject, chooserTitle;
  };

  explicit DesktopDevice(bool headless) : headless_(headless) {}
  ~DesktopDevice() override;

  void ShowToast(const std::string& text, bool isLong) override;
  bool OpenUrl(const std::string& url) override;
  void ShareText(const std::string& text, const std::string& subject,
                 const std::string& chooserTitle) override;

  bool headless() const { return headless_; }
  // Whether addresses and the clipboard go to the system now, rather than to requests().
  bool reachesSystem() const;
  // What would have gone to the system, in order (refused addresses are not here).
  const std::vector<Request>& requests() const { return requests_; }
  // The game's colours for the toasts; taken by the overlay now and whenever it is made again.
  void SetToastLook(const ToastOverlay::Look& look);
  ToastQueue& toasts() { return toasts_; }
  const ToastQueue& toasts() const { return toasts_; }

 private:
  void EnsureOverlay();

  bool headless_;
  std::vector<Request> requests_;
  ToastQueue toasts_;
  ToastOverlay::Look look_;
  Ref<ToastOverlay> overlay_;
};

// The installed device when it is the desktop's (for the state dump's records), else null.
DesktopDevice* CurrentDesktopDevice();

}  // namespace engine
