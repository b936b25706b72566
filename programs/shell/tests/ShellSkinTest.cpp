// The shell's own skin as the skin generator writes it into the program folder: the shell starts
// on it at each screen size in each language, every screen opens with the elements and actions
// its handlers and buttons need, every text fits its element, and the shell's and the navigator's
// skins, side by side in one folder, never read each other's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/LanguageTable.h"
#include "foundation/SkinApplication.h"
#include "platform/Registry.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "programs/shell/ShellScreens.h"
#include "programs/shell/tests/support/ShellFixture.h"
#include "skin/SkinContainer.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrame.h"
#include "skin/TextLayout.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

struct ShellSkinCase {
  int width;
  int height;
  const char* language;  // the folder code
  ce::WORD deviceLanguage;
};

void PrintTo(const ShellSkinCase& c, std::ostream* out) {
  *out << c.width << "x" << c.height << " " << c.language;
}

// What each screen's handler looks up by name, and the actions its buttons must send (a target
// alone, "Target.", stands for any action text of that target).
struct ShellSkinScreen {
  int type;
  std::vector<const char*> elements;
  std::vector<const char*> actions;
};

const std::vector<ShellSkinScreen>& ShellSkinScreens() {
  static const std::vector<ShellSkinScreen> screens = {
      {1,
       {"MP3SettingsButton"},
       {"MainFU.StartNavi", "MainFU.Config", "MainFU.Brightness", "MainFU.SetupVolume", "MainFU.Powermanagement",
        "MainFU.BatteryStatus", "MainFU.DeviceInfo", "MainFU.FactoryDefaults", "MainFU.MP3PopupSettings",
        "MainFU.Exit"}},
      {2, {"LanguageDropDownBox", "TimeZoneDropDownBox"}, {"MainFU.Main"}},
      {3, {}, {"PDFU.LaunchUB", "PDFU.Reboot"}},
      {4, {}, {"MainFU.Main"}},
      {5, {"MapsTextListBox"}, {"PDFU.SaveMapAndStart"}},
      {6, {}, {"MainFU.Main"}},
      {7, {}, {}},
      {8, {"BrightnessLevel", "BrightnessMinus", "BrightnessPlus"}, {"MainFU.Main"}},
      {9, {"PowerOffDropDownBox", "ACPowerOffDropDownBox", "BatteryStatusIcon", "StatusText"}, {"MainFU.Main"}},
      {10, {"Title", "VolumeLevel", "VolumeMinus", "VolumePlus"}, {"MainFU.Main"}},
      {11, {"BatteryStatusIcon", "StatusText"}, {"MainFU.Main"}},
      {12, {"ModelID", "PresetID", "PlatformID", "UniqueID"}, {"MainFU.Main"}},
      {13, {}, {"RestoreFactoryDefaultsFU.", "MainFU.Main"}},
      {14, {"MP3PopupListBox"}, {"SaveMP3PopupSettings."}},
  };
  return screens;
}

// The popups of the drop-downs: the lists the handlers read the choices from.
const std::vector<std::pair<const char*, const char*>>& ShellSkinPopups() {
  static const std::vector<std::pair<const char*, const char*>> popups = {
      {"LanguagePopup", "LanguageTextListBox"},
      {"TimeZonePopup", "TimeZoneTextListBox"},
      {"PowerPopup", "PowerOffTextListBox"},
      {"ACPowerPopup", "ACPowerOffTextListBox"}};
  return popups;
}

void CollectShellSkinElements(SkinElement* element, std::vector<SkinElement*>& out) {
  if (!element) return;
  out.push_back(element);
  if (auto* container = dynamic_cast<SkinContainer*>(element)) {
    for (SkinElement* child : container->GetChildren()) CollectShellSkinElements(child, out);
  }
}

// The Windows language id of each language folder the image may ship.
const std::pair<const char*, ce::WORD> kShellSkinLanguages[] = {
    {"gb", 0x0809}, {"fr", 0x040C}, {"de", 0x0407}, {"es", 0x0C0A}, {"nl", 0x0413}, {"cz", 0x0405},
    {"it", 0x0410}, {"pt", 0x0816}, {"dk", 0x0406}, {"se", 0x041D}, {"no", 0x0414}, {"fi", 0x040B},
    {"pl", 0x0415}, {"tr", 0x041F}, {"ru", 0x0419}, {"gr", 0x0408}, {"us", 0x0409}};

// Every screen size with every language whose shell texts the made skin holds.
const std::vector<ShellSkinCase>& ShellSkinCases() {
  static const std::vector<ShellSkinCase> cases = [] {
    std::vector<ShellSkinCase> all;
    for (const auto& [width, height] : {std::pair{480, 272}, std::pair{320, 240}, std::pair{240, 320}}) {
      for (const auto& [code, languageId] : kShellSkinLanguages) {
        if (fs::is_regular_file(fs::path(VELOMAR_DEFAULT_SKIN) / "res" / code / "SHTexts.skn")) {
          all.push_back({width, height, code, languageId});
        }
      }
    }
    return all;
  }();
  return cases;
}

class ShellSkinTest : public ShellRunTest {
 protected:
  void SetUp() override {
    ShellRunTest::SetUp();
    Install({u"de"});
    const fs::path program = fs::path(root_.HostFolder()) / "Storage" / "Velomar";
    ASSERT_TRUE(CopyDefaultSkin(program));
  }

  // The device of the case: its screen and its language.
  static void UseShellSkinCase(const ShellSkinCase& c) {
    ce::DeviceConfig device;
    device.screenWidth = c.width;
    device.screenHeight = c.height;
    device.workArea = {0, 0, c.width, c.height};
    device.uiLanguage = c.deviceLanguage;
    ce::SetDeviceConfig(device);
    ResetSkinFileSearch();
  }

  void StartOnGeneratedSkin(const ShellSkinCase& c) {
    UseShellSkinCase(c);
    shell_ = std::make_unique<StartShell>();
    ASSERT_TRUE(shell_->Init());
    ce::RunUntilIdle();
  }
  void ExpectEveryScreen(const ShellSkinCase& c);
  void ExpectOwnFrameAndTexts();
  void StopShell() {
    EXPECT_EQ(shell_->Exit(), 0);
    shell_.reset();
    ce::RunUntilIdle();
  }

  // The elements of the active form (the screen shown last).
  static std::vector<SkinElement*> ShownElements() {
    std::vector<SkinElement*> elements;
    SkinForm* form = SkinManager::Instance()->GetActiveForm();
    if (form) CollectShellSkinElements(form->GetRootContainer(), elements);
    return elements;
  }

  // Every text of the shown elements fits the element's text box as the element lays it out.
  static void ExpectTextsFit(const std::string& where) {
    for (SkinElement* element : ShownElements()) {
      // Containers carry the frame's title as a property, not as a text they draw.
      if (dynamic_cast<SkinContainer*>(element) || !element->GetText() || !*element->GetText() ||
          !element->IsVisible()) {
        continue;
      }
      SCOPED_TRACE(where + " " + (element->GetName() ? element->GetName() : "?"));
      TextLayout* layout = element->GetTextLayout();
      ASSERT_NE(layout, nullptr);
      const SkinRect area = element->GetResolvedTextRect();
      for (const TextLayout::Line& line : layout->GetLines()) {
        EXPECT_LE(line.width, area.Width() - 2 * element->GetTextSpace()) << element->GetText();
      }
      EXPECT_LE(layout->GetTotalHeight(), area.Height()) << element->GetText();
    }
  }
};

TEST_F(ShellSkinTest, EveryScreenOpensWithWhatItsHandlerAndButtonsNeed) {
  for (const ShellSkinCase& c : ShellSkinCases()) {
    SCOPED_TRACE(::testing::PrintToString(c));
    StartOnGeneratedSkin(c);
    ExpectEveryScreen(c);
    StopShell();
  }
}

void ShellSkinTest::ExpectEveryScreen(const ShellSkinCase& c) {
  SkinManager* skin = SkinManager::Instance();
  EXPECT_EQ(Settings().GetLangId(), LanguageTable::IndexOfLanguageId(c.deviceLanguage)) << "the device's language";
  for (const ShellSkinScreen& screen : ShellSkinScreens()) {
    const char* name = App().GetScreens().ScreenName(screen.type);
    ASSERT_NE(name, nullptr) << "no form for screen " << screen.type;
    SCOPED_TRACE(name);
    // The map selection is shown only with a choice of maps; the form is built as the screen
    // builds it.
    if (screen.type == ShellScreens::kMapSelection) {
      FormBuildRequest request;
      request.name = name;
      request.repaint = true;
      skin->LoadForm(request);
    } else {
      ASSERT_TRUE(App().GetScreens().ShowScreen(screen.type));
    }
    ce::RunUntilIdle();
    for (const char* element : screen.elements) EXPECT_TRUE(Exists(element)) << element;
    std::vector<std::string> actions;
    for (SkinElement* element : ShownElements()) {
      if (const char* action = element->GetProperty("action")) actions.emplace_back(action);
    }
    for (const char* wanted : screen.actions) {
      const bool anyText = wanted[std::strlen(wanted) - 1] == '.';
      bool found = false;
      for (const std::string& action : actions) found |= anyText ? action.rfind(wanted, 0) == 0 : action == wanted;
      EXPECT_TRUE(found) << "no button sends " << wanted;
    }
    ExpectTextsFit(name);
    if (screen.type == ShellScreens::kMapSelection) skin->UnloadForm(name, 1);
  }
  for (const auto& [popup, list] : ShellSkinPopups()) {
    SCOPED_TRACE(popup);
    FormBuildRequest request;
    request.name = popup;
    request.repaint = true;
    skin->LoadForm(request);
    ce::RunUntilIdle();
    EXPECT_TRUE(Exists(list)) << list;
    skin->UnloadForm(popup, 1);
  }
}

// The shell's frame is not the navigator's: "start navigation now" finds the navigator by its
// frame's title. The shell's texts are its own: the navigator's numbers 20000 on mean other things.
TEST_F(ShellSkinTest, TheShellsFrameAndTextsAreItsOwn) {
  for (const ShellSkinCase& c : ShellSkinCases()) {
    SCOPED_TRACE(::testing::PrintToString(c));
    StartOnGeneratedSkin(c);
    ExpectOwnFrameAndTexts();
    StopShell();
  }
}

void ShellSkinTest::ExpectOwnFrameAndTexts() {
  SkinManager* skin = SkinManager::Instance();
  const char* frameName = skin->GetSkinOption("framename");
  const char* navigatorFrame = skin->GetSkinOption("UBFrameName");
  ASSERT_NE(frameName, nullptr);
  ASSERT_NE(navigatorFrame, nullptr);
  EXPECT_STRNE(frameName, navigatorFrame);
  EXPECT_STREQ(navigatorFrame, "Velomar");
  EXPECT_STREQ(skin->GetSkinOption("Urbexa"), "\\Storage\\Velomar\\VelomarApp.exe");
  EXPECT_STREQ(skin->GetSkinOption("UBRegFile"), "velomar.reg");
  EXPECT_STREQ(skin->GetSkinOption("SelectionMode"), "lastNotAvailabel");
  const char* params = skin->GetSkinOption("UrbexaParams");
  EXPECT_TRUE(params == nullptr || *params == 0) << params;

  ASSERT_NE(skin->GetText(20100), nullptr);
  EXPECT_EQ(std::string(skin->GetText(20100)).rfind("0,UTC+1 ", 0), 0u)
      << skin->GetText(20100) << ": the shell's first zone, not a navigator text";
  EXPECT_EQ(skin->GetText(2631), nullptr) << "a text of the navigator's main menu";
  EXPECT_EQ(skin->GetText(8006), nullptr) << "the image keeps its map in the program folder: no map selection";
  for (int id : {20000, 20001, 30013, 40602, 40700, 40702, 40703, 41000, 41001}) {
    EXPECT_NE(skin->GetText(id), nullptr) << id;
  }
}

// The navigator's skin in the same folder never picks up the shell's texts.
TEST_F(ShellSkinTest, TheNavigatorsSkinBesideItKeepsItsOwnTexts) {
  ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
  for (const ShellSkinCase& c : ShellSkinCases()) {
    SCOPED_TRACE(::testing::PrintToString(c));
    UseShellSkinCase(c);
    auto application = std::make_unique<SkinApplication>();
    ASSERT_TRUE(application->InitInstance());
    SkinManager* skin = application->GetSkinManager();
    skin->SetSkinTexts("\\Storage\\Velomar\\", (std::string("res\\") + c.language + "\\").c_str());
    ASSERT_EQ(skin->LoadMainFrame("VMSkin.skn", 0), SkinManager::kOk);
    EXPECT_EQ(skin->GetText(17800), nullptr) << "the shell's title";
    ASSERT_NE(skin->GetText(20100), nullptr);
    EXPECT_NE(std::string(skin->GetText(20100)).rfind("0,UTC+1 ", 0), 0u) << skin->GetText(20100);
    EXPECT_STREQ(skin->GetSkinOption("framename"), "Velomar");
    skin->DestroyMainFrame();
    application->ExitInstance();
  }
}

// The image's factory settings files are what a store imports when its settings file is missing:
// each holds its program's key and no value, so a factory reset leaves no language and no zone.
TEST_F(ShellSkinTest, TheImagesFactoryFilesGiveEmptySettings) {
  const fs::path program = fs::path(root_.HostFolder()) / "Storage" / "Velomar";
  for (const char* application : {"Velomar", "VidirOzirur"}) {
    SCOPED_TRACE(application);
    const std::string file = std::string(application) + "_orig.reg";
    fs::copy_file(fs::path(VELOMAR_SOURCE_DIR) / "data" / "shell" / "factory" / file, program / file,
                  fs::copy_options::overwrite_existing);
    const std::u16string name(application, application + std::strlen(application));
    SettingsStore store(String(name.c_str()), String(kShellSettingsFolder), nullptr);
    std::uint32_t value = 0;
    EXPECT_FALSE(store.ReadDword(String(u"CommonSettings"), String(u"LangID"), value, 0));
    EXPECT_FALSE(store.ReadDword(String(u"CommonSettings"), String(u"TimeZone"), value, 0));
    ce::HKEY key = nullptr;
    EXPECT_EQ(ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, (u"Software\\KORVEX\\" + name).c_str(), 0, 0, &key), 0)
        << "the key imported";
    if (key) ce::RegCloseKey(key);
  }
}

}  // namespace
