#pragma once

#include <string>

// What the game asks of the phone about the app itself: its store page, toasts, the share sheet.
// Everything goes through engine::Device, which an Android host implements over JNI (the app's
// own utility class for the store page and the toasts, the send intent for sharing).
class CommonUtils {
 public:
  static constexpr const char* SHARE_SUBJECT = "Brannock";
  static constexpr const char* SHARE_CHOOSER_TITLE = "Share your high score";

  // Opens StoreSettings::StorePage().
  static void RateApp();
  static void ShowShortToast(const std::string& msg) { _ShowToast(msg, 0); }
  static void ShowLongToast(const std::string& msg) { _ShowToast(msg, 1); }
  // A short toast for `type` 0 or below, a long one otherwise.
  static void _ShowToast(const std::string& msg, int type);
  // Shares the store page's address under SHARE_SUBJECT and SHARE_CHOOSER_TITLE.
  static void ShareApp();
};
