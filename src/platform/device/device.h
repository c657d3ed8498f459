#pragma once

#include <string>

namespace engine {

// What the game asks of the phone it runs on. Narrow on purpose: an Android host implements the
// same calls over JNI (a system toast, a view intent, the share sheet).
class Device {
 public:
  virtual ~Device() = default;

  // Short toasts stay 2 s, long ones 3.5 s; they queue and never overlap.
  virtual void ShowToast(const std::string& text, bool isLong) = 0;
  // Only http and https addresses are opened; false when refused or when the system failed.
  virtual bool OpenUrl(const std::string& url) = 0;
  // Hands the text to the system's share sheet under `chooserTitle`; `subject` is the subject
  // line for the apps that have one (mail).
  virtual void ShareText(const std::string& text, const std::string& subject,
                         const std::string& chooserTitle) = 0;

  // The device the game talks to: the desktop one unless a host installed another.
  static Device& Current();
  // Takes ownership; null restores the desktop device.
  static void Install(Device* device);
};

// Whether `url` is one the game may hand to the system: http or https, case-insensitively.
bool IsOpenableUrl(const std::string& url);

}  // namespace engine
