#pragma once

#include <string>

// Where the app is found and what it promises: its store listing (the base address ends with
// "id=", the package name completes it) and its privacy-policy page.
struct StoreSettings {
  static constexpr const char* DEFAULT_STORE_LISTING_BASE =
      "https://play.google.com/store/apps/details?id=";
  static constexpr const char* DEFAULT_PACKAGE_NAME = "com.Vondrel.Kestrune";
  static constexpr const char* DEFAULT_PRIVACY_POLICY =
      "https://kestrune.vondrel.example/privacy-policy";

  // The values in use; the defaults until someone sets them.
  static std::string& StoreListingBase();
  static std::string& PackageName();
  static std::string& PrivacyPolicy();
  // The app's page in the store.
  static std::string StorePage() { return StoreListingBase() + PackageName(); }
};
