/*
 * Carries out toasts, opened addresses and shared text on the desktop. Toasts go into a queue that
 * an overlay, created on demand, reads; addresses and clipboard text go to SDL when
 * reachesSystem() allows it and are otherwise recorded in requests_. Device::Current() hands out
 * the one installed device and creates a DesktopDevice if there is none.
 */
#include "platform/device/desktop_device.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/core/application.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/device/toast_overlay.h"

namespace engine {

bool IsOpenableUrl(const std::string& url) {
  auto starts = [&url](const std::string& scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

bool DesktopDevice::reachesSystem() const {
  // Asked anew on each call, since SDL's video system can start or stop during the device's life.
  if (headless_ || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::string(driver) != "offscreen" && std::string(driver) != "dummy";
}

DesktopDevice::~DesktopDevice() {
  // The overlay reads our queue; it must not outlive it.
  if (overlay_.get()) overlay_->Detach();
}

void DesktopDevice::EnsureOverlay() {
  // Without an engine the toast just stays queued, and a later ShowToast tries again to create the
  // overlay.
  if (overlay_ || !Engine::HasCurrent()) return;
  overlay_ = ToastOverlay::Create(toasts_, look_);
}

void DesktopDevice::SetToastLook(const ToastOverlay::Look& look) {
  // Kept here as well, for an overlay that is created later.
  look_ = look;
  if (overlay_) overlay_->SetLook(look);
}

void DesktopDevice::ShowToast(const std::string& text, bool isLong) {
  toasts_.Push(text, isLong);
  EnsureOverlay();
}

// True means handed to the system or recorded; false means refused or failed, with a warning
// logged.
bool DesktopDevice::OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Debug::LogWarning("[device.url-refused] only http and https addresses are opened: " + url);
    return false;
  }
  if (!reachesSystem()) {
    requests_.push_back({Request::Kind::OpenUrl, url, {}, {}});
    return true;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    Debug::LogWarning("[device.url-failed] " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

void DesktopDevice::ShareText(const std::string& text, const std::string& subject,
                              const std::string& chooserTitle) {
  // The desktop has no share sheet: the text goes to the clipboard for the player to paste.
  if (!reachesSystem()) {
    // Only the record keeps the subject and the chooser title; the real clipboard gets the text
    // alone.
    requests_.push_back({Request::Kind::Clipboard, text, subject, chooserTitle});
  } else if (SDL_SetClipboardText(text.c_str()) != 0) {
    Debug::LogWarning(std::string("[device.clipboard-failed] ") + SDL_GetError());
    return;
  }
  // Reached for a recorded share too, but not after a clipboard failure, so the toast never
  // reports a copy that failed.
  ShowToast(kCopiedToast, false);
}

namespace {
std::unique_ptr<Device>& Installed() {
  static std::unique_ptr<Device> device;
  return device;
}
}  // namespace

Device& Device::Current() {
  auto& device = Installed();
  // isHeadless is read only when the device is created; changing it later does not affect an
  // existing one.
  if (!device) device = std::make_unique<DesktopDevice>(Application::isHeadless);
  return *device;
}

// Takes ownership of a device made with new and deletes the previous one, so references from
// Current() become invalid. Null empties the slot, and the next Current() creates a desktop
// device.
void Device::Install(Device* device) { Installed().reset(device); }

DesktopDevice* CurrentDesktopDevice() { return dynamic_cast<DesktopDevice*>(&Device::Current()); }

}  // namespace engine
