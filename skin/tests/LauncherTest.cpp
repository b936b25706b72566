// Launcher buttons of a loaded form start the test program of the build (which notes its
// arguments in the device root) once per tap; registry buttons find their program through a
// registry value, a fallback file, or hide. Also the extended factory's classes and the numbered
// element generator of the lists.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Registry.h"
#include "skin/LauncherButton.h"
#include "skin/ListEntry.h"
#include "skin/NumberedElementGenerator.h"
#include "skin/SkinButton.h"
#include "skin/SkinExtElementFactory.h"
#include "skin/SkinIcon.h"
#include "support/ButtonSkin.h"

namespace {

using Lines = std::vector<std::string>;

// Each button takes a different way to its program. Relative and AsWritten differ only in the case
// of the launch type and in their parameters. Of the registry buttons, only Registry names a value
// that the fixture writes; the others name a missing one and differ in what they fall back on. The
// container list serves as the pattern for the generated rows.
constexpr char kLauncherSkin[] = R"(System { framename : Launch; }
Skins
{
  Launch
  {
    coordinates : 0,0,320,240;
    Run { class : launcherbutton; coordinates : 10,10,60,24; launch : "\Programs\probe.exe"; params : "first run";
          action : "Target.ran"; }
    Relative { class : launcherbutton; coordinates : 80,10,60,24; launch : "probe.exe"; launchtype : relative;
               params : "found"; }
    AsWritten { class : launcherbutton; coordinates : 150,10,60,24; launch : "probe.exe"; launchtype : Relative; }
    Missing { class : launcherbutton; coordinates : 220,10,60,24; launch : "absent.exe"; launchtype : relative;
              params : "never"; }
    Registry { class : launchfromregistrybutton; coordinates : 10,50,60,24;
               registry : "HKLM,Software\Velomar\Launch,Folder"; launch : "probe.exe"; params : "from registry"; }
    Fallback { class : launchfromregistrybutton; coordinates : 80,50,60,24;
               registry : "HKLM,Software\Velomar\Launch,Absent"; LaunchOnNonExistentRegistryEntry : "\Programs\probe.exe";
               params : "fallback"; }
    Hidden { class : launchfromregistrybutton; coordinates : 150,50,60,24;
             registry : "HKLM,Software\Velomar\Launch,Absent"; LaunchOnNonExistentRegistryEntry : "\Programs\none.exe";
             HideOnNonExistentRegistryEntry : yes; }
    Nothing { class : launchfromregistrybutton; coordinates : 220,50,60,24;
              registry : "HKLM,Software\Velomar\Launch,Absent"; params : "nothing"; }
    list { class : skincontainer; coordinates : 10,100,200,100; bitmapreference : "strip.png,0,0,16,16";
           enabled : "strip.png,0,0,16,16"; }
  }
}
)";

void SetRegistryText(const char16_t* keyName, const char16_t* valueName, const std::u16string& text) {
  ce::HKEY key = nullptr;
  // A failed assertion here leaves only this helper, and the calling SetUp goes on.
  ASSERT_EQ(ce::RegCreateKeyEx(ce::HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, ce::KEY_ALL_ACCESS, nullptr, &key,
                               nullptr),
            ce::ERROR_SUCCESS);
  std::vector<ce::BYTE> data;
  // Registry text is stored as UTF-16 with the low byte first, and the size in bytes includes the
  // closing null. For "\Apps" that is 5 characters plus the null, so 12 bytes, with 'A' written as
  // 0x41 0x00.
  for (char16_t ch : text + u'\0') {
    data.push_back(static_cast<ce::BYTE>(ch & 0xFF));
    data.push_back(static_cast<ce::BYTE>(ch >> 8));
  }
  ce::RegSetValueEx(key, valueName, 0, ce::REG_SZ, data.data(), static_cast<ce::DWORD>(data.size()));
  ce::RegCloseKey(key);
}

class LauncherTest : public LoadedFormTest {
 protected:
  // The programs, the registry value and the bitmap are all in place before the skin is loaded, so
  // a button finds them no matter whether it looks while loading or when tapped.
  void SetUp() override {
    LoadedFormTest::SetUp();
    // The test program at three places of the device: programs, the skin's resource folder and
    // the folder that the registry names.
    for (const char* folder : {"Programs", "Skins/Launch", "Apps"}) {
      const std::filesystem::path place = std::filesystem::path(device_.HostFolder()) / folder;
      std::filesystem::create_directories(place);
      std::filesystem::create_symlink(SKIN_LAUNCH_PROBE, place / "probe.exe");
    }
    SetRegistryText(u"Software\\Velomar\\Launch", u"Folder", u"\\Apps");
    ASSERT_TRUE(WriteDevicePng("\\Skins\\strip.png", 16, 48, 3, SolidPixels(16, 48, {10, 20, 30})));
    // The two texts join to the resource folder \Skins\Launch\, which is where relative paths are
    // searched. They must agree with the Skins/Launch folder created above.
    manager_->SetSkinTexts("\\Skins\\", "Launch\\");
    LoadSkin(kLauncherSkin, "Launch");
  }

  // The lines the test program wrote, once `count` are there (or after a generous wait).
  Lines Launched(std::size_t count) {
    Lines lines;
    const std::string path = device_.HostFolder() + "/launched.txt";
    // The program runs on its own, so its output has to be polled for: up to 1000 rounds with
    // pauses of 10 ms, about ten seconds. When the time runs out, the lines found so far are
    // returned, and the caller's comparison shows what is absent.
    for (int i = 0; i < 1000; ++i) {
      // The file is read from its start in each round, so lines of an earlier round must go or
      // they would count twice.
      lines.clear();
      std::ifstream in(path);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      // More lines than asked for also end the wait and are returned, so an extra launch that is
      // already noted shows up in the comparison.
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }
};

TEST_F(LauncherTest, ATapStartsTheProgramWithItsParametersOncePerTap) {
  auto* run = Find<LauncherButton>("Run");
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->GetKind(), LauncherButton::kKind);
  TapOn(run);
  EXPECT_EQ(Launched(1), Lines{"first run"});
  // The button's action still reaches its target.
  EXPECT_EQ(recorder_.Take(), Lines{"Run 30 Target.ran"});
  TapOn(run);
  // The file grows throughout a test, so each check waits for the total so far and compares all
  // lines.
  EXPECT_EQ(Launched(2), (Lines{"first run", "first run"}));
}

TEST_F(LauncherTest, RelativePathsAreFoundAmongTheResourceFolders) {
  auto* relative = Find<LauncherButton>("Relative");
  EXPECT_TRUE(relative->IsRelative());
  // BuildPath gives the place where the file was found, not just the folder and name put together:
  // a relative file that is nowhere gives an empty path, as Missing shows below.
  EXPECT_EQ(relative->BuildPath(), "\\Skins\\Launch\\probe.exe");
  TapOn(relative);
  EXPECT_EQ(Launched(1), Lines{"found"});

  // "Relative" is not "relative": the path is used as written.
  auto* asWritten = Find<LauncherButton>("AsWritten");
  EXPECT_FALSE(asWritten->IsRelative());
  EXPECT_EQ(asWritten->BuildPath(), "probe.exe");

  // Not found: nothing starts.
  auto* missing = Find<LauncherButton>("Missing");
  EXPECT_EQ(missing->BuildPath(), "");
  // A launch that must not happen cannot be waited for. The tap on Relative after it gives the
  // wait an end, and the list must then hold nothing but the lines of that button.
  TapOn(missing);
  TapOn(relative);
  EXPECT_EQ(Launched(2), (Lines{"found", "found"}));
}

TEST_F(LauncherTest, APathThatDoesNotFitStartsNothing) {
  auto* run = Find<LauncherButton>("Run");
  // The prefix has 10 characters, the name 245 and the ending 4, which makes 259. A path that is
  // too long is not cut off but becomes empty, the same answer as for a file that is not found.
  run->SetLaunch(("\\Programs\\" + std::string(245, 'x') + ".exe").c_str());  // 259 characters
  EXPECT_EQ(run->BuildPath(), "");
  // Null is accepted and clears the path to an empty text.
  run->SetLaunch(nullptr);
  EXPECT_EQ(run->GetLaunch(), "");
  run->SetLaunchType("relative");
  EXPECT_TRUE(run->IsRelative());
}

TEST_F(LauncherTest, RegistryButtons) {
  auto* registry = Find<LaunchFromRegistryButton>("Registry");
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->GetKind(), LaunchFromRegistryButton::kKind);
  EXPECT_TRUE(registry->WasFound());
  // The registry value holds only the folder \Apps. The button joins it with its launch property
  // and adds the backslash between them.
  EXPECT_EQ(registry->GetLaunch(), "\\Apps\\probe.exe");
  TapOn(registry);
  EXPECT_EQ(Launched(1), Lines{"from registry"});

  auto* fallback = Find<LaunchFromRegistryButton>("Fallback");
  // WasFound speaks of the registry value alone. It stays false although the fallback file exists
  // and becomes the program to start.
  EXPECT_FALSE(fallback->WasFound());
  EXPECT_EQ(fallback->GetLaunch(), "\\Programs\\probe.exe");
  TapOn(fallback);
  EXPECT_EQ(Launched(2), (Lines{"from registry", "fallback"}));

  // Here the value is absent and the fallback file does not exist either, so the request to hide
  // takes effect.
  EXPECT_FALSE(Find("Hidden")->IsVisible());
  // Without value, fallback or hiding there is nothing to start.
  auto* nothing = Find<LaunchFromRegistryButton>("Nothing");
  EXPECT_TRUE(nothing->IsVisible());
  EXPECT_EQ(nothing->BuildPath(), "");
  // The tap on Registry afterwards marks the end of the wait again: a third line from Nothing
  // would stand before or in place of the expected one.
  TapOn(nothing);
  TapOn(registry);
  EXPECT_EQ(Launched(3), (Lines{"from registry", "fallback", "from registry"}));
}

TEST_F(LauncherTest, TheGeneratorClonesTheListsNodeIntoNumberedRows) {
  auto* list = Find<SkinContainer>("list");
  ASSERT_NE(list, nullptr);
  ListEntry entry;
  entry.text = "Row";
  entry.selectedText = "Chosen";
  entry.state = 1;
  entry.selectedState = 2;
  NumberedElementGenerator generator;
  EXPECT_EQ(generator.GetKind(), NumberedElementGenerator::kIcon);

  // The rectangle lists left, right, top and bottom with both edges included, so 0 to 99 is 100
  // pixels wide. The number 3 is appended to the name of the list to form "list3". The new row is
  // already a child of the list when Generate returns, so the test does not delete it.
  SkinElement* plain = generator.Generate(entry, list, SkinRect{0, 99, 0, 19}, 10, 3, false, false);
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->GetName(), "list3");
  EXPECT_EQ(plain->GetParent(), list);
  EXPECT_EQ(list->FindChildByName("list3"), plain);
  EXPECT_EQ(plain->GetKind(), SkinIcon::kKind);
  EXPECT_STREQ(plain->GetText(), "Row");
  EXPECT_EQ(static_cast<SkinIcon*>(plain)->GetIconIndex(), 1);
  EXPECT_EQ(plain->GetWidth(), 100);
  EXPECT_GE(plain->GetHeight(), 10);
  EXPECT_FALSE(plain->IsSelected());

  // The same entry now yields its selected text and selected state, so the icon row changes from 1
  // to 2.
  SkinElement* chosen = generator.Generate(entry, list, SkinRect{0, 99, 20, 39}, 10, 4, true, true);
  EXPECT_STREQ(chosen->GetText(), "Chosen");
  EXPECT_EQ(static_cast<SkinIcon*>(chosen)->GetIconIndex(), 2);
  EXPECT_TRUE(chosen->IsSelected());

  // A selected entry without selected text or state shows its own.
  ListEntry bare;
  bare.text = "Bare";
  bare.state = 0;
  generator.SetKind(NumberedElementGenerator::kButton);
  // The cast gives null if the generator made anything but a button, and the assertion then ends
  // the test before the pointer is used.
  auto* button = dynamic_cast<SkinButton*>(generator.Generate(bare, list, SkinRect{0, 99, 40, 59}, 10, 5, true, true));
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->GetName(), "list5");
  EXPECT_STREQ(button->GetText(), "Bare");
  // A row must not take the focus for itself; it only shows itself highlighted and selected.
  EXPECT_FALSE(button->CanTakeFocus());
  EXPECT_TRUE(button->IsHighlighted());
  EXPECT_TRUE(button->IsSelected());

  // A kind that the generator does not know yields null and no row.
  generator.SetKind(7);
  EXPECT_EQ(generator.Generate(bare, list, SkinRect{0, 99, 60, 79}, 10, 6, false, false), nullptr);
}

TEST(ExtElementFactoryTest, ClassesOfTheProgramsFactory) {
  SkinExtElementFactory factory;
  struct Case {
    const char* className;
    int kind;
  };
  // Class names match in any case, and both names of the edit field lead to the same kind. The -1
  // is not a kind: it stands for a null result, which an unknown class gives.
  for (const Case& c : {Case{"SKINEDITFIELD", 21}, Case{"skineditfieldw32", 21}, Case{"LaunchFromRegistryButton", 10},
                        Case{"launcherbutton", 9}, Case{"skinbutton", 4}, Case{"nothing", -1}}) {
    SCOPED_TRACE(c.className);
    SkinNode node(nullptr);
    node.AddProperty("class", c.className);
    // The element is declared after its node and is therefore destroyed before it, so the node
    // outlives the element made from it.
    std::unique_ptr<SkinElement> element(factory.CreateElement(&node));
    EXPECT_EQ(element ? element->GetKind() : -1, c.kind);
  }
  // The toolkit's own factory makes neither the registry button nor the edit field.
  SkinElementFactory plain;
  for (const char* name : {"launchfromregistrybutton", "skineditfield"}) {
    SkinNode node(nullptr);
    node.AddProperty("class", name);
    // The temporary owner frees an element that is made against expectation, so a failing check
    // does not leak it.
    EXPECT_EQ(std::unique_ptr<SkinElement>(plain.CreateElement(&node)), nullptr);
  }
}

}  // namespace
