// The viewer's start: its command line, the skin by the program's name, its model table for the
// OEM text, its language, and a page filled from a fixture skin.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/AppServices.h"
#include "foundation/LanguageTable.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "foundation/SkinToolkit.h"
#include "foundation/ThreadBinding.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/MessageLoop.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "programs/intro/IntroViewerApp.h"
#include "programs/intro/LanguageResources.h"
#include "programs/intro/ViewNavigator.h"
#include "programs/intro/ViewerArguments.h"
#include "skin/SkinElement.h"
#include "skin/SkinIcon.h"
#include "skin/SkinResourcePath.h"
#include "skin/SkinToolkitImpl.h"

namespace {

constexpr char16_t kIntroProgramFolder[] = u"\\Storage\\Velomar\\";
constexpr char16_t kIntroSettingsFolder[] = u"\\Storage\\Settings\\Navigation\\";

// Replaces a file that is already there. A write can succeed with fewer bytes than asked for, so
// the count is compared as well.
bool WriteIntroFile(const std::u16string& path, const std::string& bytes) {
  const ce::HANDLE file = ce::CreateFile(path.c_str(), ce::GENERIC_WRITE, 0, nullptr, ce::CREATE_ALWAYS, 0, nullptr);
  if (file == ce::INVALID_HANDLE_VALUE) return false;
  ce::DWORD written = 0;
  const bool ok = ce::WriteFile(file, bytes.data(), static_cast<ce::DWORD>(bytes.size()), &written, nullptr);
  ce::CloseHandle(file);
  return ok && written == bytes.size();
}

// Checks the parsing from both sides: the process command line taken apart, and the Linux
// arguments put together into such a line and taken apart again.
TEST(IntroViewerCommandLine, ArgumentAndStartView) {
  struct Case {
    const char* line;
    const char* argument;
  } cases[] = {
      {"\\Storage\\Velomar\\IntroViewer.exe", ""},
      {"\\Storage\\Velomar\\IntroViewer.exe 9005", "9005"},
      {"\"\\Storage\\My Programs\\IntroViewer.exe\" 9005", "9005"},
      {"\"\\Storage\\My Programs\\IntroViewer.exe\"", ""},
      {"\"\\Storage\\My Programs\\IntroViewer.exe\" ", ""},
      {"\"unclosed 9005", ""},
      {"", ""},
  };
  // An empty expected argument also stands for no start view: the unclosed quote swallows its
  // 9005, so that line gives "" and -1, while "9005" gives 9005.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(GetCommandLineArgument(c.line), c.argument);
    IntroViewerApp app;
    app.SetCommandLine(c.line);
    EXPECT_EQ(app.GetStartView(), *c.argument ? std::atoi(c.argument) : -1);
  }
  EXPECT_EQ(ProgramBaseName("\\Storage\\Velomar\\IntroViewer.exe"), "IntroViewer");
  // The name ends at the first dot after the last separator, so "Intro.Viewer.exe" gives "Intro"
  // and not "Intro.Viewer".
  EXPECT_EQ(ProgramBaseName("/host/build/Intro.Viewer.exe"), "Intro");
  EXPECT_EQ(ProgramBaseName("Viewer"), "Viewer");

  // On Linux the device options go to the platform, the rest is the viewer's argument.
  std::vector<std::string> words = {"IntroViewer", "--root", "/r", "--headless", "9005", "--screen=320x240",
                                    "--scripts", "/s"};
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must stay unchanged while argv and device
  // are in use.
  for (std::string& word : words) argv.push_back(word.data());
  std::vector<char*> device;
  std::string own;
  SplitViewerArguments(static_cast<int>(argv.size()), argv.data(), device, own);
  EXPECT_EQ(own, "9005");
  // The program name, "--root" with "/r", "--headless", "--screen=320x240" and "--scripts" with
  // "/s" make seven; "9005" after "--headless" is not taken as a value, since that option has
  // none.
  EXPECT_EQ(device.size(), 7u);
  // The path has a blank in it, so the argument is found again only because ViewerCommandLine puts
  // the path in quotes.
  EXPECT_EQ(GetCommandLineArgument(ViewerCommandLine("\\Storage\\My Programs\\IntroViewer.exe", own)), "9005");
}

// Gives each test a device folder of its own with the viewer's folders in it, and clears the model
// number that is otherwise kept from one test to the next.
class IntroViewerDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parents come before their children, because CreateDirectory makes one level at a time.
    for (const char16_t* folder : {u"\\Storage", u"\\Storage\\Velomar", u"\\Storage\\Velomar\\res", u"\\Storage\\Settings",
                                   u"\\Storage\\Settings\\Navigation"}) {
      ce::CreateDirectory(folder, nullptr);
    }
    ResetViewerPlatformId();
  }
  void TearDown() override {
    // The device configuration is shared by the whole process, so a test that sets one must not
    // leave it to the next.
    ce::ResetDeviceConfig();
    ResetViewerPlatformId();
  }
  // Makes empty language folders, which is enough for a language to count as available in these
  // tests. SetUp must have made "res" before.
  static void Install(std::initializer_list<const char16_t*> codes) {
    for (const char16_t* code : codes) {
      ce::CreateDirectory((std::u16string(kIntroProgramFolder) + u"res\\" + code).c_str(), nullptr);
    }
  }

  ce::TestDeviceRoot root_;
};

// The first half feeds texts straight to the table, the second lets the device hand over its text
// late or not at all and counts the requests.
TEST_F(IntroViewerDeviceTest, ModelTableOfTheOemText) {
  struct Case {
    const char16_t* text;
    int id;
  } cases[] = {{u"TLPNA608 x", 13}, {u"TLPNA914K", 14}, {u"TLPNA836K", 15}, {u"TLPNA722K", 16}, {u"TOLVAN 2", 12},
               {u"TLPNA9", 12},     {u"TLPPC", 12},     {u"TLSP", 12},      {u"TLPEA", 12},      {u"a Pendo b", 1},
               {u"Marro", 1},       {u"QX41C", 2},      {u"QY52C", 3},      {u"QY52D", 3},       {u"QZ63C", 10},
               {u"QY74D", 9},       {u"my Zirbo", 4},   {u"Kelpa", 4},      {u"x TLPNA608", 3},  {u"", 3}};
  // The place in the text matters for some entries: "TLPNA608 x" is 13, but "x TLPNA608" falls
  // through to 3 like the empty text, whereas "a Pendo b" is matched in the middle. "TLPNA9" has
  // the known beginning without a listed number and gives 12.
  for (const Case& c : cases) {
    EXPECT_EQ(ViewerPlatformIdFromOemText(c.text), c.id) << static_cast<int>(c.text[0]);
  }
  // The text is asked for nine times; a device that never gives it is model 1. Kept afterwards.
  struct Wait {
    int unavailable;
    int id;
    int requests;
  } waits[] = {{0, 14, 1}, {8, 14, 9}, {9, 1, 9}};
  // With 8 refusals the ninth request still gets the text and gives 14; with 9 refusals the ninth
  // fails too and the answer is 1, again after nine requests.
  for (const Wait& w : waits) {
    SCOPED_TRACE(w.unavailable);
    ce::DeviceConfig config;
    config.oemInfo = u"TLPNA914K";
    config.oemInfoUnavailable = w.unavailable;
    ce::SetDeviceConfig(config);
    ResetViewerPlatformId();
    ce::TestClock clock;
    std::atomic<bool> done{false};
    // The call under test waits on the test clock in this thread, so a second thread has to move
    // the time on. It advances only when someone is waiting, and otherwise looks at done again.
    std::thread driver([&] {
      while (!done) {
        if (clock.WaitForPendingWaiters(1, 20)) clock.Advance(100);
      }
    });
    const int id = GetViewerPlatformId();
    // The driver uses clock and done by reference and must be joined before they go out of scope
    // at the end of the pass.
    done = true;
    driver.join();
    EXPECT_EQ(id, w.id);
    EXPECT_EQ(ce::GetDeviceActivity().oemInfoRequests, w.requests);
    // The second call gives the same number without another request, even after the failed case,
    // where the kept answer is 1.
    EXPECT_EQ(GetViewerPlatformId(), w.id);
    EXPECT_EQ(ce::GetDeviceActivity().oemInfoRequests, w.requests);
  }
}

// The viewer's language is the navigator's: "Language.reg", else `LangID`, else the device's;
// an unavailable one falls back to English and is stored.
TEST_F(IntroViewerDeviceTest, LanguageChoiceAndWhatItWrites) {
  struct Case {
    const char* name;
    std::initializer_list<const char16_t*> installed;
    std::uint32_t stored;  // 0: none
    const char* languageReg;  // null: no file; else the value's digits
    std::uint32_t chosen;
    const char* folder;
    const char* rewritten;  // the file's value afterwards
  } cases[] = {
      {"LangID 3 without de, with gb", {u"gb", u"fr"}, 3, nullptr, 1, "res\\gb\\", nullptr},
      {"LangID 3 with de", {u"gb", u"de"}, 3, nullptr, 3, "res\\de\\", nullptr},
      {"Language.reg wins and stays", {u"gb", u"de"}, 1, "00000003", 3, "res\\de\\", "00000003"},
      {"Language.reg without its folder is rewritten", {u"gb"}, 1, "00000003", 1, "res\\gb\\", "00000001"},
      {"nothing stored: the device's language", {u"gb", u"de"}, 0, nullptr, 1, "res\\gb\\", nullptr},
      {"no language at all: us", {}, 2, nullptr, 17, "res\\us\\", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh root besides the fixture's, so no folder or settings file of the case
    // before is left. The folders have to be made again in it, hence the direct call of SetUp.
    ce::TestDeviceRoot root;
    SetUp();
    Install(c.installed);
    const std::u16string regFile = std::u16string(kIntroSettingsFolder) + u"Language.reg";
    if (c.languageReg) {
      // The file is UTF-16 with the low byte first: the mark FF FE, then each ASCII character
      // followed by a zero byte.
      std::string text = "\xFF\xFE";
      for (char ch : std::string("[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n\"LangID\"=dword:") +
                         c.languageReg) {
        text.push_back(ch);
        text.push_back('\0');
      }
      ASSERT_TRUE(WriteIntroFile(regFile, text));
    }
    SettingsStore store(String(u"Velomar"), String(kIntroSettingsFolder), nullptr);
    // A stored value of 0 is not written, so that case starts with no `LangID` at all rather than
    // with a 0.
    if (c.stored) store.WriteDword(String(u"CommonSettings"), String(u"LangID"), c.stored);
    LanguageResources language(&store, String(kIntroSettingsFolder), String(kIntroProgramFolder));
    EXPECT_EQ(language.Load(), c.chosen);
    const String folder(kEncodingNarrow, language.GetRelativeFolder());
    EXPECT_STREQ(folder.GetNarrow(), c.folder);
    std::uint32_t stored = 0;
    store.ReadDword(String(u"CommonSettings"), String(u"LangID"), stored, 0);
    // The choice ends up in the store in every case. With `LangID` 1 and a file that says 3, the
    // store holds 3 afterwards.
    EXPECT_EQ(stored, c.chosen);
    std::uint32_t inFile = 0;
    // The reading must succeed exactly in the cases that began with a file; in the others a
    // success would mean that Load had made one.
    EXPECT_EQ(LanguageTable::ReadLanguageRegFile(String(kIntroSettingsFolder), inFile), c.rewritten != nullptr)
        << "Language.reg is never created";
    if (c.rewritten) {
      // The digits after "dword:" are hexadecimal, so the expected text is read with base 16.
      EXPECT_EQ(inFile, std::strtoul(c.rewritten, nullptr, 16));
    }
  }
}

// A skinned viewer on the test's thread with fixture skins in the program folder.
class IntroViewerSkinTest : public IntroViewerDeviceTest {
 protected:
  void SetUp() override {
    IntroViewerDeviceTest::SetUp();
    // The thread is bound and the toolkit installed before the application exists; TearDown goes
    // the other way round.
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    SkinToolkitImpl::Install();
    ResetSkinFileSearch();
    application_ = std::make_unique<SkinApplication>();
    application_->InitInstance();
    manager_ = application_->GetSkinManager();
  }
  void TearDown() override {
    // The application goes first, then the messages still queued are run while the toolkit is
    // installed, and only then is the toolkit removed.
    application_.reset();
    ce::RunUntilIdle();
    SkinToolkitImpl::Uninstall();
    ResetSkinFileSearch();
    IntroViewerDeviceTest::TearDown();
  }
  // Builds a skin file of three sections. The strings and forms are put in as they are, so they
  // must bring their own line ends and closing braces.
  static std::string Skin(const char* frameName, const std::string& strings, const std::string& forms) {
    return std::string("System\n{\n  framename : \"") + frameName + "\";\n}\nStrings\n{\n" + strings + "}\nForms\n{\n" +
           forms + "}\n";
  }

  std::unique_ptr<SkinApplication> application_;
  // Obtained from application_ in SetUp; not for use once TearDown has reset that.
  SkinManager* manager_ = nullptr;
};

TEST_F(IntroViewerSkinTest, TheProgramsOwnSkinComesBeforeSkinSkn) {
  ASSERT_TRUE(WriteIntroFile(u"\\Storage\\Velomar\\Skin.skn", Skin("Any", "", "")));
  ASSERT_TRUE(WriteIntroFile(u"\\Storage\\Velomar\\IntroViewer.skn", Skin("Own", "", "")));
  IntroViewerApp app;
  ASSERT_TRUE(app.LoadSkin("IntroViewer"));
  EXPECT_STREQ(manager_->GetSkinOption("framename"), "Own");
  ce::DeleteFile(u"\\Storage\\Velomar\\IntroViewer.skn");
  // The search starts afresh after the delete, so the next load does not rest on the file found
  // before.
  ResetSkinFileSearch();
  ASSERT_TRUE(app.LoadSkin("IntroViewer"));
  EXPECT_STREQ(manager_->GetSkinOption("framename"), "Any");
  ce::DeleteFile(u"\\Storage\\Velomar\\Skin.skn");
  ResetSkinFileSearch();
  EXPECT_FALSE(app.LoadSkin("IntroViewer"));
}

// The series runs from 9001 to 9005 by the markers, with 9006 and 9010 lying behind its end. Page
// 9003 is the third of five, so it shows "3 / 5", and the title field 500 of page 9001 becomes
// that skin text.
TEST_F(IntroViewerSkinTest, ThePageFillsItsElementsAndNumbersItself) {
  const std::string strings =
      "  500 : \"Title of 500\";\n"
      "  9001 : \"Page;500;Hello;A description;Missing.png;FirstView\";\n"
      "  9002 : \"Page;Two;DT;D;Missing.png\";\n"
      "  9003 : \"Page;Three;DT;D;Missing.png\";\n"
      "  9004 : \"Page;Four;DT;D;Missing.png\";\n"
      "  9005 : \"Page;Five;DT;D;Missing.png;LastView\";\n"
      "  9006 : \"Page;Six;DT;D;Missing.png\";\n"
      "  9010 : \"Bare;Ten;DT;D;Missing.png\";\n";
  const std::string forms =
      "  Page\n  {\n"
      "    Title { class : skintext; coordinates : 0,0,200,20; }\n"
      "    DescriptionTitle { class : skintext; coordinates : 0,20,200,20; }\n"
      "    Description { class : skintext; coordinates : 0,40,200,40; }\n"
      "    DescriptionBitmap { class : skinicon; coordinates : 0,80,100,60; }\n"
      "    NumberOfViewText { class : skintext; coordinates : 200,0,100,20; text : \"%d / %d %s %n\"; }\n"
      "  }\n"
      "  Bare\n  {\n    Title { class : skintext; coordinates : 0,0,200,20; }\n  }\n";
  ASSERT_TRUE(WriteIntroFile(u"\\Storage\\Velomar\\IntroViewer.skn", Skin("Viewer", strings, forms)));
  IntroViewerApp app;
  ASSERT_TRUE(app.LoadSkin("IntroViewer"));
  ViewNavigator navigator;
  struct Case {
    int view;
    const char* title;
    const char* number;  // null: hidden
  } cases[] = {{9001, "Title of 500", "1 / 5 %s %n"}, {9003, "Three", "3 / 5 %s %n"}, {9006, "Six", nullptr},
               {9010, "Ten", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    // The pages are opened in turn without a Close between them, so each step also checks the
    // change from one page to the next.
    navigator.Go(ViewNavigator::kGiven, c.view);
    ce::RunUntilIdle();
    SkinElement* title = manager_->FindElement("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->GetText(), c.title);
    SkinElement* number = manager_->FindElement("NumberOfViewText");
    // The form "Bare" has no number element. The page before it had one, so the null also shows
    // that the old page's elements are gone.
    if (c.view == 9010) {
      EXPECT_EQ(number, nullptr) << "missing elements are skipped";
      continue;
    }
    ASSERT_NE(number, nullptr);
    // Behind the "LastView" page no end can be reached, so 9006 has the element but keeps it
    // hidden.
    EXPECT_EQ(number->IsShown(), c.number != nullptr);
    // The skin's format takes the two integers only; its other conversions print as they stand.
    if (c.number) {
      EXPECT_STREQ(number->GetText(), c.number);
    }
    auto* picture = dynamic_cast<SkinIcon*>(manager_->FindElement("DescriptionBitmap"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetIconBitmap(), nullptr) << "no such bitmap: no picture";
  }
  navigator.Close();
  EXPECT_EQ(manager_->FindElement("Title"), nullptr) << "closing unloads the page";
}

}  // namespace
