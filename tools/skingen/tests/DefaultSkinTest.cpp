// The default skin as the program meets it: generated twice with the same bytes, then for each
// screen size loaded through the skin manager from a device's program folder, with every text,
// font, bitmap, form and button action that the screens need, the forms built, the screen areas
// inside the screen, and the main menu drawn as a picture (skin-pictures/ beside the test program).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "foundation/Colour.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "graphics/render/CombinedRenderers.h"
#include "graphics/surface/DibSurface.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/Screen.h"
#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "skin/BitmapReference.h"
#include "skin/FocusRenderer.h"
#include "skin/HotKeyMap.h"
#include "skin/KeyNames.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinContainer.h"
#include "skin/SkinFont.h"
#include "skin/SkinFormNode.h"
#include "skin/SkinFrameImpl.h"
#include "skin/SkinResourcePath.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/render/PixelKernels.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/MapCanvasAdapter.h"
#include "mapview/NamedSkinBitmap.h"
#include "mapview/PoiLayerManager.h"
#include "mapview/RoadIconFile.h"
#include "mapview/SkinMapFonts.h"
#include "mapview/TtiLayerManager.h"
#include "engine/tests/support/NoFileStorage.h"
#include "tools/mapc/OsmTagMapping.h"
#include "tools/skingen/PoiIconArtwork.h"
#include "tools/skingen/RoadShieldArtwork.h"
#include "tools/skingen/SkinArtwork.h"
#include "tools/skingen/SkinGenerator.h"
#include "tools/skingen/TrafficIconArtwork.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/tmc/TmcEventDecoder.h"
#include "traffic/tmc/TmcEventTable.h"
#include "traffic/tmc/TmcMessageRecord.h"
#include "tools/skinform/SkinFormSession.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace fs = std::filesystem;

void PrintTo(const SkinScreenSize& size, std::ostream* out) { *out << size.width << "x" << size.height; }

namespace {

const std::string kSources = std::string(VELOMAR_SOURCE_DIR) + "/data/skin";

std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

TEST(DefaultSkinGeneration, TwoRunsWriteTheSameFiles) {
  const fs::path base = fs::temp_directory_path() / ("velomar-skingen-" + std::to_string(::getpid()));
  fs::remove_all(base);
  std::string error;
  ASSERT_TRUE(GenerateDefaultSkin(kSources, (base / "first").string(), &error)) << error;
  ASSERT_TRUE(GenerateDefaultSkin(kSources, (base / "second").string(), &error)) << error;
  const auto first = ReadTree(base / "first");
  const auto second = ReadTree(base / "second");
  fs::remove_all(base);
  EXPECT_EQ(first.size(), second.size());
  for (const auto& [name, bytes] : first) {
    auto other = second.find(name);
    ASSERT_NE(other, second.end()) << name;
    EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
  }
  // What the program and the licence need is there.
  for (const char* name : {"VMCommon.skn", "VMForms.skn", "DejaVu-LICENSE.txt", "VMSans16.bf", "VMRoadBold11o.bf",
                           "res/gb/VMTexts.skn", "Skin480x272/VMSkin.skn", "Skin320x240/SplashScreen.png",
                           "Skin240x320/MMIcons.png"}) {
    EXPECT_EQ(first.count(name), 1u) << name;
  }
  EXPECT_EQ(first.count("README.md"), 0u);
}

TEST(DefaultSkinGeneration, AMissingSourceFolderFailsWithAMessage) {
  std::string error;
  const fs::path out = fs::temp_directory_path() / ("velomar-skingen-none-" + std::to_string(::getpid()));
  EXPECT_FALSE(GenerateDefaultSkin("/nonexistent/skin", out.string(), &error));
  EXPECT_NE(error.find("/nonexistent/skin"), std::string::npos) << error;
  fs::remove_all(out);
}

// ---- The skin on a device.

struct ExpectedButton {
  const char* form;
  const char* element;
  const char* elementClass;
  int id;
  const char* action;
};

std::vector<ExpectedButton> MainMenuButtons(const char* form, const char* prefix) {
  const std::string p(prefix);
  // The names outlive the test: they are kept in a static store.
  static std::vector<std::unique_ptr<std::string>> names;
  auto name = [&](const char* rest) { return names.emplace_back(std::make_unique<std::string>(p + rest))->c_str(); };
  return {
      {form, name("Menu"), "RadioButton", 211, "MainMenu.211"},
      {form, name("Destination"), "RadioButton", 7, "MainMenu.2"},
      {form, name("Navigation"), "RadioButton", 3, "MainMenu.3"},
      {form, name("Map"), "RadioButton", 4, "MainMenu.4"},
      {form, name("Settings"), "RadioButton", 5, "MainMenu.5"},
      {form, name("Quit"), "skinbutton", 1, "MainMenu.1"},
  };
}

std::vector<ExpectedButton> AllButtons() {
  std::vector<ExpectedButton> all = MainMenuButtons("MainMenu", "MM");
  const auto small = MainMenuButtons("MainMenuSmall", "MMS");
  all.insert(all.end(), small.begin(), small.end());
  const std::vector<ExpectedButton> overlays = {
      {"MainMenuArea1", "MA1Navigation", "skinbutton", 26, "MainMenu.3"},
      {"MainMenuArea2", "MA2Navigation", "skinbutton", 26, "MainMenu.3"},
      {"CSMOkCancelMenu", "CSMOk", "skinbutton", 1, "CSM.100"},
      {"CSMOkCancelMenu", "CSMCancel", "skinbutton", 2, "CSM.101"},
      {"SystemMessageDefaultMenu", "SystemContinue", "skinbutton", 1, "SystemHandling.continue"},
      {"OkCancelMenu", "OpenFileOk", "skinbutton", 1, "OpenFile.Open_Ok"},
      {"OkCancelMenu", "OpenFileCancel", "skinbutton", 2, "OpenFile.Open_Cancel"},
      {"SettingStartScreen", "SsRdsTmc", "skinbutton", 10159, "SettingSC.10159"},
      {"SettingStartScreen", "SsMore", "skinbutton", 202, "SettingSC.98"},
      {"SettingStartScreen2", "Ss2Connection", "skinbutton", 216, "SettingSC.34"},
      {"BackToSettingsMenu", "BackToSettingsBack", "skinbutton", 2, "SettingSC.10077"},
      // The ways in that the default device offers: the whole recent list, the favourites, the
      // route options of a destination, the web favourites and the routes abroad, the track to
      // replay, the guidance information and the character picker.
      {"FreeTargetRecentSubForm", "AllRecentsButton", "skinbutton", 301, "DestinationSC.301"},
      {"FreeTargetArea", "FreeStored", "skinbutton", 303, "DestinationSC.303"},
      {"AmbiguityListEntryInfoArea", "RouteOptionsButton", "skinbutton", 10085, "DestinationSC.10085"},
      {"SettingStartScreen", "SsFavourites", "skinbutton", 10229, "SettingSC.10229"},
      {"SettingStartScreen2", "Ss2Abroad", "skinbutton", 35, "SettingSC.35"},
      {"GPSSimulationArea", "GpsSimOpen", "skinbutton", 1131, "OpenFile.Open"},
      {"NavigationMainMenu", "NavMainInfo", "skinbutton", 6, "NavigationMenu.info"},
      {"PoiNamePickerSubForm", "PoiNamePickButton", "skinbutton", 616, "OpenKeyboard.1,AlphaBig,poiname,907"},
  };
  all.insert(all.end(), overlays.begin(), overlays.end());
  return all;
}

// Every form the screens open, with the area the skin host puts it in.
const std::vector<SkinFormPlacement> kForms = {
    {"MainMenu", 100},
    {"MainMenuSmall", 100},
    {"MainMenuArea1", 102},
    {"MainMenuArea2", 102},
    {"MainMenuNoFunctionArea", 102},
    {"CSMOkCancelMenu", 101},
    {"CSMMessageArea", 102},
    {"SystemMessageDefaultMenu", 101},
    {"SystemMessageArea", 102},
    {"StorageCardOut", 102},
    {"OkCancelMenu", 101},
    {"OpenFileArea", 102},
    {"DestinationPlaceholderMenu", 101},
    {"DestinationPlaceholderArea", 102},
    // The map area ("MapViewArea") is made of the program's element classes: the program's tests
    // build it.
    {"MapMenu", 101},
    {"ConfigExitMenu", 101},
    {"ConfigMenu2", 101},
    {"YesNoMenu_2", 101},
    {"PrevStopMenu", 101},
    {"PrevNewSearchMenu", 101},
    {"QuitNextMenu", 101},
    {"CancelSaveMenu", 101},
    {"SPrevNextMenu", 101},
    {"PrevNextQuitMenu", 101},
    {"ConfigBackMenu", 101},
    {"ExitMenu", 101},
    {"BackToSettingsMenu", 101},
    {"SettingStartScreen", 102},
    {"SettingStartScreen2", 102},
    {"AboutArea", 102},
    {"SettingErrorArea", 102},
    {"FatalErrorArea", 102},
    {"RouteOverviewArea", 102},
    {"RouteOptionsArea", 102},
    {"RouteOptionsAreaMapMenu", 102},
    {"NavigationMenu", 101},
    {"NavigationBackMenu", 101},
    {"NavigationSelectCancelMenu", 101},
    {"NavigationSelectBackMenu", 101},
    {"NavigationMainMenu", 102},
    {"NavigationInforamtionMenu", 102},
    // The GPS screens ("GPSView", "GPSSimulationArea") hold the program's element classes (the
    // horizon, the compass): the program's tests build them.
    {"SelectLanguage", 102},
    {"LangSelectionExit", 102},
    {"SelectKeyboard", 102},
    {"SelectTimeZone", 102},
    {"SelectTimeZoneAndDayLight", 102},
    {"MapConfigArea", 102},
    {"PreferredPetrolArea", 102},
    {"SelectFastPoiAmbitSearchCategory", 102},
};

class DefaultSkinOnDevice : public ::testing::TestWithParam<SkinScreenSize> {
 protected:
  void SetUp() override {
    ResetSkinFileSearch();
    std::string error;
    program_ = ce::MapDevicePath(u"\\Storage\\Velomar");
    ASSERT_TRUE(CopyDefaultSkin(program_));
    session_ = std::make_unique<SkinFormSession>(GetParam().width, GetParam().height);
    {
      // The loader reports files it cannot read and syntax errors here; the skin has none.
      ce::DebugOutputCapture capture;
      ASSERT_TRUE(session_->LoadSkin("VMSkin.skn", "res\\gb\\", &error)) << error;
      for (const std::u16string& text : capture.Texts(ce::DebugOutputCapture::kDebugger)) {
        ADD_FAILURE() << std::string(text.begin(), text.end());
      }
    }
    manager_ = session_->Manager();
    frame_ = static_cast<SkinFrameImpl*>(manager_->GetMainFrame());
  }

  void TearDown() override {
    session_.reset();
    ResetSkinFileSearch();
  }

  SkinFormNode* Form(const char* name) { return static_cast<SkinFormNode*>(frame_->FindFormNode(name)); }

  SkinNode* Element(const char* form, const char* name) {
    SkinFormNode* node = Form(form);
    if (node == nullptr) return nullptr;
    for (const auto& element : node->GetElementNodes()) {
      if (element->name && std::string(element->name) == name) return element.get();
    }
    return nullptr;
  }

  std::string Label() const {
    return std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
  }

  ce::TestDeviceRoot device_;
  std::string program_;
  std::unique_ptr<SkinFormSession> session_;
  SkinManager* manager_ = nullptr;
  SkinFrameImpl* frame_ = nullptr;
};

TEST_P(DefaultSkinOnDevice, TextsForTheAreasUnitsAndVoice) {
  // Areas 100 to 102 inside the screen, none overlapping another; 103 inside the screen.
  struct Area {
    int text, x1, x2, y1, y2;
  };
  std::vector<Area> areas;
  for (int text : {100, 101, 102, 103}) {
    Area a{text, 0, 0, 0, 0};
    ASSERT_TRUE(session_->AreaOf(text, a.x1, a.x2, a.y1, a.y2)) << "text " << text;
    EXPECT_GE(a.x1, 0) << text;
    EXPECT_GE(a.y1, 0) << text;
    EXPECT_LT(a.x2, GetParam().width) << text;
    EXPECT_LT(a.y2, GetParam().height) << text;
    if (text != 103) areas.push_back(a);
  }
  for (size_t i = 0; i < areas.size(); ++i) {
    for (size_t j = i + 1; j < areas.size(); ++j) {
      const bool apart = areas[i].x2 < areas[j].x1 || areas[j].x2 < areas[i].x1 || areas[i].y2 < areas[j].y1 ||
                         areas[j].y2 < areas[i].y1;
      EXPECT_TRUE(apart) << "areas " << areas[i].text << " and " << areas[j].text << " overlap";
    }
  }
  // Touch targets: the menu strip and the main-menu bar are at least 40 pixels high.
  EXPECT_GE(areas[0].y2 - areas[0].y1 + 1, 40);
  EXPECT_GE(areas[1].y2 - areas[1].y1 + 1, 40);

  ASSERT_NE(manager_->GetText(7000), nullptr);
  EXPECT_STREQ(manager_->GetText(7000), "EnglishVoicePrompter");
  for (int text : {50300, 50301, 50302, 50303, 50310, 50311, 50312, 50313}) {
    ASSERT_NE(manager_->GetText(text), nullptr) << text;
    EXPECT_STRNE(manager_->GetText(text), "") << text;
  }
  // No text 998: the frame goes full screen.
  EXPECT_EQ(manager_->GetText(998), nullptr);
}

TEST_P(DefaultSkinOnDevice, FontsAndTheMapsRotatedText) {
  SurfacePtr surface(CreateDibSurface(200, 200, PixelFormats::kRgb565));
  ASSERT_NE(surface.get(), nullptr);
  std::unique_ptr<Renderer, void (*)(Renderer*)> renderer(CreateCombinedRenderer(surface.get()),
                                                           [](Renderer* r) { r->Release(); });
  ASSERT_NE(renderer, nullptr);
  renderer->Begin();
  for (int number : {0, 1, 3, 4, 5, 2, 8, 32, 100, 101}) {
    SkinFont* font = manager_->GetFont(number);
    ASSERT_NE(font, nullptr) << "font " << number;
    EXPECT_TRUE(font->IsBitmapFont()) << "font " << number;
    EXPECT_GT(font->GetHeight(), 0) << "font " << number;
  }
  // The map draws these along roads: turned text needs a strip of exactly 0 degrees.
  for (int number : {2, 8, 32, 100, 101}) {
    SkinFont* font = manager_->GetFont(number);
    for (int angle : {0, 30, -45, 90}) {
      EXPECT_TRUE(font->DrawText(renderer.get(), angle, "Stargarder Str.", 10, 190, 10, 190, 0))
          << "font " << number << " at " << angle;
    }
  }
  renderer->End();
  // Edit fields take a system font.
  SkinFont* edit = manager_->GetFont(20);
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->IsBitmapFont());
}

TEST_P(DefaultSkinOnDevice, FrameSettingsKeysAndHotKeys) {
  DefaultKeys* keys = GetDefaultKeys();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->push, static_cast<std::uint32_t>(KeyNameToCode("enter")));
  EXPECT_EQ(keys->up, static_cast<std::uint32_t>(KeyNameToCode("up")));
  EXPECT_EQ(keys->down, static_cast<std::uint32_t>(KeyNameToCode("down")));
  EXPECT_EQ(keys->select, static_cast<std::uint32_t>(KeyNameToCode("select")));
  DefaultFocusRenderer* focus = GetDefaultFocusSettings();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus->focusColour.set);
  EXPECT_TRUE(focus->borderColour.set);
  EXPECT_EQ(focus->borderWidth, 3);
  EXPECT_STREQ(frame_->GetRootContainer()->GetName(), "Velomar");
  const std::map<std::string, std::string> hotKeys = {
      {"hk1", "2"}, {"hk2", "3"}, {"hk3", "4"}, {"hk4", "5"}, {"hk5", "211"}};
  for (const auto& [key, action] : hotKeys) {
    HotKeyRecord record;
    ASSERT_TRUE(frame_->GetGlobalHotKeys().Find(KeyNameToCode(key.c_str()), record)) << key;
    EXPECT_EQ(record.target, "MainMenu") << key;
    EXPECT_EQ(record.action, action) << key;
  }
}

TEST_P(DefaultSkinOnDevice, ButtonsOfTheScreensWithTheirActions) {
  for (const ExpectedButton& button : AllButtons()) {
    SCOPED_TRACE(std::string(button.form) + " " + button.element);
    SkinNode* node = Element(button.form, button.element);
    ASSERT_NE(node, nullptr);
    // The main-menu form records radio buttons by this exact class name.
    EXPECT_STREQ(node->GetProperty("class"), button.elementClass);
    EXPECT_EQ(node->id, button.id);
    EXPECT_STREQ(node->GetProperty("action"), button.action);
    if (std::string(button.elementClass) == "RadioButton") {
      EXPECT_EQ(node->groupId, 1);
    }
  }
  ASSERT_NE(Element("MainMenuArea1", "MA1Navigation"), nullptr);
  ASSERT_NE(Element("CSMMessageArea", "CSMMessage"), nullptr);
  SkinNode* list = Element("OpenFileArea", "FileListBox");
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->GetProperty("class"), "textlistbox");
  // The storage-card screen has no way out: the device restarts.
  SkinFormNode* card = Form("StorageCardOut");
  ASSERT_NE(card, nullptr);
  for (const auto& element : card->GetElementNodes()) EXPECT_EQ(element->GetProperty("action"), std::string());
}

TEST_P(DefaultSkinOnDevice, EveryFormBuildsWithItsElements) {
  for (const SkinFormPlacement& placement : kForms) {
    SCOPED_TRACE(placement.form);
    SkinFormNode* node = Form(placement.form.c_str());
    ASSERT_NE(node, nullptr);
    std::string error;
    session_->ShowForm(placement, &error);
    auto* root = static_cast<SkinContainer*>(manager_->FindNodeElement(placement.form.c_str()));
    ASSERT_NE(root, nullptr);
    for (const auto& element : node->GetElementNodes()) {
      // The main menu's status box is of the program's element classes: the program's tests build it.
      const char* elementClass = element->GetProperty("class");
      if (elementClass != nullptr && std::string(elementClass) == "VanishingErrorBox") continue;
      EXPECT_NE(root->FindChildByName(element->name), nullptr)
          << element->name << " of class " << element->GetProperty("class") << " was not made";
    }
    EXPECT_EQ(manager_->UnloadForm(placement.form.c_str(), 0), SkinManager::kOk);
  }
}

// Every bitmap reference of every element resolves, lies inside its image, and the state looks
// of a button have the button's size.
TEST_P(DefaultSkinOnDevice, BitmapsResolveAndFitTheirButtons) {
  const std::regex image(R"([A-Za-z]+\.png)");
  int checked = 0;
  for (const SkinFormPlacement& placement : kForms) {
    SkinFormNode* form = Form(placement.form.c_str());
    ASSERT_NE(form, nullptr);
    for (const auto& element : form->GetElementNodes()) {
      for (const char* property : {"enabled", "pushed", "focussed", "disabled", "selected", "icon"}) {
        const std::string value = element->GetProperty(property);
        if (value.empty()) continue;
        SCOPED_TRACE(placement.form + " " + element->name + " " + property + ": " + value);
        ASSERT_TRUE(std::regex_search(value, image));
        std::unique_ptr<BitmapReference> ref(manager_->CreateBitmapRef(value.c_str()));
        ASSERT_NE(ref, nullptr);
        ASSERT_NE(ref->GetBitmap(), nullptr);
        const SkinRect& source = ref->GetSource();
        EXPECT_GE(source.x1, 0);
        EXPECT_GE(source.y1, 0);
        EXPECT_LT(source.x2, ref->GetBitmap()->GetWidth());
        EXPECT_LT(source.y2, ref->GetBitmap()->GetHeight());
        if (std::string(property) != "icon" && element->hasRect) {
          EXPECT_EQ(source.x2 - source.x1, element->rect.x2 - element->rect.x1);
          EXPECT_EQ(source.y2 - source.y1, element->rect.y2 - element->rect.y1);
        } else if (element->hasRect) {
          const SkinRect& at = ref->GetDestination();
          EXPECT_LE(at.x2, element->rect.x2 - element->rect.x1);
          EXPECT_LE(at.y2, element->rect.y2 - element->rect.y1);
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100);
  // The splash image is found for the screen and is as large as it.
  std::unique_ptr<BitmapReference> splash(manager_->CreateBitmapRef("SplashScreen.png"));
  ASSERT_NE(splash, nullptr);
  ASSERT_NE(splash->GetBitmap(), nullptr);
  EXPECT_EQ(splash->GetBitmap()->GetWidth(), GetParam().width);
  EXPECT_EQ(splash->GetBitmap()->GetHeight(), GetParam().height);
}

// The main menu above the main-menu screen, as people look at it.
// The map screen's state icons and marks resolve inside their strips, and texts 8020 and 8021 name
// skies as wide as the map and as high as the renderer's own sky bands.
TEST_P(DefaultSkinOnDevice, MapScreenIconsAndSkies) {
  SkinFormNode* form = Form("MapViewArea");
  ASSERT_NE(form, nullptr);
  int checked = 0;
  for (const auto& element : form->GetElementNodes()) {
    for (const char* property : {"bitmapreference", "bitmapreference1", "bitmapreference2", "bitmapreference3",
                                 "bitmapreference4", "bitmapreference5", "bitmapreference6", "bitmapreference7",
                                 "bitmapreference8", "bitmapreference9", "bitmapreference10", "bitmapreference11",
                                 "icon1", "icon2"}) {
      const std::string value = element->GetProperty(property);
      if (value.empty()) continue;
      SCOPED_TRACE(std::string(element->name) + " " + property + ": " + value);
      std::unique_ptr<BitmapReference> ref(manager_->CreateBitmapRef(value.c_str()));
      ASSERT_NE(ref, nullptr);
      ASSERT_NE(ref->GetBitmap(), nullptr);
      EXPECT_LT(ref->GetSource().x2, ref->GetBitmap()->GetWidth());
      EXPECT_LT(ref->GetSource().y2, ref->GetBitmap()->GetHeight());
      if (element->hasRect) {
        EXPECT_LE(ref->GetSource().x2 - ref->GetSource().x1, element->rect.x2 - element->rect.x1);
        EXPECT_LE(ref->GetSource().y2 - ref->GetSource().y1, element->rect.y2 - element->rect.y1);
      }
      ++checked;
    }
  }
  // GPS 4, battery 6, mode 6, reception 5, marks 2, telephone 2, bird 4, calculation progress 11.
  EXPECT_EQ(checked, 40);
  for (int text : {8020, 8021}) {
    SCOPED_TRACE(text);
    ASSERT_NE(manager_->GetText(text), nullptr);
    std::unique_ptr<BitmapReference> sky(manager_->CreateBitmapRef(manager_->GetText(text)));
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->GetBitmap(), nullptr);
    EXPECT_EQ(sky->GetBitmap()->GetWidth(), GetParam().width);
    EXPECT_EQ(sky->GetBitmap()->GetHeight(), MapSkyHeight(GetParam()));
    EXPECT_EQ(sky->GetSource().y2 - sky->GetSource().y1 + 1, MapSkyHeight(GetParam()));
  }
}

TEST_P(DefaultSkinOnDevice, MainMenuPicture) {
  std::string error;
  session_->ShowForm({"MainMenu", 100}, &error);
  session_->ShowForm({"MainMenuArea1", 102}, &error);
  // The main-menu screen's own button is the checked one, as the main menu checks it.
  ASSERT_TRUE(session_->Select("MMMenu", &error)) << error;
  fs::create_directories(BesideTestProgram("skin-pictures"));
  const std::string picture = BesideTestProgram("skin-pictures/mainmenu-" + Label() + ".png").string();
  ASSERT_TRUE(session_->WritePng(picture, &error)) << error;
  // The dark bar below the light page, the picture as wide and high as the screen.
  const std::vector<ce::COLORREF> screen = ce::screen::Compose();
  ASSERT_EQ(screen.size(), static_cast<size_t>(GetParam().width * GetParam().height));
  int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  ASSERT_TRUE(session_->AreaOf(100, x1, x2, y1, y2));
  auto luminance = [&](int x, int y) {
    const ce::COLORREF c = screen[static_cast<size_t>(y) * GetParam().width + x];
    return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
  };
  EXPECT_LT(luminance(x1, y2), 200) << "the main-menu bar";
  EXPECT_GT(luminance(x1, 0), 600) << "the page";
  // The checked first cell shows the blue of the selected look, the second one does not.
  auto blueness = [&](int x, int y) {
    const ce::COLORREF c = screen[static_cast<size_t>(y) * GetParam().width + x];
    return static_cast<int>((c >> 16) & 0xFF) - static_cast<int>(c & 0xFF);
  };
  // Six cells centred in the bar.
  const int cell = GetParam().barButtonWidth;
  const int first = x1 + (x2 - x1 + 1 - 6 * cell) / 2;
  EXPECT_GT(blueness(first + 8, y1 + 8), 100) << "the checked button";
  EXPECT_LT(blueness(first + cell + 8, y1 + 8), 60) << "the next button";
}

// The masks of the bitmap manoeuvre icon and the lane display, as the skin's entries of this
// size name them: each loads as an 8-bit grey surface (the only kind the canvas blends in a
// tint), the strips hold 16 tiles, every tile lies inside its bitmap and the masks are not blank.
// All the mask images side by side, white on black, are a picture (skin-pictures/).
TEST_P(DefaultSkinOnDevice, ManoeuvreAndLaneMasksLoadAsGreySurfaces) {
  std::ifstream layout(fs::path(kSources) / SkinSizeFolder(GetParam()) / "VMLayout.skn");
  const std::string text((std::istreambuf_iterator<char>(layout)), std::istreambuf_iterator<char>());
  const std::regex entry(R"re(\n  (b[il][A-Za-z]+) : "([^"]*)";)re");
  std::map<std::string, std::string> entries;
  for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) entries[(*it)[1]] = (*it)[2];
  ASSERT_EQ(entries.size(), 21u);
  EXPECT_EQ(entries["biLegs"], "16");
  const std::set<std::string> strips = {"biJunction", "biJunctionLegs", "biRoundRight", "biRoundLeft",
                                        "biRoundLegs", "biHoming",       "blInline",     "blOutline"};
  const int icon = GetParam().manoeuvreIcon;
  std::map<std::string, Surface*> pictures;  // by file, in name order
  std::vector<std::unique_ptr<BitmapReference>> kept;
  for (const auto& [name, value] : entries) {
    if (name == "biLegs") continue;
    SCOPED_TRACE(name + ": " + value);
    std::unique_ptr<BitmapReference> ref(manager_->CreateBitmapRef(value.c_str()));
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(ref->GetBitmap(), nullptr);
    Surface* surface = ref->GetBitmap()->GetSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetFormat(), PixelFormats::kGrey8);
    const SkinRect& tile = ref->GetSource();
    EXPECT_LT(tile.x2, surface->GetWidth());
    EXPECT_LT(tile.y2, surface->GetHeight());
    if (strips.count(name) != 0) {
      EXPECT_EQ(surface->GetHeight(), 16 * tile.Height());
    }
    if (name.rfind("bi", 0) == 0) {
      EXPECT_EQ(tile.Width(), icon);
      EXPECT_EQ(tile.Height(), icon);
    } else {
      EXPECT_EQ(tile.Height(), GetParam().laneHeight);
    }
    // Some full coverage and some none inside the tile.
    int full = 0;
    int none = 0;
    for (int y = tile.y1; y <= tile.y2; ++y) {
      const std::uint8_t* row = surface->GetBits() + static_cast<std::size_t>(y) * surface->GetStride();
      for (int x = tile.x1; x <= tile.x2; ++x) {
        full += row[x] == 255;
        none += row[x] == 0;
      }
    }
    EXPECT_GT(full, 0);
    EXPECT_GT(none, 0);
    pictures[value.substr(0, value.find(','))] = surface;
    kept.push_back(std::move(ref));  // its bitmap holds the surface
  }
  constexpr int kGap = 4;
  int width = 0;
  int height = 0;
  for (const auto& [file, surface] : pictures) {
    width += surface->GetWidth() + kGap;
    height = std::max(height, surface->GetHeight());
  }
  SurfacePtr sheet(CreateDibSurface(width, height, PixelFormats::kRgb24));
  ASSERT_TRUE(sheet != nullptr && sheet->GetBits() != nullptr);
  std::fill(sheet->GetBits(), sheet->GetBits() + static_cast<std::size_t>(sheet->GetStride()) * height, 0x40);
  int left = 0;
  for (const auto& [file, surface] : pictures) {
    for (int y = 0; y < surface->GetHeight(); ++y) {
      const std::uint8_t* from = surface->GetBits() + static_cast<std::size_t>(y) * surface->GetStride();
      std::uint8_t* to = sheet->GetBits() + static_cast<std::size_t>(y) * sheet->GetStride() + left * 3;
      for (int x = 0; x < surface->GetWidth(); ++x) std::fill(to + 3 * x, to + 3 * x + 3, from[x]);
    }
    left += surface->GetWidth() + kGap;
  }
  fs::create_directories(BesideTestProgram("skin-pictures"));
  EXPECT_TRUE(ce::WriteBitmapPng(sheet->GetBitmapHandle(),
                                 BesideTestProgram("skin-pictures/manoeuvre-masks-" + Label() + ".png").string()));
}

// The road icon file as the navigation engine's host loads it: every definition and variant kept,
// every bitmap found where the shield strips have it, the lengths 1 to 5 each with its own
// variant (so a number of n characters finds the same variant both ways), the number's widest
// text inside its box, and the shields drawn with numbers as a picture (skin-pictures/).
TEST_P(DefaultSkinOnDevice, RoadIconFileLoadsWholeOverItsShieldStrips) {
  std::ifstream in(program_ + "/roadicon/roadicons.ri");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto count = [&](const std::string& tag) {
    std::size_t n = 0;
    for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) ++n;
    return n;
  };
  IconRegistryImpl registry;
  RoadIconFile file(&registry, manager_);
  ASSERT_TRUE(file.Load());
  std::size_t definitions = 0, variants = 0;
  SurfacePtr picture(CreateDibSurface(4 + RoadShieldStripWidth() + 5 * 4, 4 + 7 * (kRoadShieldHeight + 4),
                                      PixelFormats::kRgb565));
  ASSERT_NE(picture.get(), nullptr);
  SkinMapFonts fonts(manager_);
  MapCanvasAdapter canvas(&fonts);
  canvas.SetRenderer(CreateDirectRenderer(picture.get()));
  Colour ground;
  ground.SetRgba(236, 232, 224, 255);
  canvas.Begin();
  canvas.SetPenStyle(MapCanvas::kStyleNone);
  canvas.SetBrushStyle(MapCanvas::kStyleSolid);
  canvas.SetBrushColor(ground);
  canvas.ClearSurface();
  canvas.SetBrushStyle(MapCanvas::kStyleNone);
  canvas.SetPenStyle(MapCanvas::kStyleSolid);
  int pictureRow = 0;
  for (const RoadShieldCountry& country : DefaultRoadShields()) {
    for (std::size_t row = 0; row < country.classes.size(); ++row, ++pictureRow) {
      const int key = country.country * 100 + country.classes[row].roadClass;
      SCOPED_TRACE(key);
      RoadIconDefImpl* def = file.GetRoadIconSet()->Find(key);
      ASSERT_NE(def, nullptr);
      ++definitions;
      EXPECT_EQ(def->GetFont(), 32);
      EXPECT_EQ(def->GetTextColour().set, 1);
      ASSERT_EQ(def->GetVariantCount(), kRoadShieldLengths);
      variants += static_cast<std::size_t>(def->GetVariantCount());
      int x = 4;
      for (int n = 1; n <= kRoadShieldLengths; ++n) {
        SCOPED_TRACE(n);
        const RoadIconVariant* variant = def->FindVariant(n);
        ASSERT_NE(variant, nullptr);
        EXPECT_EQ(variant, def->GetVariant(n - 1));
        EXPECT_EQ(variant->characters, n);
        const auto* icon = dynamic_cast<const NamedSkinBitmap*>(registry.FindIcon(variant->imageId));
        ASSERT_NE(icon, nullptr);
        const SkinRect& part = icon->GetBitmap()->GetSource();
        EXPECT_EQ(part, (SkinRect{RoadShieldLeft(n), RoadShieldLeft(n) + RoadShieldWidth(n) - 1,
                                  static_cast<int>(row) * kRoadShieldHeight,
                                  static_cast<int>(row + 1) * kRoadShieldHeight - 1}));
        EXPECT_EQ(icon->GetBitmap()->GetBitmap()->GetName().find(RoadShieldFile(country.country)) != std::string::npos,
                  true);
        // The shield's middle has the colour the definition names behind the number (as the
        // skin's 5:6:5 bitmaps keep it).
        Colour middle;
        ASSERT_TRUE(icon->GetBitmap()->GetBitmap()->GetPixel((part.x1 + part.x2) / 2, part.y1 + 3, middle));
        const Colour back = def->GetTextBackgroundColour();
        EXPECT_EQ(std::vector<int>({middle.red & 0xF8, middle.green & 0xFC, middle.blue & 0xF8}),
                  std::vector<int>({back.red & 0xF8, back.green & 0xFC, back.blue & 0xF8}));
        // The widest number of that length fits the text box, its line the shield.
        ASSERT_TRUE(variant->hasTextBox);
        const std::string number(static_cast<std::size_t>(n), '8');
        canvas.SelectFont(def->GetFont());
        int w = 0, h = 0;
        canvas.MeasureText(number.c_str(), w, h, 0);
        EXPECT_LE(w, variant->boxRight - variant->boxLeft + 1) << number;
        EXPECT_LE(h, icon->Height()) << number;
        // Drawn as the map draws a shield: the image, then the number centred on it.
        const int y = 4 + pictureRow * (kRoadShieldHeight + 4);
        ASSERT_TRUE(canvas.DrawImage(icon, x, y));
        const std::string digits = std::string("12345").substr(0, static_cast<std::size_t>(n));
        canvas.SetPenColor(def->GetTextColour());
        const int bw = variant->boxRight - variant->boxLeft + 1, bh = variant->boxBottom - variant->boxTop + 1;
        const int cx = x + icon->Width() / 2, cy = y + icon->Height() / 2;
        canvas.DrawTextInRect(GfxRect{cx - (bw >> 1), cy - (bh >> 1), cx - (bw >> 1) + bw - 1, cy - (bh >> 1) + bh - 1},
                              digits.c_str(), 0);
        x += icon->Width() + 4;
      }
    }
  }
  canvas.End();
  EXPECT_EQ(definitions, count("<roadicon "));
  EXPECT_EQ(variants, count("<bitmap "));
  EXPECT_EQ(file.GetRoadIconSet()->GetCount(), definitions) << "no definition beyond the strips' rows";
  EXPECT_EQ(registry.GetCount(), variants);
  if (GetParam().width == 480) {
    fs::create_directories(BesideTestProgram("skin-pictures"));
    EXPECT_TRUE(ce::WriteBitmapPng(picture->GetBitmapHandle(), BesideTestProgram("skin-pictures/road-shields.png").string(), 4));
  }
  canvas.SetRenderer(nullptr);
  // The icons go before the skin whose bitmaps they hold.
  registry.Clear();
}

// The project's traffic event types: every type of the system with both icons cut from the
// family's column of the strip, its list positions, its texts in the skin (the description with
// one place for the distance, the keyword as the voice speaks it), and values per road class
// that the decoder and the location matcher can use; a closure decoded with them carries them.
TEST_P(DefaultSkinOnDevice, TrafficEventFileGivesEveryTypeItsIconsTextsAndValues) {
  IconRegistryImpl registry;
  TtiLayerManager types(&registry, manager_);
  ASSERT_TRUE(types.Load());
  ASSERT_EQ(types.GetCount(), TmcEventTable::kTypeCount);
  EXPECT_EQ(registry.GetCount(), 2u * TmcEventTable::kTypeCount);
  for (int code = 1; code <= TmcEventTable::kTypeCount; ++code) {
    SCOPED_TRACE(code);
    const TtiEventType* type = types.FindEventType(code);
    ASSERT_NE(type, nullptr);
    const int family = type->GetPosition(false);
    ASSERT_GE(family, 0);
    ASSERT_LT(family, kTrafficFamilies);
    EXPECT_EQ(type->GetPosition(true), family + kTrafficFamilies);
    for (bool onRoute : {true, false}) {
      const auto* icon = dynamic_cast<const NamedSkinBitmap*>(registry.FindIcon(type->GetBitmap(onRoute)));
      ASSERT_NE(icon, nullptr) << onRoute;
      const int top = onRoute ? 0 : kTrafficIconHeight;
      EXPECT_EQ(icon->GetBitmap()->GetSource(), (SkinRect{family * kTrafficIconWidth, (family + 1) * kTrafficIconWidth - 1,
                                                          top, top + kTrafficIconHeight - 1}));
      EXPECT_NE(icon->GetBitmap()->GetBitmap()->GetName().find(TrafficIconFile()), std::string::npos);
      EXPECT_EQ(icon->GetBitmap()->GetTransparentColour().set, 1);
      // The triangle's bottom middle has the row's edge colour (as the 5:6:5 bitmaps keep it).
      Colour edge;
      const SkinRect& part = icon->GetBitmap()->GetSource();
      ASSERT_TRUE(icon->GetBitmap()->GetBitmap()->GetPixel((part.x1 + part.x2) / 2, part.y2, edge));
      const ArtColour want = onRoute ? kTrafficOnRouteEdge : kTrafficOtherEdge;
      EXPECT_EQ(std::vector<int>({edge.red & 0xF8, edge.green & 0xFC, edge.blue & 0xF8}),
                std::vector<int>({want.red & 0xF8, want.green & 0xFC, want.blue & 0xF8}));
    }
    EXPECT_GT(type->GetZoomMax(), type->GetZoomMin());
    const char* description = manager_->GetText(type->GetDescription());
    const char* keyword = manager_->GetText(type->GetKeyword());
    ASSERT_NE(description, nullptr);
    ASSERT_NE(keyword, nullptr);
    const std::string said(description);
    EXPECT_NE(said.find("%s"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '%'), 1) << said;
    EXPECT_EQ(std::string(keyword).find('%'), std::string::npos) << keyword;
    EXPECT_STRNE(keyword, "");
    // Either no values at all, or every road class one in 0 to 42.
    const bool valued = type->GetLevelValue(0) >= 0;
    for (std::uint8_t roadClass = 0; roadClass < 6; ++roadClass) {
      const std::int32_t value = type->GetLevelValue(roadClass);
      if (valued) {
        EXPECT_GE(value, 0) << int{roadClass};
        EXPECT_LE(value, 42) << int{roadClass};
      } else {
        EXPECT_EQ(value, -1) << int{roadClass};
      }
    }
  }
  // The closures close every road class; the queues leave a crawl.
  for (int closed : {14, 15, 58, 59}) EXPECT_EQ(types.FindEventType(closed)->GetLevelValue(3), 0) << closed;
  EXPECT_GT(types.FindEventType(1)->GetLevelValue(0), 0);
  EXPECT_EQ(types.FindEventType(5)->GetLevelValue(0), -1) << "traffic flowing freely costs nothing";

  // An event code of the radio that stands for "road closed" alone, decoded with these types.
  const TmcEventTable table;
  int closure = 0;
  for (int code = 1; code < TmcEventTable::kSize && closure == 0; ++code) {
    if (table.At(code).mainType == 14 && table.At(code).secondType == 0) closure = code;
  }
  ASSERT_NE(closure, 0);
  NoFileStorage storage;
  TmcEventDecoder decoder(&types, &storage);
  TmcMessageRecord record;
  TmcEventEntry event;
  event.ec = closure;
  record.events.Add(event);
  TrafficMessage message;
  message.detail = std::make_unique<TrafficMessageDetail>();
  ASSERT_TRUE(decoder.MapEvents(record, message));
  ASSERT_EQ(message.detail->classValues.GetSize(), 6);
  for (int roadClass = 0; roadClass < 6; ++roadClass) {
    EXPECT_EQ(message.detail->classValues[roadClass], 3u * types.FindEventType(14)->GetLevelValue(static_cast<std::uint8_t>(roadClass)));
  }
  // And one of slow traffic.
  const TtiEventType* queue = types.FindEventType(3);
  TmcEventDecoder queueDecoder(&types, &storage);
  for (int code = 1; code < TmcEventTable::kSize; ++code) {
    if (table.At(code).mainType != 3 || table.At(code).secondType != 0) continue;
    record.events.RemoveAll();
    event.ec = code;
    record.events.Add(event);
    TrafficMessage slow;
    slow.detail = std::make_unique<TrafficMessageDetail>();
    ASSERT_TRUE(queueDecoder.MapEvents(record, slow));
    ASSERT_EQ(slow.detail->classValues.GetSize(), 6);
    for (int roadClass = 0; roadClass < 6; ++roadClass) {
      EXPECT_EQ(slow.detail->classValues[roadClass], 3u * queue->GetLevelValue(static_cast<std::uint8_t>(roadClass)));
    }
    break;
  }
  if (GetParam().width == 480) {
    SurfacePtr strip = DrawTrafficIconStrip();
    ASSERT_NE(strip.get(), nullptr);
    fs::create_directories(BesideTestProgram("skin-pictures"));
    EXPECT_TRUE(ce::WriteBitmapPng(strip->GetBitmapHandle(), BesideTestProgram("skin-pictures/traffic-icons.png").string(), 4));
  }
  // The icons go before the skin whose bitmaps they hold.
  types.Clear();
  registry.Clear();
}

TEST_P(DefaultSkinOnDevice, PoiCategoryFileGivesEveryMapCategoryItsTypeAndIcon) {
  IconRegistryImpl registry;
  PoiLayerManager poi(&registry, manager_);
  poi.Load();
  PoiTypeTable& types = poi.GetTypeTable();
  // As the map layers ask: the map item's key, 0x03000000 + the compiler's category code.
  for (const PoiCategory& category : PoiCategories()) {
    SCOPED_TRACE(category.name);
    const PoiType* type = types.FindByCode(0x03000000u + category.code, 0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetId(), std::optional<std::int32_t>(category.code));
    EXPECT_LE(type->GetZoomMin(), type->GetZoomMax());
    if (category.code == kPoiCategoryPostcode) {
      EXPECT_EQ(type->GetIconId(), -1);
      EXPECT_GT(type->GetZoomMin(), 50) << "never drawn";
      continue;
    }
    EXPECT_LE(type->GetZoomMax(), 50);
    const auto* icon = dynamic_cast<const NamedSkinBitmap*>(registry.FindIcon(type->GetIconId()));
    ASSERT_NE(icon, nullptr);
    const int left = kPoiIconSize * (category.code - 1);
    EXPECT_EQ(icon->GetBitmap()->GetSource(), (SkinRect{left, left + kPoiIconSize - 1, 0, kPoiIconSize - 1}));
    EXPECT_NE(icon->GetBitmap()->GetBitmap()->GetName().find(PoiIconFile()), std::string::npos);
    EXPECT_EQ(icon->GetBitmap()->GetTransparentColour().set, 1);
    // The icon's middle row left of the pictogram has the category's colour (5:6:5).
    Colour fill;
    ASSERT_TRUE(icon->GetBitmap()->GetBitmap()->GetPixel(left + 3, kPoiIconSize / 2, fill));
    const ArtColour want = PoiIconColour(category.code);
    EXPECT_EQ(std::vector<int>({fill.red & 0xF8, fill.green & 0xFC, fill.blue & 0xF8}),
              std::vector<int>({want.red & 0xF8, want.green & 0xFC, want.blue & 0xF8}));
  }
  // Fuel is wide and early, shops narrow.
  const PoiType* fuel = types.FindById(1);
  const PoiType* shop = types.FindById(26);
  EXPECT_LT(fuel->GetPriority(), shop->GetPriority());
  EXPECT_EQ(fuel->GetZoomMax(), 20);
  EXPECT_EQ(shop->GetZoomMax(), 5);
  // Both search trees, each group named by a skin text; the nearby search's fuel group has id 55.
  std::vector<std::int32_t> searches;
  poi.GetTree().FillList(searches);
  EXPECT_EQ(searches.size(), 2u);
  for (const std::int32_t search : {PoiCategoryTree::kSearchByName, PoiCategoryTree::kProximitySearch}) {
    const PoiCategoryNode* root = poi.GetTree().FindCategory(search);
    ASSERT_NE(root, nullptr) << search;
    ASSERT_GE(root->GetChildCount(), 7);
    for (std::int32_t i = 0; i < root->GetChildCount(); ++i) {
      const PoiCategoryNode* group = root->GetChild(i);
      ASSERT_NE(group->GetCategoryItem(), nullptr) << group->GetId();
      const char* text = group->GetCategoryItem()->GetText(manager_);
      ASSERT_NE(text, nullptr) << group->GetId();
      EXPECT_STRNE(text, "");
      // The address kinds (house number, crossing) head the by-name tree without POI types.
      if (group->GetId() == 100 || group->GetId() == 101) continue;
      PoiTypeRangeList ranges;
      group->CollectTypeRangesForAgent(3, ranges);
      EXPECT_GT(ranges.GetSize(), 0) << text;
    }
  }
  const PoiCategoryNode* proximity = poi.GetTree().FindCategory(PoiCategoryTree::kProximitySearch);
  const PoiCategoryNode* fuelGroup = nullptr;
  for (std::int32_t i = 0; i < proximity->GetChildCount(); ++i) {
    if (proximity->GetChild(i)->GetId() == 55) fuelGroup = proximity->GetChild(i);
  }
  ASSERT_NE(fuelGroup, nullptr);
  PoiTypeRangeList fuelRanges;
  fuelGroup->CollectTypeRangesForAgent(3, fuelRanges);
  ASSERT_GT(fuelRanges.GetSize(), 0);
  EXPECT_TRUE(fuelRanges.GetAt(0).Holds(0x03000001u)) << fuelRanges;
  if (GetParam().width == 480) {
    SurfacePtr strip = DrawPoiIconStrip();
    ASSERT_NE(strip.get(), nullptr);
    fs::create_directories(BesideTestProgram("skin-pictures"));
    EXPECT_TRUE(ce::WriteBitmapPng(strip->GetBitmapHandle(), BesideTestProgram("skin-pictures/poi-icons.png").string(), 4));
  }
  // The icons go before the skin whose bitmaps they hold.
  poi.Clear();
  registry.Clear();
}

INSTANTIATE_TEST_SUITE_P(Sizes, DefaultSkinOnDevice, ::testing::ValuesIn(DefaultSkinSizes()),
                         [](const ::testing::TestParamInfo<SkinScreenSize>& info) {
                           return "Screen" + std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
