/*
 * Keeps the store settings as changeable strings and passes rating, toast and share requests to
 * the current device.
 */
#include "services/common_utils.h"

#include "platform/device/device.h"
#include "services/store_settings.h"

// Returns a reference to a static made on first use: assigning through it changes what later
// callers read, as with the two below.
std::string& StoreSettings::StoreListingBase() {
  static std::string value = DEFAULT_STORE_LISTING_BASE;
  return value;
}

std::string& StoreSettings::PackageName() {
  static std::string value = DEFAULT_PACKAGE_NAME;
  return value;
}

std::string& StoreSettings::PrivacyPolicy() {
  static std::string value = DEFAULT_PRIVACY_POLICY;
  return value;
}

void CommonUtils::RateApp() { engine::Device::Current().OpenUrl(StoreSettings::StorePage()); }

void CommonUtils::_ShowToast(const std::string& msg, int type) {
  engine::Device::Current().ShowToast(msg, type > 0);
}

void CommonUtils::ShareApp() {
  engine::Device::Current().ShareText(StoreSettings::StorePage(), SHARE_SUBJECT,
                                      SHARE_CHOOSER_TITLE);
}
