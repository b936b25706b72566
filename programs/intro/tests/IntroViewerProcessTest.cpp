// IntroViewer as a program: headless on a device image with the generated skins (the navigator's
// and the viewer's), in each of the three screen sizes and in both languages. A first start shows
// the welcome page, pages through to the start-screen page and on to the contents page, and Exit
// ends the program; the navigator's settings file then holds `GettingStarted` 1. Every page is kept
// as a picture beside the test program ("intro-pages/"); the welcome page at 480 x 272 is a
// reviewed reference.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/support/DefaultSkinCopy.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

struct IntroViewerScreen {
  int width;
  int height;
  int nextX, nextY;  // the page buttons "Next" and "Exit"
  int exitX, exitY;
};

constexpr IntroViewerScreen kIntroViewerScreens[] = {
    {480, 272, 300, 248, 420, 248}, {320, 240, 200, 216, 280, 216}, {240, 320, 150, 296, 210, 296}};

// The settings file's text without the zero bytes of its UTF-16.
std::string IntroSettingsText(const fs::path& file) {
  std::string text;
  for (char c : FileText(file)) {
    if (c != '\0') text.push_back(c);
  }
  return text;
}

class IntroViewerProcessTest : public ::testing::TestWithParam<const char*> {};

TEST_P(IntroViewerProcessTest, AFirstStartPagesFromTheWelcomePageToTheContents) {
  const std::string language = GetParam();
  const fs::path kept = fs::path(VELOMAR_INTRO_VIEWER).parent_path() / "intro-pages";
  fs::create_directories(kept);
  for (const IntroViewerScreen& screen : kIntroViewerScreens) {
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    SCOPED_TRACE(size);
    const fs::path root = fs::temp_directory_path() / ("velomar-intro-" + std::to_string(getpid()) + "-" + language + size);
    fs::remove_all(root);
    const fs::path program = root / "Storage" / "Velomar";
    const fs::path settings = root / "Storage" / "Settings" / "Navigation";
    fs::create_directories(program / "res" / language);
    fs::create_directories(settings);
    fs::create_symlink(VELOMAR_INTRO_VIEWER, program / "IntroViewer.exe");
    ASSERT_TRUE(CopyDefaultSkin(program));
    if (language != "gb") {
      // The shell's choice, as it hands it over.
      std::string text = "\xFF\xFE";
      for (char c : std::string("[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n\"LangID\"=dword:00000003")) {
        text.push_back(c);
        text.push_back('\0');
      }
      std::ofstream(settings / "Language.reg", std::ios::binary) << text;
    }
    std::ofstream script(root / "run.script");
    const std::string next = "tap " + std::to_string(screen.nextX) + " " + std::to_string(screen.nextY) + "\nidle\n";
    std::vector<std::string> pages;
    for (int page = 1; page <= 8; ++page) {
      pages.push_back(page == 8 ? "contents" : "page" + std::to_string(page));
      script << "idle\nshot " << (root / (pages.back() + ".png")).string() << "\n" << next;
    }
    script << "tap " << screen.exitX << " " << screen.exitY << "\nidle\nwait 500\nquit\n";
    script.close();
    EXPECT_EQ(RunProgram({(program / "IntroViewer.exe").string(), "--root", root.string(), "--screen", size, "--headless",
                          "--script", (root / "run.script").string()},
                         {DeviceNamespace("vintro", language + size)}, 60, root / "errors.txt"),
              0)
        << FileText(root / "errors.txt");
    Picture welcome, second, contents;
    ASSERT_TRUE(welcome.Read(root / "page1.png"));
    ASSERT_TRUE(second.Read(root / "page2.png"));
    ASSERT_TRUE(contents.Read(root / "contents.png"));
    EXPECT_GT(second.Differences(welcome, 0, 0, screen.width, screen.height), 0) << "Next shows another page";
    EXPECT_GT(contents.Differences(second, 0, 0, screen.width, screen.height), 0);
    for (const std::string& page : pages) {
      fs::copy_file(root / (page + ".png"), kept / (language + "-" + size + "-" + page + ".png"),
                    fs::copy_options::overwrite_existing);
    }
    if (language == "gb" && screen.width == 480) {
      EXPECT_EQ(CheckShotAgainstGolden(root / "page1.png", "intro-welcome-480x272.png", {},
                                       fs::path(VELOMAR_SOURCE_DIR) / "programs" / "intro" / "tests" / "data"),
                "");
    }
    // The viewer works on the navigator's settings file.
    const std::string file = IntroSettingsText(settings / "Velomar.reg");
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\Help]\r\n\"GettingStarted\"=dword:00000001"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find(language == "gb" ? "\"LangID\"=dword:00000001" : "\"LangID\"=dword:00000003"), std::string::npos)
        << file;
    fs::remove_all(root);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, IntroViewerProcessTest, ::testing::Values("gb", "de"));

}  // namespace
