// The assisted address input in the whole program, in this process, on the default skin (whose
// factory settings choose the assisted input) and the compiled Neubrandenburg map: the city field
// goes to the engine's address input letter by letter; after each letter of NEUBRANDENBURG the
// keyboard enables exactly the characters the engine lists to follow, and the next letter is among
// them; the city matches then name Neubrandenburg. The first match leads to the street field,
// where GREIF lists the Greifstrasse; its match leads to the house number, and 12 names one house
// near the address of the map's data, after which the destination's information state follows;
// the next step calculates the route from the drive's first fix (standing, handed to the position
// manager every second), the map is asked for, and the tour plan file, the recent destinations and
// the stored input hold the address.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/frame/HmiComponentImpl.h"
#include "app/frame/PositionManager.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "foundation/SettingsStore.h"
#include "guidanceui/GuidanceViewSwitchHandler.h"
#include "app/screen/IScreenManager.h"
#include "destination/assisted/AssistedAddressRelay.h"
#include "destination/controller/DestinationSC.h"
#include "destination/keyboard/KeyboardBase.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/SkinManager.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "skin/SkinElement.h"
#include "skin/SkinResourcePath.h"
#include "support/CompiledExtract.h"
#include "support/InProcessDestination.h"
#include "support/InProcessProgram.h"
#include "support/SettingsFolderVolume.h"
#include "support/SteppingProgram.h"

namespace {

// Ticks of 100 ms one engine answer may take before the test gives up.
constexpr int kAssistedTicks = 300;
// Greifstrasse 12 in the map's OpenStreetMap data.
constexpr double kAssistedLatitude = 53.5638002, kAssistedLongitude = 13.2626097;

// The first fix of neubrandenburg-sim-car38.nmea: 5336.7709 N, 01321.0478 E, 0.00 kn.
PositionRecord AssistedFix() {
  PositionRecord record;
  record.fixStatus = PositionRecord::kValidFix;
  record.latitude = 53.0 + 36.7709 / 60.0;
  record.latitudeValid = 1;
  record.longitude = 13.0 + 21.0478 / 60.0;
  record.longitudeValid = 1;
  record.SetSpeed(0);
  record.tick = ce::GetTickCount();
  return record;
}

using AssistedFactory = DestinationRunFactory;

// What the keyboard was handed, each time.
class AssistedNotices : public NotifierListener {
 public:
  void Notify(std::uintptr_t, std::uintptr_t, std::uintptr_t, int, int) override { ++count; }
  int count = 0;
};

// One field typed letter by letter: each letter waits for the engine's answer to the one before.
class AssistedSteps : public ProgramSteps {
 public:
  explicit AssistedSteps(AssistedFactory& factory) : factory_(factory) {}

  void Next() override {
    if (done) return;
    DestinationSC* controller = factory_.Controller();
    if (controller == nullptr) return;
    if (++ticks_ > kAssistedTicks) return Finish("no answer in phase " + std::to_string(phase_));
    if (++fixTicks_ % 10 == 1) factory_.position.load()->GetPositionManager()->OnPosition(AssistedFix());
    switch (phase_) {
      case 0: {
        factory_.hmi.load()->GetSkinHost().GetScreenManager()->Activate(controller, false, true);
        controller->GetNotifier()->AddListener(&notices_);
        const int before = notices_.count;
        controller->GotoState(3, true, false);
        controller->OnAction("401", nullptr);
        cityState = controller->GetState();
        assisted = controller->HasAddressInput();
        StartField("NEUBRANDENBURG", before);
        return;
      }
      case 1:
      case 2: {
        if (!Answered(*controller)) return;
        if (typed_ < text_.size()) {
          CheckLetters(*controller, text_[typed_]);
          TypeNext(*controller);
          return;
        }
        if (!MatchShown(phase_ == 1 ? "Neubrandenburg" : "Greifstra")) return;
        const int before = notices_.count;
        controller->OnAction(std::to_string(10277 + matchIndex_).c_str(), nullptr);
        if (phase_ == 1) {
          streetState = controller->GetState();
          StartField("GREIF", before);
          phase_ = 2;
        } else {
          numberState = controller->GetState();
          if (KeyboardBase* keyboard = controller->GetAddressKeyboard().GetKeyboard()) keyboard->Refresh("12");
          controller->OnAction("10727", nullptr);
          phase_ = 3;
        }
        return;
      }
      case 3:
        if (controller->GetState() != 11) return;
        if (const DestinationRecord* current = controller->GetCurrentRecord()) {
          street = current->GetStreet();
          number = current->GetHouseNumber();
          const double dy = (current->latitude - kAssistedLatitude) * 111320.0;
          const double dx = (current->longitude - kAssistedLongitude) * 111320.0 * std::cos(kAssistedLatitude * M_PI / 180);
          metres = std::sqrt(dx * dx + dy * dy);
        }
        controller->OnAction("58", nullptr);
        ticks_ = 0;
        phase_ = 4;
        return;
      case 4: {
        if (controller->GetState() != 19) return;
        // The accepted route shows the map once the view switch has run.
        auto* toggle = dynamic_cast<GuidanceViewSwitchHandler*>(SkinManager::Instance()->FindActionTarget("MapTurnToggle"));
        mapView = toggle != nullptr ? toggle->GetLastView() : "";
        if (mapView != "map") return;
        return Finish("");
      }
      default:
        return;
    }
  }

  std::atomic<bool> done{false};
  std::string failure;
  int cityState = -1, streetState = -1, numberState = -1;
  bool assisted = false;
  std::vector<std::string> letterFaults;
  std::string street, number, mapView;
  double metres = -1;

 private:
  // noticesBefore: the notices counted before the action that opened the field, whose start the
  // engine answers with the field's first letters as it answers every letter typed.
  void StartField(const char* text, int noticesBefore) {
    text_ = text;
    typed_ = 0;
    seen_ = noticesBefore;
    ++phase_;
  }
  // The engine answered the last step: a notice came since, nothing waits to be relayed, and the
  // letters of the text the field shows are no longer being searched. On a loaded machine the
  // engine answers the field's start long after the field opened, and the keyboard meanwhile shows
  // the keys of the field before.
  bool Answered(DestinationSC& controller) {
    return notices_.count != seen_ && !controller.GetAddressRelay().HasPending() && !controller.SearchesNextLetters();
  }
  void CheckLetters(DestinationSC& controller, char next) {
    const std::string engine(controller.GetNextChars().begin(), controller.GetNextChars().end());
    // The keyboard offers what the engine offers, plus the sharp s and separators it types as
    // "ss" and as a blank (the postcode's level, state 100, keeps separators as typed).
    const std::string typable = TypableLetters(engine, controller.GetState() != 100);
    KeyboardBase* keyboard = controller.GetAddressKeyboard().GetKeyboard();
    const char* allowed = keyboard != nullptr ? keyboard->GetAllowedLetters() : nullptr;
    const std::string prefix = text_.substr(0, typed_);
    if (allowed == nullptr || !SameLetters(typable, allowed)) {
      letterFaults.push_back(prefix + ": keyboard " + (allowed ? allowed : "(all)") + " engine " + engine);
    }
    if (keyboard != nullptr && !keyboard->IsAnyLetterAllowed(std::string(1, next).c_str(), 0)) {
      letterFaults.push_back(prefix + ": the next letter " + next + " is not enabled (" + engine + ")");
    }
  }
  // A tap on the letter's key of the shown block (capital or small letters).
  static bool TapKey(char letter) {
    static const char* const kRows[] = {"QWERTZUIOP", "ASDFGHJKL", "YXCVBNM"};
    for (int row = 0; row < 3; ++row) {
      const char* at = std::strchr(kRows[row], std::toupper(static_cast<unsigned char>(letter)));
      if (at == nullptr) continue;
      const std::string key = std::to_string(row + 1) + std::to_string(at - kRows[row] + 1);
      for (const char* block : {"BigKey", "SmallKey"}) {
        SkinElement* element = SkinManager::Instance()->FindElement((block + key).c_str());
        if (element == nullptr || !element->IsVisible()) continue;
        const int x = element->GetScreenX() + element->GetWidth() / 2;
        const int y = element->GetScreenY() + element->GetHeight() / 2;
        ce::input::PointerDown(x, y);
        ce::input::PointerUp(x, y);
        return true;
      }
    }
    return false;
  }
  static std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }
  static bool SameLetters(const std::string& engine, const char* keyboard) {
    std::string a, b(keyboard);
    for (char c : engine) a += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return a == b;
  }
  void TypeNext(DestinationSC& controller) {
    seen_ = notices_.count;
    ++typed_;
    (void)controller;
    if (!TapKey(text_[typed_ - 1])) Finish(std::string("no key for ") + text_[typed_ - 1]);
    waited_ = 0;
  }
  // The match buttons once the matches arrived; the index of the one naming the text.
  bool MatchShown(const char* text) {
    static const char* const kNames[] = {"CityMatchesOneButton", "CityMatchesTwoButton", "CityMatchesThreeButton",
                                         "StreetMatchesOneButton", "StreetMatchesTwoButton", "StreetMatchesThreeButton"};
    const int first = phase_ == 1 ? 0 : 3;
    for (int i = 0; i < 3; ++i) {
      SkinElement* button = SkinManager::Instance()->FindElement(kNames[first + i]);
      const char* shown = button != nullptr && button->IsVisible() ? button->GetText() : nullptr;
      if (shown != nullptr) lastShown_ += std::string(shown) + "; ";
      if (shown != nullptr && Upper(shown).find(Upper(text)) != std::string::npos) {
        matchIndex_ = i;
        return true;
      }
    }
    if (++waited_ > 50) Finish(std::string("no match button names ") + text + ": " + lastShown_);
    lastShown_.clear();
    return false;
  }
  void Finish(const std::string& why) {
    failure = why;
    done = true;
    SkinManager::Instance()->InvokeAction("MainMenu", "1", nullptr);
  }

  AssistedFactory& factory_;
  AssistedNotices notices_;
  int phase_ = 0;
  int ticks_ = 0;
  int fixTicks_ = 0;
  int seen_ = -1;
  int waited_ = 0;
  int matchIndex_ = 0;
  std::string text_;
  std::string lastShown_;
  std::size_t typed_ = 0;
};

TEST(AssistedInputInProgramTest, CityStreetAndHouseNumberAreTypedWithTheEnginesNextLetters) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  ce::TestDeviceRoot root;
  PrepareDestinationDevice(480, 272, map.bytes);
  ASSERT_FALSE(HasFatalFailure());

  AssistedFactory factory;
  AssistedSteps steps(factory);
  g_steps = &steps;
  EXPECT_EQ(RunProgramInProcess(factory), 0);
  g_steps = nullptr;

  ASSERT_TRUE(steps.done) << "the program's screens never came up";
  EXPECT_EQ(steps.failure, "");
  EXPECT_TRUE(steps.assisted) << "the factory settings choose the assisted input";
  EXPECT_EQ(steps.cityState, 101);
  EXPECT_TRUE(steps.letterFaults.empty()) << ::testing::PrintToString(steps.letterFaults);
  EXPECT_EQ(steps.streetState, 102);
  EXPECT_EQ(steps.numberState, 103);
  EXPECT_EQ(steps.street, "Greifstra\xdf" "e");
  EXPECT_EQ(steps.number, "12");
  EXPECT_LT(steps.metres, 100.0) << "the house found lies near the map data's address";
  EXPECT_EQ(steps.mapView, "map") << "the route was calculated and the map asked for";
  std::ifstream planFile(ce::MapDevicePath(u"\\Storage\\Settings\\Navigation\\tourplan.xml"));
  const std::string plan((std::istreambuf_iterator<char>(planFile)), {});
  EXPECT_NE(plan.find("Greifstra"), std::string::npos) << plan;
  {
    // The program's volume went with its run: the test mounts the file of the settings folder.
    SettingsFolderVolume volume;
    RecentDestinationsDatabase recent(nullptr);
    EXPECT_TRUE(recent.Open());
    DestinationRecord newest;
    EXPECT_TRUE(recent.ReadNext(newest));
    EXPECT_STREQ(newest.GetStreet(), "Greifstra\xdf" "e");
    EXPECT_STREQ(newest.GetHouseNumber(), "12");
    recent.Close();
  }
  {
    SettingsStore store(String(u"Velomar"), String(u"\\Storage\\Settings\\Navigation\\"), nullptr);
    String city, street;
    store.ReadString(String(u"DestinationSubsystem"), String(u"FreeCity"), city, String());
    store.ReadString(String(u"DestinationSubsystem"), String(u"FreeStreet"), street, String());
    EXPECT_EQ(city.Compare(String(u"Neubrandenburg")), 0) << city;
    EXPECT_EQ(street.Compare(String(u"Greifstra\u00dfe")), 0) << street;
  }
  ResetDestinationDevice();
}

}  // namespace
