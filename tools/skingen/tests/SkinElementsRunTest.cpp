// The lists, the scroll bars and both drop-downs of the skin toolkit run headless as a person
// would use them: skinform shows a form with an element list and its scroll bar, a scrolling
// container with its scroll bar, an element drop-down and a text drop-down (in the generated
// default skin's fonts), and a script of the display back end taps, presses keys and drags, with
// a screenshot after every step. The pictures are kept in the build folder
// (skin-element-screens/) for people to look at; the test checks what changed where.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/support/DefaultSkinCopy.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace fs = std::filesystem;

namespace {

// 480 x 272. The list "Cities" (x 8..207, y 28..187) has rows 32 high; its bar is at x 210..219.
// "Mode" (x 232..391, y 28..55) drops its list of 25-pixel rows at y 55; "Colour" (y 64..85 at
// its automatic height) drops its text list of 20-pixel rows at y 85. The container "PaneLines"
// (x 232..463, y 176..263) shows 88 of its 160 pixels of lines; its bar is at x 466..473.
constexpr char kSkin[] = R"skin(// Lists and drop-downs on one form, in the default skin's fonts.
System
{
  framename : "Elements";
  bgcolor : "242,244,247";
  bgmode : "opaque";
  defaultkpush : "enter";
  defaultfocuscolor : "31,111,209";
  defaultfocusbordercolor : "31,111,209";
}
Strings
{
  100 : "Walking";
  101 : "Cycling";
  102 : "Driving";
  103 : "Truck";
}
Fonts
{
  0 : "VMSans16.bf";
  4 : "VMSans13.bf";
}
Skins
{
  Elements
  {
    coordinates : 0,0,480,272;
    bgcolor : "242,244,247";
    bgmode : "opaque";
    Title { class : skintext; coordinates : 8,4,460,20; text : "Lists, scroll bars and drop-downs"; font : 4;
            textcolor : "26,31,36"; }
    Cities { class : listbox; coordinates : 8,28,200,160; elemminheight : 31; distbetweenentries : 1; border : 0; enablefocus : 1;
             nofocusrenderer : 1;
             kup : up; kdown : down; lineseparator : full_line; lineseparatorColor : "184,194,204";
             textcoordinates : 10,8,180,20; textcolor : "26,31,36"; selectedtextcolor : "255,255,255"; bgcolor : "255,255,255"; bgmode : "opaque"; }
    CitiesBar { class : simplescrollbar; coordinates : 210,28,10,160; scrollbarowner : Cities;
                textcolor : "184,194,204"; bgcolor : "221,227,234"; thumbcolor : "31,111,209"; }
    Mode { class : dropdown; coordinates : 232,28,160,28; listbox : ModeList; listboxform : ModePopup;
           firsttextid : 100; lasttextid : 103; kleft : left; kright : right; textcoordinates : 10,6,140,18;
           focussedtextcolor : "255,255,255";
           textcolor : "26,31,36"; bgcolor : "255,255,255"; bgmode : "opaque"; border : 1; bordercolor : "69,80,92"; }
    Colour { class : textdropdownbox; coordinates : 232,64,160,28; listbox : ColourList; listboxform : ColourPopup;
             heightcalculation : automatic; textcolor : "26,31,36"; bgcolor : "255,255,255"; bgmode : "opaque";
             bordercolor : "69,80,92"; }
    Pane { form : PaneLines; }
    PaneBar { class : simplescrollbar; coordinates : 466,176,8,88; scrollbarowner : PaneLines;
              textcolor : "184,194,204"; bgcolor : "221,227,234"; thumbcolor : "31,111,209"; }
  }
  PaneLines
  {
    coordinates : 232,176,232,88;
    viewport : enabled;
    bgcolor : "255,255,255";
    bgmode : "opaque";
    Line1 { class : skintext; coordinates : 6,0,220,20; text : "1 Head north"; textcolor : "26,31,36"; }
    Line2 { class : skintext; coordinates : 6,20,220,20; text : "2 Turn right"; textcolor : "26,31,36"; }
    Line3 { class : skintext; coordinates : 6,40,220,20; text : "3 Keep left"; textcolor : "26,31,36"; }
    Line4 { class : skintext; coordinates : 6,60,220,20; text : "4 Roundabout, 2nd exit"; textcolor : "26,31,36"; }
    Line5 { class : skintext; coordinates : 6,80,220,20; text : "5 Turn left"; textcolor : "26,31,36"; }
    Line6 { class : skintext; coordinates : 6,100,220,20; text : "6 Bear right"; textcolor : "26,31,36"; }
    Line7 { class : skintext; coordinates : 6,120,220,20; text : "7 Turn right"; textcolor : "26,31,36"; }
    Line8 { class : skintext; coordinates : 6,140,220,20; text : "8 Arrive"; textcolor : "26,31,36"; }
  }
  ModePopup
  {
    coordinates : 0,0,160,100;
    ModeList { class : listbox; coordinates : 0,0,160,100; elemminheight : 24; distbetweenentries : 1; border : 0; lineseparator : full_line;
               textcoordinates : 10,4,140,18; textcolor : "26,31,36"; selectedtextcolor : "255,255,255"; bgcolor : "255,255,255"; bgmode : "opaque"; }
  }
  ColourPopup
  {
    coordinates : 0,0,160,82;
    ColourList { class : textlistbox; coordinates : 0,0,160,82; entryheight : 20; coordinatecalculation : listboxowner;
                 textcolor : "26,31,36"; bgcolor : "255,255,255"; }
  }
}
)skin";

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  bool Read(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  }
  // Pixels of the rectangle (x, y, width, height) that differ from the other picture's.
  int Differences(const Picture& other, int x, int y, int w, int h) const {
    if (other.width != width || other.height != height) return -1;
    int count = 0;
    for (int row = y; row < y + h && row < height; ++row) {
      for (int column = x; column < x + w && column < width; ++column) {
        const std::size_t at = (static_cast<std::size_t>(row) * width + column) * 3;
        if (rgb[at] != other.rgb[at] || rgb[at + 1] != other.rgb[at + 1] || rgb[at + 2] != other.rgb[at + 2]) ++count;
      }
    }
    return count;
  }
};

class SkinElementsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("velomar-elements-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    program_ = folder_ / "device" / "Storage" / "Velomar";
    ASSERT_TRUE(CopyDefaultSkin(program_));
    std::ofstream(program_ / "ElementsRun.skn") << kSkin;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  fs::path program_;
};

TEST_F(SkinElementsRunTest, AScriptDrivesTheListsScrollBarsAndDropDowns) {
  const fs::path shots = folder_ / "shots";
  fs::create_directories(shots);
  const auto shot = [&](const char* name) { return "idle\nshot " + (shots / name).string() + "\n"; };
  std::ofstream(folder_ / "run.script")
      << shot("start.png")
      // The third city: selected by the press, executed by the release; the list has the focus.
      << "tap 100 110\n" << shot("list-tapped.png")
      // Down past the last whole row: the next city becomes the top row.
      << "key down\nkey down\nkey down\n" << shot("list-keys.png")
      // The list's thumb dragged back to the top.
      << "press 214 150\nmove 214 100\nmove 214 40\nrelease 214 40\n" << shot("list-dragged.png")
      // The container's thumb dragged to the bottom: the last lines come into view.
      << "press 469 190\nmove 469 230\nmove 469 262\nrelease 469 262\n" << shot("pane-scrolled.png")
      // The element drop-down: opened, and its third entry tapped.
      << "tap 300 41\n" << shot("mode-open.png") << "tap 300 117\n" << shot("mode-picked.png")
      // The right key while closed moves to the next entry.
      << "key right\n" << shot("mode-right.png")
      // The text drop-down: opened, and its second row tapped.
      << "tap 300 74\n" << shot("colour-open.png") << "tap 300 115\n" << shot("colour-picked.png") << "quit\n";
  const std::string command = std::string(VELOMAR_SKINFORM_PROGRAM) + " --root " + (folder_ / "device").string() +
                              " --screen 480x272 --skin ElementsRun.skn" +
                              " --fill 'Cities=Berlin|Hamburg|Munich|Cologne|Frankfurt|Stuttgart|Leipzig|Dresden|Bremen|Hanover'" +
                              " --fill 'ColourList=Red|Green|Blue|Yellow' --script " + (folder_ / "run.script").string() +
                              " Elements 2>" + (folder_ / "errors.txt").string();
  const int status = std::system(command.c_str());
  std::ifstream errorsIn(folder_ / "errors.txt");
  const std::string errors((std::istreambuf_iterator<char>(errorsIn)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;

  std::vector<std::string> names = {"start.png",      "list-tapped.png", "list-keys.png", "list-dragged.png",
                                    "pane-scrolled.png", "mode-open.png", "mode-picked.png", "mode-right.png",
                                    "colour-open.png", "colour-picked.png"};
  std::vector<Picture> pictures(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(pictures[i].Read(shots / names[i])) << names[i];
  }
  const fs::path kept = BesideTestProgram("skin-element-screens");
  fs::create_directories(kept);
  for (const std::string& name : names) fs::copy_file(shots / name, kept / name, fs::copy_options::overwrite_existing);
  const Picture& start = pictures[0];
  const Picture& tapped = pictures[1];
  const Picture& keys = pictures[2];
  const Picture& dragged = pictures[3];
  const Picture& pane = pictures[4];
  const Picture& modeOpen = pictures[5];
  const Picture& modePicked = pictures[6];
  const Picture& modeRight = pictures[7];
  const Picture& colourOpen = pictures[8];
  const Picture& colourPicked = pictures[9];
  EXPECT_EQ(start.width, 480);
  EXPECT_EQ(start.height, 272);
  // The tap moved the selection to the third row; the first rows look as before.
  EXPECT_GT(tapped.Differences(start, 8, 92, 200, 32), 0);
  // The keys paged the list and moved its thumb.
  EXPECT_GT(keys.Differences(tapped, 8, 28, 200, 32), 0);
  EXPECT_GT(keys.Differences(tapped, 210, 28, 10, 160), 0);
  // Dragged back to the top: the rows below Berlin look as at the start (Berlin itself is no
  // longer the selected row).
  EXPECT_GT(dragged.Differences(keys, 8, 28, 200, 160), 0);
  EXPECT_EQ(dragged.Differences(start, 8, 60, 200, 128), 0);
  // The container scrolled; nothing else moved.
  EXPECT_GT(pane.Differences(dragged, 232, 176, 232, 88), 0);
  EXPECT_EQ(pane.Differences(dragged, 0, 0, 230, 272), 0);
  // The popup of the element drop-down covers the container below it, and goes again.
  EXPECT_GT(modeOpen.Differences(pane, 232, 60, 160, 90), 0);
  EXPECT_EQ(modePicked.Differences(pane, 232, 60, 160, 90), 0);
  // The picked entry is shown, and the right key changed it once more.
  EXPECT_GT(modePicked.Differences(pane, 232, 28, 160, 28), 0);
  EXPECT_GT(modeRight.Differences(modePicked, 232, 28, 160, 28), 0);
  // The text drop-down opened below itself and shows the row picked once closed.
  EXPECT_GT(colourOpen.Differences(modeRight, 232, 90, 160, 80), 0);
  EXPECT_EQ(colourPicked.Differences(modeRight, 232, 90, 160, 80), 0);
  EXPECT_GT(colourPicked.Differences(modeRight, 232, 64, 160, 22), 0);

}

}  // namespace
