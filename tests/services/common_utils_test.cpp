/*
 * Checks what the app asks of the system through CommonUtils: toasts, the store page and sharing.
 * Every test gets its own recording device, so the calls leave entries in its toast history and
 * request list, and the assertions read those back. Toasts and requests are kept apart, and
 * sharing leaves one of each.
 */
#include "services/common_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/device/desktop_device.h"
#include "services/store_settings.h"

namespace {

using engine::DesktopDevice;

// A headless desktop device of its own for each test: it records what would go to the system.
class CommonUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Device::Install(new DesktopDevice(true)); }
  void TearDown() override { engine::Device::Install(nullptr); }
  // The reference is good only until TearDown replaces the device.
  DesktopDevice& device() { return *engine::CurrentDesktopDevice(); }
  // The toast asked for last, as it comes on screen once those before it have gone.
  engine::ToastQueue::Shown LastToast() {
    auto& q = device().toasts();
    // Steps a clock from zero until no toast is showing or waiting, which puts the newest one at
    // the back of the history. Stopping sooner could return an older toast.
    for (double t = 0; q.current() || q.waiting() > 0; t += 1) q.Update(t, 0);
    // With no toast ever asked for, a default one is returned, since back() on an empty history is
    // undefined.
    return q.history().empty() ? engine::ToastQueue::Shown{} : q.history().back();
  }
};

TEST_F(CommonUtilsTest, ToastsAreShortUpToTypeZeroAndLongAbove) {
  struct Case {
    std::function<void()> show;
    bool isLong;
  };
  const Case cases[] = {
      {[] { CommonUtils::ShowShortToast("Ad is not ready!"); }, false},
      {[] { CommonUtils::ShowLongToast("Ad is not ready!"); }, true},
      {[] { CommonUtils::_ShowToast("Ad is not ready!", -3); }, false},
      {[] { CommonUtils::_ShowToast("Ad is not ready!", 0); }, false},
      {[] { CommonUtils::_ShowToast("Ad is not ready!", 1); }, true},
      {[] { CommonUtils::_ShowToast("Ad is not ready!", 7); }, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    cases[i].show();
    const auto shown = LastToast();
    // The device is shared by all the cases, so the history must grow by exactly one each time; a
    // lost or doubled toast shows up here.
    EXPECT_EQ(device().toasts().history().size(), i + 1);
    EXPECT_EQ(shown.text, "Ad is not ready!");
    EXPECT_EQ(shown.isLong, cases[i].isLong) << "case " << i;
  }
  EXPECT_TRUE(device().requests().empty());
}

TEST_F(CommonUtilsTest, TheStorePageAndTheShareCarryTheAppsAddress) {
  const std::string page = "https://play.google.com/store/apps/details?id=com.Vondrel.Kestrune";
  CommonUtils::RateApp();
  CommonUtils::ShareApp();
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(device().requests().size(), 2u);
  const auto& open = device().requests()[0];
  EXPECT_EQ(open.kind, DesktopDevice::Request::Kind::OpenUrl);
  EXPECT_EQ(open.text, page);
  const auto& share = device().requests()[1];
  EXPECT_EQ(share.kind, DesktopDevice::Request::Kind::Clipboard);
  EXPECT_EQ(share.text, page);
  EXPECT_EQ(share.subject, "Brannock");
  EXPECT_EQ(share.chooserTitle, "Share your high score");
  EXPECT_EQ(LastToast().text, "Copied to the clipboard");

  // Another listing: both follow the settings.
  StoreSettings::PackageName() = "org.example.puzzle";
  CommonUtils::RateApp();
  CommonUtils::ShareApp();
  // The package name is shared by the whole process, so the default goes back before the ASSERT
  // below, which could leave the test early and pass the changed name on to later tests.
  StoreSettings::PackageName() = StoreSettings::DEFAULT_PACKAGE_NAME;
  ASSERT_EQ(device().requests().size(), 4u);
  EXPECT_EQ(device().requests()[2].text,
            "https://play.google.com/store/apps/details?id=org.example.puzzle");
  // The requests add up over the test: 0 and 1 belong to the default listing, 2 and 3 to this one.
  EXPECT_EQ(device().requests()[3].text, device().requests()[2].text);
}

}  // namespace
