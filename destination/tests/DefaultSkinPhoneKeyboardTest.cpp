// The phone keyboard on the default skin at 320 x 240: the "OpenKeyboard" action opens the assisted
// country form on the letter block; taps through the window stand-in type by multi-tap, waiting
// out the key time between two letters of one key (pictures kept beside the test program,
// keyboard-screens/).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "destination/keyboard/KeyboardElementMakers.h"
#include "destination/keyboard/OpenKeyboardAction.h"
#include "destination/keyboard/PhoneKeybdDisplay.h"
#include "destination/keyboard/PhoneKeyboard.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "support/DefaultSkinExtras.h"
#include "support/KeyboardFixture.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

class DefaultSkinPhoneKeyboardTest : public KeyboardFixture {
 protected:
  void SetUp() override {
    TimerManager::DestroyInstance();  // its tick starts on the clock it was made under
    KeyboardFixture::SetUp();
    UseDefaultSkin();
    ASSERT_FALSE(HasFatalFailure());
    StartHost();
    AddKeyboardElementMakers(host_->GetAppElementFactory());
    manager_->RegisterObject(1, unit_.get());
    action_ = std::make_unique<OpenKeyboardAction>(manager_.get(), &settings_);
    skin_->RegisterActionTarget("OpenKeyboard", action_.get());
  }
  void TearDown() override {
    skin_->UnregisterActionTarget("OpenKeyboard");
    KeyboardFixture::TearDown();
    ce::SetModulePath(u"");
    TimerManager::DestroyInstance();
  }
  void PressTimes(const char* name, int times) {
    for (int i = 0; i < times; ++i) {
      SkinElement* element = Find(name);
      ASSERT_NE(element, nullptr) << name;
      ASSERT_TRUE(element->IsVisible()) << name;
      const int x = element->GetScreenX() + element->GetWidth() / 2;
      const int y = element->GetScreenY() + element->GetHeight() / 2;
      ce::input::PointerDown(x, y);
      RunQueued();
      ce::input::PointerUp(x, y);
      RunQueued();
    }
  }
  PhoneKeyboard* Phone() {
    bool found = false;
    return static_cast<PhoneKeyboard*>(input().GetKeyboardPool().GetKeyboard("phonekeyboard", found));
  }

  ce::TestClock clock_;
  std::unique_ptr<OpenKeyboardAction> action_;
};

TEST_F(DefaultSkinPhoneKeyboardTest, MultiTapTypesOnTheAssistedCountryForm) {
  ASSERT_TRUE(skin_->InvokeAction("OpenKeyboard",
                                  "1,PhoneAlphaBig,City,900.phonekeyboard,AssistedCountryPhoneInputKeyboard", nullptr));
  RunQueued();
  ASSERT_NE(Find("AssistedCountryPhoneInputKeyboard"), nullptr);
  EXPECT_STREQ(Phone()->GetCurrentBlock(), "PhoneKeyboardBlockAlpha");
  EXPECT_EQ(Phone()->GetMaxLength(), 50);
  PressTimes("Pa6", 2);  // M, N
  PressTimes("Pa3", 2);  // another key commits N; D, E
  PressTimes("Pa8", 2);  // T, U
  EXPECT_STREQ(Phone()->GetText(), "NE");
  EXPECT_STREQ(Phone()->GetDisplay()->GetPendingText(), "U");
  EXPECT_STREQ(Find("LettersLabel")->GetText(), "T[U]V");
  CheckDestinationScreen("keyboard-screens", "phone-pending-U-320x240.png");
  ASSERT_TRUE(ce::RunFor(1100));
  PressTimes("Pa8", 2);  // the same key again after the time: a new letter, T, U
  ASSERT_TRUE(ce::RunFor(1100));
  EXPECT_STREQ(Phone()->GetText(), "NEUU");
  EXPECT_FALSE(Find("LettersLabel")->IsVisible());
  CheckDestinationScreen("keyboard-screens", "phone-committed-320x240.png");
}

}  // namespace
