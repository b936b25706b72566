// The call-centre action against our phone library behind "\Windows\phone.dll" and the probe
// program behind "\windows\cprog.exe", which records its starts in the device root.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "devices/dialer/CallCenterButton.h"
#include "devices/dialer/phonedll/PhoneDll.h"
#include "platform/Device.h"
#include "platform/TestDeviceRoot.h"

namespace {

// Presses the call-centre button with different numbers and device configurations and checks the
// outcome from outside: the phone library's log, the count of loaded libraries and the lines the
// probe program leaves in the device root. The button asks CallCenterTexts for the number, and
// that function has no object behind it, so the number is kept in globals that the tests change
// between actions. SetUp puts the library, the program link and a valid number in place before a
// button acts.
std::string g_callCenterNumber;
bool g_callCenterHasNumber = false;

// Separates a missing number from an empty one: without the flag the answer is null, with a
// cleared string it is "". The pointer refers to the global and holds only until that string
// changes.
const char* CallCenterTexts(int number) {
  if (number != CallCenterButton::kNumberText || !g_callCenterHasNumber) return nullptr;
  return g_callCenterNumber.c_str();
}

class CallCenterButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPhoneDll();
    // Empties the log so that the exact comparisons see only this test's calls.
    ClearPhoneDllLog();
    CarryPhoneLibrary(true);
    // The folder has to exist before the link can be made in it.
    std::filesystem::create_directories(root_.HostFolder() + "/Windows");
    std::filesystem::create_symlink(DEVICES_LAUNCH_PROBE, root_.HostFolder() + "/Windows/cprog.exe");
    g_callCenterNumber = "+49 395 5550100";
    g_callCenterHasNumber = true;
  }
  void TearDown() override { ce::ResetDeviceConfig(); }
  static void CarryPhoneLibrary(bool carried, std::vector<std::u16string> hidden = {}) {
    // Starts from a new configuration, so a call replaces whatever an earlier call had set, hidden
    // exports included.
    ce::DeviceConfig config;
    if (carried) config.libraries = {u"phone.dll"};
    config.hiddenExports = std::move(hidden);
    ce::SetDeviceConfig(config);
  }
  // The probe's start lines, once as many as expected were written (it runs as its own process).
  std::string Launches(std::size_t expected) {
    std::string text;
    // At most 500 tries 10 ms apart, about five seconds. After that the text is returned as it is
    // and the caller's comparison fails. A file that does not exist yet reads as empty text.
    for (int i = 0; i < 500; ++i) {
      std::ifstream file(root_.HostFolder() + "/launched.txt");
      std::stringstream content;
      content << file.rdbuf();
      text = content.str();
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  }

  ce::TestDeviceRoot root_;
};

TEST_F(CallCenterButtonTest, AMissingOrEmptyNumberCallsNothing) {
  CallCenterButton button(&CallCenterTexts);
  g_callCenterHasNumber = false;
  EXPECT_FALSE(button.OnAction("call", nullptr));
  g_callCenterHasNumber = true;
  g_callCenterNumber.clear();
  EXPECT_FALSE(button.OnAction(nullptr, nullptr));
  EXPECT_TRUE(GetPhoneDllLog().empty());
  EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 0);
}

TEST_F(CallCenterButtonTest, WithoutThePhoneLibraryTheNextActionTriesAgain) {
  CallCenterButton button(&CallCenterTexts);
  CarryPhoneLibrary(false);
  EXPECT_FALSE(button.OnAction(nullptr, nullptr));
  CarryPhoneLibrary(true);
  // The same button is used again, so a failed load must not be remembered as final.
  EXPECT_TRUE(button.OnAction(nullptr, nullptr));
  EXPECT_EQ(GetPhoneDllLog(), std::vector<std::string>{"call 24 1 +49 395 5550100"});
  EXPECT_EQ(Launches(1), "\n");
}

TEST_F(CallCenterButtonTest, TheCallRecordIsLoggedAndTheCallProgramStarted) {
  {
    CallCenterButton button(&CallCenterTexts);
    EXPECT_TRUE(button.OnAction("any text", nullptr));
    // 300 digits exceed the limit, so the log below shows 255 of them.
    g_callCenterNumber = std::string(300, '7');
    EXPECT_TRUE(button.OnAction(nullptr, nullptr));
    // Still 1 after two actions: the second one uses the library already loaded.
    EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 1);
  }
  // The library is freed with the button; a number is cut to 255 characters.
  EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 0);
  EXPECT_EQ(GetPhoneDllLog(),
            (std::vector<std::string>{"call 24 1 +49 395 5550100", "call 24 1 " + std::string(255, '7')}));
  EXPECT_EQ(Launches(2), "\n\n");
}

TEST_F(CallCenterButtonTest, WithoutPhoneMakeCallNothingIsCalledOrStarted) {
  // The library can be loaded, but looking up this function in it fails.
  CarryPhoneLibrary(true, {u"PhoneMakeCall"});
  CallCenterButton button(&CallCenterTexts);
  EXPECT_FALSE(button.OnAction(nullptr, nullptr));
  EXPECT_FALSE(button.OnAction(nullptr, nullptr));
  // A program started by mistake would run as its own process and needs a moment to write its
  // file.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(root_.HostFolder() + "/launched.txt"));
  EXPECT_TRUE(GetPhoneDllLog().empty());
}

}  // namespace
