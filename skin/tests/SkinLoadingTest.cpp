// Skin files into frames: includes, compressed files, constants, the sections' entries, the
// resource folder search, damaged files; forms built from them through the element factory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/SkinApplication.h"
#include "foundation/ZlibGrowing.h"
#include "platform/DebugOutput.h"
#include "platform/TestDeviceRoot.h"
#include "skin/FocusRenderer.h"
#include "skin/FormManager.h"
#include "skin/KeyNames.h"
#include "skin/SkinElementFactory.h"
#include "skin/SkinForm.h"
#include "skin/SkinFormNode.h"
#include "skin/SkinResourcePath.h"
#include "skin/SkinText.h"
#include "support/DeviceImages.h"
#include "support/FrameTest.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Compresses a text for the .skz files of the tests. Compress hands back a buffer through its
// reference arguments, which the caller must release with free, so the bytes are copied into the
// vector first. A result of 0 means success.
std::vector<std::uint8_t> Packed(const std::string& text) {
  std::uint8_t* buffer = nullptr;
  std::uint32_t size = 0;
  EXPECT_EQ(zlib_growing::Compress(buffer, size, reinterpret_cast<const std::uint8_t*>(text.data()),
                                   static_cast<std::uint32_t>(text.size())),
            0);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// The main file of the include test. COMMON.skn repeats common.skn in other letters and must not
// be loaded twice, and the entry named other is no include at all. The constant $name$ is not
// defined here but in common.skn, and text number 77 exists nowhere.
const char kMain[] = R"(System
{
  framename : Main;
  globalhk : "hk3@menu.open";
  defaultkpush : enter;
  doublebuffer : x;
  defaultfocuscolor : 0,0,255;
  focusorder : lefttoprightbottom;
}
Includes { include : common.skn; include : more.skn; include : COMMON.skn; other : ignored.skn; }
Strings { 1 : "Hello"; 2 : "$name$"; }
Bitmaps { 5 : "Icon@icon.png"; }
Fonts { 0 : "Tahoma,12"; }
Skins
{
  MainForm
  {
    coordinates : 0,0,320,240;
    Title { class : skintext; text : "$name$-$name$"; coordinates : 10,10,100,20; }
    Greeting { class : skintext; textid : 1; }
    Nothing { class : skintext; textid : 77; }
  }
}
)";

// Defines the constant that the main file's Title uses, so the include has to be read before the
// main file's Skins section.
const char kCommon[] = R"(Strings { 3 : "common"; }
Defines { name : abc; }
)";

// Sets a System entry from an included file. The test of damaged files also uses this text as its
// intact original.
const char kMore[] = R"(System { defaultkdown : down; }
Strings { 4 : "more"; }
)";

class LoadingTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The folder search remembers where it last found a file, and that memory is not part of the
    // fixture. It is cleared before and after each test so that one test's finds cannot change
    // another's search order.
    ResetSkinFileSearch();
    // This member hides the one of the same name in FrameTest. The tests here load into a new
    // frame that is not opened, while the base fixture's own frame stays as it is.
    frame_ = std::make_unique<SkinFrameImpl>(manager_->GetDisplay(), nullptr);
  }

  void TearDown() override {
    // The frame was made on the manager's display, so it goes before the base fixture is taken
    // down.
    frame_.reset();
    ResetSkinFileSearch();
    FrameTest::TearDown();
  }

  // ASSERT_TRUE returns only from this helper: after a failed write the test itself goes on, with
  // the failure recorded.
  void Write(const char* path, const std::string& text) { ASSERT_TRUE(WriteDeviceBytes(path, Bytes(text))); }

  ce::TestDeviceRoot device_;
  std::unique_ptr<SkinFrameImpl> frame_;
  // One form manager serves all loads of a test. What its loader keeps, such as constants,
  // therefore carries over from one file to the next, even into another frame.
  FormManager forms_;
};

TEST_F(LoadingTest, AMainFileWithIncludesFillsTheFrame) {
  Write("\\Skins\\main.skn", kMain);
  Write("\\Skins\\common.skn", kCommon);
  Write("\\Skins\\more.skn", kMore);
  ASSERT_TRUE(WriteDevicePng("\\Skins\\icon.png", 1, 1, 3, {1, 2, 3}));
  ASSERT_TRUE(forms_.LoadSkinFile("\\Skins\\main.skn", frame_.get(), SkinFileLoader::kPlain));
  EXPECT_EQ(frame_->GetFolder(), "\\Skins\\");
  // Each file once, in load order.
  EXPECT_EQ(forms_.GetLoader().GetIncluded(), (std::vector<std::string>{"main.skn", "common.skn", "more.skn"}));
  EXPECT_STREQ(frame_->GetText(1), "Hello");
  EXPECT_STREQ(frame_->GetText(2), "$name$");  // texts are not substituted
  EXPECT_STREQ(frame_->GetText(3), "common");
  EXPECT_STREQ(frame_->GetText(4), "more");
  // One Bitmaps entry can be found in two ways, by its number and by the file name after the @.
  EXPECT_EQ(frame_->GetBitmaps().FindId("5"), 5);
  EXPECT_EQ(frame_->GetBitmaps().FindId("icon.png"), 5);
  ASSERT_NE(frame_->GetFont(0), nullptr);
  // System entries are root properties, and some have their own effect.
  EXPECT_STREQ(frame_->GetRootProperty("framename"), "Main");
  EXPECT_STREQ(frame_->GetRootProperty("focusorder"), "lefttoprightbottom");
  // The System entry is kept as text above and also turned into a value here: lefttoprightbottom
  // gives focus order 2.
  EXPECT_EQ(frame_->GetRootContainer()->GetFocusOrder(), 2);
  HotKeyRecord record;
  EXPECT_TRUE(frame_->GetGlobalHotKeys().Find(KeyNameToCode("hk3"), record));
  // The value x gives mode 2; dib, in the test of compressed files, gives mode 1.
  EXPECT_EQ(frame_->GetDoubleBufferMode(), 2);
  // These defaults are reached without naming a frame. The push key comes from the main file and
  // the down key from the included more.skn, so System sections of both kinds of file must take
  // effect.
  EXPECT_EQ(GetDefaultKeys()->push, static_cast<std::uint32_t>(KeyNameToCode("enter")));
  EXPECT_EQ(GetDefaultKeys()->down, static_cast<std::uint32_t>(KeyNameToCode("down")));
  EXPECT_EQ(GetDefaultFocusSettings()->focusColour.blue, 255);
  // Forms and their element nodes, with constants substituted.
  auto* form = static_cast<SkinFormNode*>(frame_->FindFormNode("MainForm"));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->IsFormNode());
  // The file gives left, top, width and height. The node holds inclusive edges, so 320 by 240 at
  // 0,0 ends at 319 and 239.
  EXPECT_EQ(form->rect, (SkinRect{0, 319, 0, 239}));
  ASSERT_EQ(form->GetElementNodes().size(), 3u);
  // Both uses of the constant in one value are replaced, and the text between them stays.
  EXPECT_STREQ(form->GetElementNodes()[0]->text, "abc-abc");
  EXPECT_STREQ(form->GetElementNodes()[1]->text, "Hello");
  // A text number without an entry leaves the text null, not empty.
  EXPECT_EQ(form->GetElementNodes()[2]->text, nullptr);
}

// A text number names the text of that moment: the including file's Strings, read after its
// includes, replace what an included file's elements named, and those must keep their own copy.
TEST_F(LoadingTest, ATextNumberKeepsItsTextWhenALaterEntryReplacesIt) {
  Write("\\Skins\\top.skn", "Includes { include : early.skn; }\n"
                            "Strings { 1 : \"late\"; }\n"
                            "Skins { After { Late { class : skintext; textid : 1; } } }\n");
  Write("\\Skins\\early.skn", "Strings { 1 : \"early\"; }\n"
                              "Skins { Before { Early { class : skintext; textid : 1; } } }\n");
  ASSERT_TRUE(forms_.LoadSkinFile("\\Skins\\top.skn", frame_.get(), SkinFileLoader::kPlain));
  // The load order is: early.skn sets number 1 and builds Before, then the main file's own Strings
  // replace the number, then After is read. The frame keeps only the last value.
  EXPECT_STREQ(frame_->GetText(1), "late");
  struct Case {
    const char* form;
    const char* text;
  };
  for (const Case& c : {Case{"Before", "early"}, Case{"After", "late"}}) {
    SCOPED_TRACE(c.form);
    auto* form = static_cast<SkinFormNode*>(frame_->FindFormNode(c.form));
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->GetElementNodes().size(), 1u);
    EXPECT_STREQ(form->GetElementNodes()[0]->text, c.text);
  }
}

TEST_F(LoadingTest, CompressedFilesAndConstantsOfEarlierLoads) {
  // The constant comes from a plain file loaded into one frame and is used by a compressed file
  // loaded into another. It can only arrive through the loader that both loads share.
  Write("\\Skins\\first.skn", "Defines { colour : \"10,20,30\"; }\n");
  ASSERT_TRUE(forms_.LoadSkinFile("\\Skins\\first.skn", frame_.get(), SkinFileLoader::kPlain));
  ASSERT_TRUE(WriteDeviceBytes("\\Skins\\packed.skz",
                               Packed("System { doublebuffer : dib; }\nSkins { F { bgcolor : $colour$; } }\n")));
  SkinFrameImpl second(manager_->GetDisplay(), nullptr);
  ASSERT_TRUE(forms_.LoadSkinFile("\\Skins\\packed.skz", &second, SkinFileLoader::kCompressed));
  EXPECT_EQ(second.GetDoubleBufferMode(), 1);
  SkinNode* form = second.FindFormNode("F");
  ASSERT_NE(form, nullptr);
  EXPECT_STREQ(form->GetProperty("bgcolor"), "10,20,30");
  // The colour is parsed after the constant is replaced: green is the middle number of 10,20,30.
  EXPECT_EQ(form->backgroundColour.green, 20);
}

TEST_F(LoadingTest, DamagedFilesFailTheirLoadCleanly) {
  const std::string good = kMore;
  // Half of the 56 characters leaves "System { defaultkdown : down", so the file ends inside an
  // entry, without its semicolon or the closing brace.
  Write("\\Skins\\cut.skn", good.substr(0, good.size() / 2));
  std::vector<std::uint8_t> corrupt = Packed(good);
  // The damage is of two kinds: a changed byte in the middle of the packed data, and an end that
  // is missing its last three bytes.
  corrupt[corrupt.size() / 2] ^= 0x5A;
  corrupt.resize(corrupt.size() - 3);
  ASSERT_TRUE(WriteDeviceBytes("\\Skins\\corrupt.skz", corrupt));
  // A text that inflates beyond 512 KiB.
  ASSERT_TRUE(WriteDeviceBytes("\\Skins\\huge.skz",
                               Packed("Strings { 1 : \"" + std::string(600 * 1024, 'x') + "\"; }\n")));
  ASSERT_TRUE(WriteDeviceBytes("\\Skins\\empty.skz", {}));
  struct Case {
    const char* file;
    // 0 for the plain .skn files, 1 for the compressed .skz files.
    int mode;
  };
  // The huge file is small on the device, because 600 KiB of one letter pack tightly. The limit
  // must therefore act on the inflated size: 600 * 1024 = 614400 bytes against 524288.
  for (const Case& c : {Case{"\\Skins\\cut.skn", 0}, Case{"\\Skins\\corrupt.skz", 1}, Case{"\\Skins\\huge.skz", 1},
                        Case{"\\Skins\\empty.skz", 1}, Case{"\\Skins\\absent.skn", 0}}) {
    SCOPED_TRACE(c.file);
    // Each case gets its own frame, so nothing that one file managed to set can show up in the
    // check of the next.
    SkinFrameImpl frame(manager_->GetDisplay(), nullptr);
    EXPECT_FALSE(forms_.LoadSkinFile(c.file, &frame, c.mode));
    // For the huge file this shows that no shortened part of its text was taken over.
    EXPECT_EQ(frame.GetText(1), nullptr);
  }
}

TEST_F(LoadingTest, ASyntaxErrorInAnIncludedFileNamesThatFile) {
  Write("\\Skins\\top.skn", "Includes { include : broken.skn; }\nStrings { 1 : \"after\"; }\n");
  Write("\\Skins\\broken.skn", "Strings\n{\n  1 : \"one\";\n  2 \"two\";\n}\n");
  // The capture must exist before the load, since the message is written while the file is being
  // read.
  ce::DebugOutputCapture capture;
  EXPECT_TRUE(forms_.LoadSkinFile("\\Skins\\top.skn", frame_.get(), SkinFileLoader::kPlain));
  EXPECT_STREQ(frame_->GetText(1), "after");  // the including file goes on
  bool named = false;
  for (const std::u16string& text : capture.Texts(ce::DebugOutputCapture::kDebugger)) {
    // Narrowing each character is enough here because the file name and the words searched for are
    // plain ASCII.
    const std::string narrow(text.begin(), text.end());
    if (narrow.find("broken.skn") != std::string::npos && narrow.find("line 4") != std::string::npos) named = true;
  }
  EXPECT_TRUE(named);
}

// A 60-byte skin once made a 480 by 100000 form that took seconds and half a gigabyte to load.
TEST_F(LoadingTest, RectanglesBeyondAnyScreenAreRefusedNamingTheElement) {
  Write("\\Skins\\tall.skn",
        "Skins { Tall { coordinates : 0,0,480,100000; Wide { textcoordinates : 0,0,9000,10; } }\n"
        "        Fits { coordinates : 0,0,480,272; } }\n");
  ce::DebugOutputCapture capture;
  ASSERT_TRUE(forms_.LoadSkinFile("\\Skins\\tall.skn", frame_.get(), SkinFileLoader::kPlain));
  SkinNode* tall = frame_->FindFormNode("Tall");
  ASSERT_NE(tall, nullptr);
  // Only the rectangle is dropped. The load succeeds, and the form and its child are still there,
  // just without the refused values.
  EXPECT_FALSE(tall->hasRect);
  ASSERT_EQ(static_cast<SkinFormNode*>(tall)->GetElementNodes().size(), 1u);
  EXPECT_FALSE(static_cast<SkinFormNode*>(tall)->GetElementNodes()[0]->hasTextRect);
  ASSERT_NE(frame_->FindFormNode("Fits"), nullptr);
  EXPECT_TRUE(frame_->FindFormNode("Fits")->hasRect);
  std::vector<std::string> lines;
  for (const std::u16string& text : capture.Texts(ce::DebugOutputCapture::kDebugger)) lines.emplace_back(text.begin(), text.end());
  // Exactly one message for each refused rectangle, in file order, and none for Fits, whose 480 by
  // 272 is accepted.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Tall: coordinates 0,0,480,100000"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("Wide: textcoordinates 0,0,9000,10"), std::string::npos) << lines[1];
}

// ---- Resource folder search.

struct SearchCase {
  int width;
  int height;
  // The folders in the order they are to be tried, best match first.
  std::vector<std::string> order;
};

TEST_F(LoadingTest, ResolutionFoldersByScreenSize) {
  const std::vector<SearchCase> cases = {
      {240, 320, {"Skin240x320\\", "Skin480x272\\", "Skin320x240\\"}},
      {320, 240, {"Skin320x240\\", "Skin480x272\\", "Skin240x320\\"}},
      {480, 272, {"Skin480x272\\", "Skin320x240\\", "Skin240x320\\"}},
      {800, 480, {"Skin480x272\\", "Skin320x240\\", "Skin240x320\\"}},
  };
  for (const SearchCase& c : cases) {
    // A screen size with a folder of its own gets that folder first. 800 by 480 has none and gets
    // the same order as 480 by 272.
    const char* const* order = ResolutionFoldersFor(c.width, c.height);
    EXPECT_EQ((std::vector<std::string>{order[0], order[1], order[2]}), c.order) << c.width << "x" << c.height;
  }
}

TEST_F(LoadingTest, SearchOrderOfTheFolders) {
  // Starts from the current settings, so that only the screen is changed. At 240 by 320 the folder
  // Skin240x320 leads the search, which the checks below rely on.
  ce::DeviceConfig device = ce::GetDeviceConfig();
  device.screenWidth = 240;
  device.screenHeight = 320;
  device.workArea = {0, 0, 240, 320};
  ce::SetDeviceConfig(device);
  // The first text is the base folder, used when the caller passes none, and the second a
  // subfolder inside each skin folder. They are simply joined to the path, so both bring their own
  // backslash.
  manager_->SetSkinTexts("\\Base\\", "de\\");
  Write("\\Base\\Skin480x272\\de\\r.png", "x");
  Write("\\Base\\SkinP\\de\\r.png", "x");
  // Skin240x320 is tried first but has no such file. Skin480x272 comes next and wins over SkinP,
  // which also holds one.
  EXPECT_EQ(ResolveSkinFilePath("r.png", nullptr), "\\Base\\Skin480x272\\de\\r.png");
  // Absolute names as they are, found or not.
  EXPECT_EQ(ResolveSkinFilePath("\\Else\\x.png", nullptr), "\\Else\\x.png");
  EXPECT_EQ(ResolveSkinFilePath("C:x.png", nullptr), "C:x.png");
  // The folder of the last find is tried first.
  manager_->SetSkinTexts(nullptr, nullptr);
  ResetSkinFileSearch();
  Write("\\F\\SkinP\\a.png", "x");
  Write("\\F\\SkinP\\b.png", "x");
  Write("\\F\\Skin240x320\\b.png", "x");
  // a.png exists only in SkinP, so this find makes SkinP the folder to try first. That is why
  // b.png is then taken from there, although Skin240x320 holds one too.
  EXPECT_EQ(ResolveSkinFilePath("a.png", "\\F\\"), "\\F\\SkinP\\a.png");
  EXPECT_EQ(ResolveSkinFilePath("b.png", "\\F\\"), "\\F\\SkinP\\b.png");
  ResetSkinFileSearch();
  // With the memory cleared the usual order applies again, and the same request gives the other
  // file.
  EXPECT_EQ(ResolveSkinFilePath("b.png", "\\F\\"), "\\F\\Skin240x320\\b.png");
  // A relative name that is found nowhere gives an empty path, unlike the absolute names above,
  // which come back unchanged.
  EXPECT_EQ(ResolveSkinFilePath("none.png", "\\F\\"), "");
  // Last, the program's own folder (that of its module path).
  Write("\\Storage\\Velomar\\SkinP\\program.png", "x");
  EXPECT_EQ(ResolveSkinFilePath("program.png", "\\F\\"), "\\Storage\\Velomar\\SkinP\\program.png");
  // The screen settings outlive the test, so the small screen is put back for those that follow.
  UseSmallScreen();
}

// ---- Forms.

class FormBuildTest : public LoadingTest {
 protected:
  void SetUp() override {
    LoadingTest::SetUp();
    // Each form serves one case: Main embeds Panel, Panel has a hidden and a visible element that
    // both ask for the focus, Free has no coordinates, Loop embeds itself, and Broken mixes an
    // unknown class with a good one.
    Write("\\Skins\\forms.skn", R"(Skins
{
  Main { coordinates : 0,0,320,240; Inner { form : Panel; } Label { class : skintext; text : hi; } }
  Panel { coordinates : 10,10,100,50;
          A { class : skincontainer; enablefocus : 1; visibility : hidden; setfocusonload : 1; }
          B { class : skincontainer; enablefocus : 1; setfocusonload : 1; } }
  Free { Label { class : skintext; text : free; } }
  Loop { Again { form : Loop; } }
  Broken { Odd { class : nosuchclass; } Fine { class : skintext; } }
}
)");
    // The unopened frame of LoadingTest is not wanted here; forms are built into the opened frame
    // that real() returns.
    frame_.reset();
    ASSERT_TRUE(forms_.LoadSkinFile("\\Skins\\forms.skn", real(), SkinFileLoader::kPlain));
  }

  // The main frame of the fixture, opened, as the forms' frame.
  SkinFrameImpl* real() { return FrameTest::frame_; }

  SkinElementFactory factory_;
};

TEST_F(FormBuildTest, BuildingReusingMovingAndDestroying) {
  SkinContainer* root = real()->GetRootContainer();
  ASSERT_TRUE(forms_.BuildForm("Main", &factory_, nullptr, nullptr, real(), root, false, false, nullptr));
  SkinElement* main = static_cast<SkinFormNode*>(real()->FindFormNode("Main"))->GetBuiltRoot();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetParent(), root);
  // Remembered to show that building again adds no second root beside the first.
  const int children = root->GetChildCount();
  // Again into the same parent: the same root stays.
  ASSERT_TRUE(forms_.BuildForm("Main", &factory_, nullptr, nullptr, real(), root, false, false, nullptr));
  EXPECT_EQ(static_cast<SkinFormNode*>(real()->FindFormNode("Main"))->GetBuiltRoot(), main);
  EXPECT_EQ(root->GetChildCount(), children);
  // The embedded form counts as built: building it moves its root here.
  SkinElement* panel = static_cast<SkinFormNode*>(real()->FindFormNode("Panel"))->GetBuiltRoot();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetParent(), main);
  ASSERT_TRUE(forms_.BuildForm("Panel", &factory_, nullptr, nullptr, real(), root, false, false, nullptr));
  EXPECT_EQ(static_cast<SkinFormNode*>(real()->FindFormNode("Panel"))->GetBuiltRoot(), panel);
  EXPECT_EQ(panel->GetParent(), root);
  // The focus went past the hidden element to the next that asked for it.
  ASSERT_NE(real()->GetFocusedElement(), nullptr);
  EXPECT_STREQ(real()->GetFocusedElement()->GetName(), "B");

  EXPECT_TRUE(forms_.DestroyForm("Main", real(), true));
  EXPECT_EQ(static_cast<SkinFormNode*>(real()->FindFormNode("Main"))->GetBuiltRoot(), nullptr);
  EXPECT_TRUE(forms_.DestroyForm("Main", real(), true));  // not built: nothing to do
  // A known form that was never built counts as destroyed, whereas a name without a form node
  // fails.
  EXPECT_TRUE(forms_.DestroyForm("Free", real(), false));
  EXPECT_FALSE(forms_.DestroyForm("Unknown", real(), false));
}

TEST_F(FormBuildTest, TheCallersRectangleAppliesOnlyWithoutCoordinates) {
  SkinContainer* root = real()->GetRootContainer();
  SkinRect given{20, 119, 30, 79};
  // Free has no coordinates in the file, so the caller's rectangle becomes its own.
  ASSERT_TRUE(forms_.BuildForm("Free", &factory_, nullptr, nullptr, real(), root, false, false, &given));
  EXPECT_EQ(static_cast<SkinFormNode*>(real()->FindFormNode("Free"))->GetBuiltRoot()->GetRect(), given);
  SkinRect other{0, 9, 0, 9};
  // The rectangle is passed both ways: Panel's 10,10,100,50 wins and overwrites the variable with
  // right 10 + 100 - 1 = 109 and bottom 10 + 50 - 1 = 59. A caller that reuses the variable
  // afterwards has the form's rectangle, not its own.
  ASSERT_TRUE(forms_.BuildForm("Panel", &factory_, nullptr, nullptr, real(), root, false, false, &other));
  EXPECT_EQ(other, (SkinRect{10, 109, 10, 59}));  // the form's own, handed back
}

TEST_F(FormBuildTest, BrokenAndSelfReferringFormsAreRefused) {
  SkinContainer* root = real()->GetRootContainer();
  // The child that refers to its own form is refused; the form reports it.
  EXPECT_FALSE(forms_.BuildForm("Loop", &factory_, nullptr, nullptr, real(), root, false, false, nullptr));
  // A false result does not mean that nothing was built. The root exists and is recorded in the
  // form node, so it still has to be destroyed like that of any other form.
  SkinElement* loop = static_cast<SkinFormNode*>(real()->FindFormNode("Loop"))->GetBuiltRoot();
  ASSERT_NE(loop, nullptr);
  // The inner reference made nothing, which is also what ends the recursion after one level.
  EXPECT_EQ(static_cast<SkinContainer*>(loop)->GetChildCount(), 0);
  // An unknown class is skipped; the rest is made.
  EXPECT_FALSE(forms_.BuildForm("Broken", &factory_, nullptr, nullptr, real(), root, false, false, nullptr));
  SkinElement* broken = static_cast<SkinFormNode*>(real()->FindFormNode("Broken"))->GetBuiltRoot();
  ASSERT_NE(broken, nullptr);
  // The one child is Fine. An element that fails does not stop the ones after it.
  EXPECT_EQ(static_cast<SkinContainer*>(broken)->GetChildCount(), 1);
  EXPECT_FALSE(forms_.BuildForm("Unknown", &factory_, nullptr, nullptr, real(), root, false, false, nullptr));
  // Main is a good form, so only the null factory can be the cause of this refusal.
  EXPECT_FALSE(forms_.BuildForm("Main", nullptr, nullptr, nullptr, real(), root, false, false, nullptr));
}

// A factory whose form roots log the form-shown notices they get.
class NoticeFactory : public SkinElementFactory {
 public:
  class Root : public SkinContainer {
   public:
    explicit Root(std::vector<int>& notices) : notices_(notices) {}
    // Logs the notice and then passes it on, so the root still behaves as an ordinary container.
    void NotifyFormShown(int how) override {
      notices_.push_back(how);
      SkinContainer::NotifyFormShown(how);
    }

   private:
    // Belongs to the factory, which must therefore outlive every notice that one of its roots can
    // get.
    std::vector<int>& notices_;
  };
  // Only the node of a form gets the logging root. Containers inside a form, and calls without a
  // node, go to the normal factory, so the list holds notices of form roots alone.
  SkinContainer* CreateContainer(SkinNode* node) override {
    return node && node->IsFormNode() ? new Root(notices) : SkinElementFactory::CreateContainer(node);
  }
  std::vector<int> notices;
};

TEST_F(FormBuildTest, TheFormShownNoticeTellsNewFromReused) {
  NoticeFactory factory;
  SkinContainer* root = real()->GetRootContainer();
  ASSERT_TRUE(forms_.BuildForm("Free", &factory, nullptr, nullptr, real(), root, false, false, nullptr));
  ASSERT_TRUE(forms_.BuildForm("Free", &factory, nullptr, nullptr, real(), root, false, false, nullptr));
  // 1 tells that the root was newly made, 2 that an existing one was shown again.
  EXPECT_EQ(factory.notices, (std::vector<int>{1, 2}));
  // A screen's form object is bound to the root it gets.
  SkinForm screen;
  // The root already exists from the calls above, so this also shows that a form object can be
  // bound to a reused root.
  ASSERT_TRUE(forms_.BuildForm("Free", &factory, &screen, nullptr, real(), root, false, false, nullptr));
  SkinElement* built = static_cast<SkinFormNode*>(real()->FindFormNode("Free"))->GetBuiltRoot();
  EXPECT_EQ(screen.GetElement(), built);
  EXPECT_EQ(built->GetForm(), &screen);
  EXPECT_TRUE(forms_.DestroyForm("Free", real(), false));
  // Destroying the form must clear the link on the screen's side too, because the screen object
  // lives on and would otherwise point to an element that is gone.
  EXPECT_EQ(screen.GetElement(), nullptr);
}

TEST(ElementFactoryTest, ClassNames) {
  SkinElementFactory factory;
  struct Case {
    const char* className;
    int kind;  // -1: none
  };
  // Class names are compared without regard to case. Several names share a kind: the dynamic text
  // counts as a text and the push button as a button. A name this factory does not know gives no
  // element.
  for (const Case& c : {Case{"skincontainer", 1}, Case{"SkinContainer", 1}, Case{"SkinText", 3},
                        Case{"SKINDYNAMICTEXT", 3}, Case{"SkinButton", 4}, Case{"PUSHBUTTON", 4},
                        Case{"launchfromregistrybutton", -1}, Case{"", -1}}) {
    SCOPED_TRACE(c.className);
    SkinNode node(nullptr);
    // The empty name stands for a node without any class property, not for one whose class is
    // empty.
    if (*c.className) node.AddProperty("class", c.className);
    // The caller owns what the factory returns, and null is a normal answer here.
    std::unique_ptr<SkinElement> element(factory.CreateElement(&node));
    EXPECT_EQ(element ? element->GetKind() : -1, c.kind);
  }
  SkinNode classless(nullptr);
  // A node without a class is refused, while no node at all gives a plain container. The two must
  // not be treated alike.
  EXPECT_EQ(factory.CreateContainer(&classless), nullptr);
  std::unique_ptr<SkinContainer> plain(factory.CreateContainer(nullptr));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetKind(), 1);
}

TEST_F(LoadingTest, TheSkinManagerLoadsAMainFrameAndShowsABuiltForm) {
  // The font is generated into the skin's folder, so the text in the compared picture does not
  // depend on the fonts installed on the machine.
  ASSERT_TRUE(WriteGeneratedFont("\\Skins\\sans.bf"));
  Write("\\Skins\\screen.skn", R"(System { framename : Screen; bgcolor : 230,230,230; }
Strings { 10 : "From the strings"; }
Fonts { 0 : "Tahoma,12"; 1 : "sans.bf"; }
Defines { accent : "200,0,0"; }
Skins
{
  Page
  {
    coordinates : 0,0,320,240;
    Title { class : skintext; font : 1; textid : 10; coordinates : 10,10,300,20; textcolor : 0,0,0; }
    Box { class : skincontainer; coordinates : 10,40,140,60; border : 3; bordercolor : $accent$;
          bgcolor : 255,255,255; bgmode : opaque; }
    Inner { class : skintext; font : 1; text : "Bordered"; coordinates : 170,40,140,60; textcolor : $accent$;
            border : 1; bordercolor : 0,0,0; bgcolor : 255,255,200; bgmode : opaque; }
  }
}
)");
  // This goes the whole way through the manager: loading the file makes and opens a new main
  // frame, and texts and forms asked of the manager afterwards come from it.
  ASSERT_EQ(manager_->LoadMainFrame("\\Skins\\screen.skn", 0), SkinManager::kOk);
  auto* frame = static_cast<SkinFrameImpl*>(manager_->GetMainFrame());
  ASSERT_TRUE(frame->IsOpened());
  EXPECT_STREQ(manager_->GetText(10), "From the strings");
  FormBuildRequest request;
  request.name = "Page";
  request.repaint = true;
  ASSERT_EQ(manager_->LoadForm(request), SkinManager::kOk);
  ASSERT_NE(manager_->FindNodeElement("Page"), nullptr);
  // Painting happens in the message loop, so the screen can only be compared after the loop has
  // run.
  ce::RunUntilIdle();
  EXPECT_EQ(ScreenDifferences("loaded_form.png"), 0);
  EXPECT_EQ(manager_->UnloadForm("Page", 1), SkinManager::kOk);
  // After unloading, the node must no longer lead to its former root.
  EXPECT_EQ(manager_->FindNodeElement("Page"), nullptr);
}

}  // namespace
