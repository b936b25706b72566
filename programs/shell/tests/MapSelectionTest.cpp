// The shell's map selection with storage cards of a simulated device: which files are maps and
// under which names, when the user must choose, the sorted list and the chosen map written for
// the navigator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Device.h"
#include "programs/shell/MapSelectionScreen.h"
#include "programs/shell/tests/support/ShellFixture.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/SkinMessage.h"

namespace {

const char kMapForm[] = "    MapsTextListBox { class : listbox; coordinates : 10,30,300,200; elemminheight : 30; }\n";

class MapSelectionTest : public ShellRunTest {
 protected:
  void SetUp() override {
    ShellRunTest::SetUp();
    ASSERT_TRUE(ce::AddStorageCard(u"SD"));
    ASSERT_TRUE(ce::AddStorageCard(u"CARD2"));
    for (const char16_t* folder : {u"\\SD\\MapRegions", u"\\SD\\Navi", u"\\CARD2\\Navi", u"\\CARD2\\Navi\\MapRegions",
                                   u"\\CARD2\\mapregions"}) {
      ce::CreateDirectory(folder, nullptr);
    }
  }
  // The skin with the map texts, the selection mode (null: none) and text 8006 when asked.
  void StartWithMaps(const std::string& texts, const char* mode, bool selectAtStart = true) {
    std::string skin = Skin({}, texts + (selectAtStart ? "  8006 : \"1\";\n" : ""), {{"MapSelectionScreen", kMapForm}});
    if (mode) skin.replace(skin.find("  UBFrameName"), 0, std::string("  SelectionMode : \"") + mode + "\";\n");
    WhileTheClockRuns([&] { Start(skin); });
  }
  std::string Current() {
    const char* map = Settings().GetCurrentPsf();
    return map ? map : "(none)";
  }
  std::vector<std::string> ListTexts() {
    auto* list = dynamic_cast<ListBox*>(SkinManager::Instance()->FindElement("MapsTextListBox"));
    std::vector<std::string> texts;
    for (int i = 0; list && i < list->GetEntryCount(); ++i) texts.push_back(list->GetEntry(i)->text.value_or(""));
    return texts;
  }
  std::string StoredForTheNavigator() {
    String value;
    if (!RegFile::ReadString(String(kShellNavigatorFile), String(kShellCommon), String(u"CurrentPsf"), value)) return "-";
    return String(kEncodingNarrow, value).GetNarrow();
  }
};

TEST_F(MapSelectionTest, NamedFilesAndMapFilesOnTheCardsAreTheMaps) {
  for (const char16_t* file : {u"\\SD\\MapRegions\\a.psf", u"\\SD\\MapRegions\\b.map", u"\\SD\\MapRegions\\c.txt",
                               u"\\CARD2\\Navi\\MapRegions\\z.PSF", u"\\CARD2\\mapregions\\lower.map"}) {
    ASSERT_TRUE(ShellWrite(file, "x"));
  }
  StartWithMaps("  20200 : \"a.psf,alpha\";\n  20201 : \"no comma\";\n  20202 : \"z.psf,Zeta\";\n"
                "  20203 : \"b.map,Beta\";\n",
                nullptr, false);
  MapSelectionScreen& screen = App().GetScreens().GetMapSelection();
  EXPECT_EQ(screen.BuildMapList(), 3);
  std::vector<std::string> maps;
  for (const auto& [path, display] : screen.GetMaps()) maps.push_back(path + "=" + display);
  // b.map is added under its path by the first text and keeps the name of its own text; a "Navi"
  // folder without "MapRegions" and a "mapregions" folder (another case) add nothing.
  EXPECT_EQ(maps, std::vector<std::string>({"\\SD\\MapRegions\\a.psf=alpha", "\\SD\\MapRegions\\b.map=Beta",
                                             "\\CARD2\\Navi\\MapRegions\\z.PSF=Zeta"}));
  EXPECT_EQ(Current(), "\\SD\\MapRegions\\b.map") << "the last map added";
}

// Whether a file is a ".map" is its own name's business: a card or a folder above it whose name
// holds a dot changes nothing, and a name with more dots is a map by its last one.
TEST_F(MapSelectionTest, MapFilesOnACardWithADottedNameAreMaps) {
  ASSERT_TRUE(ce::AddStorageCard(u"USB.DISK"));
  ASSERT_TRUE(ce::CreateDirectory(u"\\USB.DISK\\MapRegions", nullptr));
  for (const char16_t* file : {u"\\USB.DISK\\MapRegions\\north.map", u"\\USB.DISK\\MapRegions\\south.v2.MAP",
                               u"\\USB.DISK\\MapRegions\\notes.map.txt"}) {
    ASSERT_TRUE(ShellWrite(file, "x"));
  }
  StartWithMaps("  20200 : \"a.psf,alpha\";\n", nullptr, false);
  MapSelectionScreen& screen = App().GetScreens().GetMapSelection();
  EXPECT_EQ(screen.BuildMapList(), 2);
  std::vector<std::string> maps;
  for (const auto& [path, display] : screen.GetMaps()) maps.push_back(path);
  EXPECT_EQ(maps, std::vector<std::string>({"\\USB.DISK\\MapRegions\\north.map", "\\USB.DISK\\MapRegions\\south.v2.MAP"}));
}

TEST_F(MapSelectionTest, OneMapStartsTheNavigatorWithItAndNoScreen) {
  ASSERT_TRUE(ShellWrite(u"\\SD\\MapRegions\\only.psf", "x"));
  StartWithMaps("  20200 : \"only.psf,Only\";\n", nullptr);
  EXPECT_NE(Current(), "(none)");
  EXPECT_EQ(StoredForTheNavigator(), "\\SD\\MapRegions\\only.psf");
  EXPECT_EQ(launched_.size(), 1u);
  EXPECT_TRUE(SkinManager::Instance()->IsExitRequested());
}

TEST_F(MapSelectionTest, TheStoredMapDecidesInLastNotAvailableMode) {
  for (const char16_t* file : {u"\\SD\\MapRegions\\nb.psf", u"\\SD\\MapRegions\\li.psf"}) ASSERT_TRUE(ShellWrite(file, "x"));
  const std::string texts = "  20200 : \"nb.psf,Neubrandenburg\";\n  20201 : \"li.psf,Liechtenstein\";\n";
  struct Case {
    const char* name;
    const char* mode;
    const char* stored;  // null: none
    bool screen;
    const char* written;  // when started at once
  } cases[] = {
      {"a stored map on a card is used", "lastNotAvailabel", "\\SD\\MapRegions\\nb.psf", false, "\\SD\\MapRegions\\nb.psf"},
      {"a stored map no longer there", "LASTNOTAVAILABEL", "\\SD\\MapRegions\\gone.psf", true, nullptr},
      {"every time", "everytime", "\\SD\\MapRegions\\nb.psf", true, nullptr},
      {"no mode", nullptr, nullptr, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ce::SetFileAttributes(kShellNavigatorFile, ce::FILE_ATTRIBUTE_NORMAL);
    ce::DeleteFile(kShellNavigatorFile);
    if (c.stored) {
      ASSERT_TRUE(RegFile::FormatString(String(kShellNavigatorFile), String(kShellCommon), String(u"CurrentPsf"),
                                        String(c.stored)));
    }
    launched_.clear();
    StartWithMaps(texts, c.mode);
    EXPECT_EQ(App().GetScreens().GetCurrentType() == ShellScreens::kMapSelection, c.screen);
    EXPECT_EQ(launched_.size(), c.screen ? 0u : 1u);
    if (c.written) {
      EXPECT_EQ(StoredForTheNavigator(), c.written);
    }
    if (c.screen) {
      // Sorted by name, the stored map pre-selected when listed, else the first.
      EXPECT_EQ(ListTexts(), std::vector<std::string>({"Liechtenstein", "Neubrandenburg"}));
      EXPECT_EQ(Current(), c.stored && std::string(c.stored).find("nb.psf") != std::string::npos
                               ? "\\SD\\MapRegions\\nb.psf"
                               : "\\SD\\MapRegions\\li.psf");
    }
    WhileTheClockRuns([&] { shell_->Exit(); });
    shell_.reset();
    ce::RunUntilIdle();
  }
}

TEST_F(MapSelectionTest, TheChosenRowIsTheMapTheNavigatorGets) {
  for (const char16_t* file : {u"\\SD\\MapRegions\\nb.psf", u"\\SD\\MapRegions\\li.psf", u"\\SD\\MapRegions\\Q.map"}) {
    ASSERT_TRUE(ShellWrite(file, "x"));
  }
  StartWithMaps("  20200 : \"nb.psf,neubrandenburg\";\n  20201 : \"li.psf,Liechtenstein\";\n", nullptr);
  EXPECT_EQ(ListTexts(),
            std::vector<std::string>({"Liechtenstein", "\\SD\\MapRegions\\Q.map", "neubrandenburg"}))
      << "byte-wise: upper case first";
  auto* list = dynamic_cast<ListBox*>(SkinManager::Instance()->FindElement("MapsTextListBox"));
  ASSERT_NE(list, nullptr);
  list->Select(2, true);
  SkinMessage selection(SkinMessage::kSelection);
  App().GetScreens().GetMapSelection().HandleMessage(list, &selection);
  EXPECT_EQ(Current(), "\\SD\\MapRegions\\nb.psf");
  WhileTheClockRuns([&] { EXPECT_TRUE(Action("PDFU", "SaveMapAndStart")); });
  EXPECT_EQ(StoredForTheNavigator(), "\\SD\\MapRegions\\nb.psf");
}

}  // namespace
