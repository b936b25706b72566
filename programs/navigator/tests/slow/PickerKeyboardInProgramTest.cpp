// The character-picker keyboard in the whole program, in this process, on the default skin and the
// compiled Neubrandenburg map, at every screen size, with the standard address input and the
// picker chosen as keyboard in the settings: the free input's city field is opened with the
// picker keyboard by the "OpenKeyboard" action a skin element sends, and NEUBRANDENBURG is typed by
// real taps alone. A tap steps the picker on and takes the character it then shows; to pass over
// characters the test taps the picker and then the backspace key, as often as needed. The
// picture of the typed city is compared with the reviewed one in programs/navigator/tests/data; the
// pictures are kept in the build folder (picker-keyboard/). OK hands the text to the city field.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "app/screen/IScreenManager.h"
#include "destination/controller/DestinationSC.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "platform/Input.h"
#include "platform/Png.h"
#include "platform/TestDeviceRoot.h"
#include "skin/NStateButton.h"
#include "skin/SkinElement.h"
#include "support/InProcessDestination.h"
#include "support/InProcessProgram.h"
#include "support/ProgramRun.h"
#include "support/SteppingProgram.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPickerCity[] = "NEUBRANDENBURG";
constexpr int kPickerTicks = 400;

bool PickerTap(const char* name) {
  SkinElement* element = SkinManager::Instance()->FindElement(name);
  if (element == nullptr || !element->IsVisible()) return false;
  const int x = element->GetScreenX() + element->GetWidth() / 2;
  const int y = element->GetScreenY() + element->GetHeight() / 2;
  ce::input::PointerDown(x, y);
  ce::input::PointerUp(x, y);
  return true;
}

std::string PickerElementText(const char* name) {
  SkinElement* element = SkinManager::Instance()->FindElement(name);
  return element != nullptr && element->GetText() != nullptr ? element->GetText() : "";
}

class PickerSteps : public ProgramSteps {
 public:
  PickerSteps(DestinationRunFactory& factory, fs::path folder, std::string size)
      : factory_(factory), folder_(std::move(folder)), size_(std::move(size)) {}

  void Next() override {
    if (done) return;
    DestinationSC* controller = factory_.Controller();
    if (controller == nullptr) return;
    if (++ticks_ > kPickerTicks) return Finish("stuck in phase " + std::to_string(phase_) + " at \"" + typed + "\"");
    switch (phase_) {
      case 0:
        factory_.hmi.load()->GetSkinHost().GetScreenManager()->Activate(controller, false, true);
        controller->GotoState(3, true, false);
        SkinManager::Instance()->InvokeAction("OpenKeyboard", "1,AlphaBig,City,900.ddpkeyboard,DdpInputKeyboard",
                                              nullptr);
        phase_ = 1;
        return;
      case 1: {
        SkinElement* picker = SkinManager::Instance()->FindElement("DdpPicker");
        if (picker == nullptr || !picker->IsVisible()) return;
        opened = Shot("picker-open-");
        phase_ = 2;
        return;
      }
      case 2: {
        typed = PickerElementText("DdpDisplay");
        if (!typed.empty() && typed.back() == '|') typed.pop_back();
        if (typed.size() == sizeof(kPickerCity) - 1) {
          typedShot = Shot("picker-typed-");
          if (!PickerTap("DdpOk")) return Finish("no OK key");
          phase_ = 3;
          return;
        }
        if (typed != std::string(kPickerCity, typed.size())) return Finish("typed \"" + typed + "\"");
        if (typed.size() != asked_) return;  // the taps of the last letter are still on their way
        auto* picker = static_cast<NStateButton*>(SkinManager::Instance()->FindElement("DdpPicker"));
        const int count = picker->GetStateCount();
        // The state before the wanted character: the last tap steps onto it.
        const int before = kPickerCity[typed.size()] - 'A' - 1;
        for (int step = 0; step < ((before - picker->GetState()) % count + count) % count; ++step) {
          PickerTap("DdpPicker");
          PickerTap("DdpBack");
        }
        PickerTap("DdpPicker");
        ++asked_;
        return;
      }
      case 3:
        if (SkinManager::Instance()->FindElement("DdpPicker") != nullptr) return;
        city = PickerElementText("FreeCity");
        closedShot = Shot("picker-accepted-");
        return Finish("");
      default:
        return;
    }
  }

  std::atomic<bool> done{false};
  std::string failure, typed, city;
  bool opened = false, typedShot = false, closedShot = false;

 private:
  bool Shot(const std::string& prefix) {
    return ce::WriteScreenPng((folder_ / (prefix + size_ + ".png")).string());
  }
  void Finish(const std::string& why) {
    failure = why;
    done = true;
    SkinManager::Instance()->InvokeAction("MainMenu", "1", nullptr);
  }

  DestinationRunFactory& factory_;
  fs::path folder_;
  std::string size_;
  int phase_ = 0;
  int ticks_ = 0;
  std::size_t asked_ = 0;
};

class PickerKeyboardInProgramTest : public DestinationSizesTest {};

TEST_P(PickerKeyboardInProgramTest, TheCityIsTypedWithThePickerByTaps) {
  ASSERT_TRUE(map_->error.empty()) << map_->error;
  const DestinationScreenSize& size = GetParam();
  ce::TestDeviceRoot root;
  PrepareDestinationDevice(size.width, size.height, map_->bytes);
  ASSERT_FALSE(HasFatalFailure());
  {
    SettingsStore store(String(u"Velomar"), String(u"\\Storage\\Settings\\Navigation\\"), nullptr);
    ASSERT_TRUE(store.WriteString(String(u"CommonSettings"), String(u"InputMethod"), String(u"standardInput")));
    ASSERT_TRUE(store.WriteString(String(u"CommonSettings"), String(u"Keyboard"), String(u"ddpkeyboard")));
    store.Flush();
  }
  const fs::path kept = BesideTestProgram("picker-keyboard");
  fs::create_directories(kept);

  DestinationRunFactory factory;
  PickerSteps steps(factory, kept, size.name);
  g_steps = &steps;
  EXPECT_EQ(RunProgramInProcess(factory), 0);
  g_steps = nullptr;
  ResetDestinationDevice();

  ASSERT_TRUE(steps.done) << "the program's screens never came up";
  EXPECT_EQ(steps.failure, "");
  EXPECT_TRUE(steps.opened);
  EXPECT_EQ(steps.typed, kPickerCity);
  EXPECT_EQ(steps.city, kPickerCity) << "OK hands the text to the city field";
  ASSERT_TRUE(steps.typedShot);
  const std::string picture = std::string("picker-typed-") + size.name + ".png";
  EXPECT_EQ(CheckShotAgainstGolden(kept / picture, picture, {}), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PickerKeyboardInProgramTest,
                         ::testing::Values(DestinationScreenSize{"480x272", 480, 272},
                                           DestinationScreenSize{"320x240", 320, 240},
                                           DestinationScreenSize{"240x320", 240, 320}),
                         DestinationSizeName);

}  // namespace
