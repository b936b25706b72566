// The programs' shared command line and what applying it does to the device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/ProgramOptions.h"

using namespace ce;

namespace {

bool Parse(std::vector<std::string> args, ProgramOptions& options, std::string& error) {
  args.insert(args.begin(), "program");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, &error);
}

}  // namespace

TEST(ProgramOptionsTest, ParsesEveryOptionAndRefusesMalformedOnes) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    int width, height, scale;
    bool headless;
  };
  const Case cases[] = {
      {{}, true, 0, 0, 1, false},
      {{"--screen", "320x240", "--headless", "--script", "s.txt"}, true, 320, 240, 1, true},
      {{"--screen=240x320", "--scale=3"}, true, 240, 320, 3, false},
      {{"--screen", "320"}, false, 0, 0, 1, false},
      {{"--screen", "0x10"}, false, 0, 0, 1, false},
      {{"--scale", "0"}, false, 0, 0, 1, false},
      {{"--root"}, false, 0, 0, 1, false},
      {{"--fast"}, false, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
    ProgramOptions options;
    std::string error;
    EXPECT_EQ(Parse(c.args, options, error), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options.screenWidth, c.width);
    EXPECT_EQ(options.screenHeight, c.height);
    EXPECT_EQ(options.scale, c.scale);
    EXPECT_EQ(options.headless, c.headless);
  }
}

// The screen given on the command line wins over the device file's and reaches the programs it
// starts through their environment, as the window scale does; the file's work area stays when it
// gives one.
TEST(ProgramOptionsTest, TheScreenOptionOverridesTheDeviceFileAndIsInherited) {
  const std::string before = GetDeviceRoot();
  const auto root = std::filesystem::temp_directory_path() / ("options-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  struct Case {
    const char* file;
    RECT workArea;
  };
  const Case cases[] = {
      {"screen = 320x240\n", RECT{0, 0, 800, 480}},
      {"screen = 320x240\nwork area = 0,26,320,240\n", RECT{0, 26, 320, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(root / ".device") << c.file;
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--root", root.string(), "--screen", "800x480", "--headless", "--scale", "2"}, options, error))
        << error;
    ApplyProgramOptions(options);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.top, c.workArea.top);
    EXPECT_EQ(work.right, c.workArea.right);
    ProgramOptions child;
    ASSERT_TRUE(Parse({}, child, error));
    EXPECT_EQ(child.screenWidth, 800) << "a started program inherits the screen";
    EXPECT_EQ(child.scale, 2) << "and the window scale";
    EXPECT_TRUE(child.headless);
    EXPECT_TRUE(child.script.empty());
    ::unsetenv("VELOMAR_SCREEN");
    ::unsetenv("VELOMAR_HEADLESS");
    ::unsetenv("VELOMAR_SCALE");
  }
  SetDeviceRoot(before);
  ResetDeviceConfig();
  std::filesystem::remove_all(root);
}

// The script goes to no started program, except to the one restart that the program asks for;
// that program does not hand it on further by itself.
TEST(ProgramOptionsTest, TheScriptIsHandedOnlyToARestart) {
  const std::string before = GetDeviceRoot();
  ProgramOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"--root", before, "--headless", "--script", "run.txt"}, options, error)) << error;
  ApplyProgramOptions(options);
  ProgramOptions child;
  ASSERT_TRUE(Parse({}, child, error));
  EXPECT_TRUE(child.script.empty());
  HandOnScript();
  ProgramOptions restarted;
  ASSERT_TRUE(Parse({}, restarted, error));
  EXPECT_EQ(restarted.script, "run.txt");
  ApplyProgramOptions(restarted);
  ProgramOptions next;
  ASSERT_TRUE(Parse({}, next, error));
  EXPECT_TRUE(next.script.empty());
  ::unsetenv("VELOMAR_HEADLESS");
  SetDeviceRoot(before);
  ResetDeviceConfig();
}

// A script folder reaches every started program; each headless start takes the script numbered by
// its count of starts on the device root, else the program's plain script, else none. A restart
// is not handed the script of the start before it, so a folder run that restarts moves on.
TEST(ProgramOptionsTest, AScriptFolderScriptsEachStartOfEachProgram) {
  const std::string before = GetDeviceRoot();
  const auto root = std::filesystem::temp_directory_path() / ("scripts-" + std::to_string(::getpid()));
  const auto folder = root / "scripts";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Nav.1.script") << "quit\n";
  std::ofstream(folder / "Nav.3.script") << "quit\n";
  std::ofstream(folder / "Nav.script") << "quit\n";
  std::ofstream(folder / "Other.2.script") << "quit\n";
  const std::string dir = folder.string();
  struct Case {
    const char* program;  // argv[0]
    std::string script;   // chosen for this start
  };
  // The starts in order: Nav three times, Other twice, then Nav with its fourth start.
  const Case cases[] = {
      {"/bin/Nav.exe", dir + "/Nav.1.script"},   {"Nav", dir + "/Nav.script"},
      {"\\x\\Nav.exe", dir + "/Nav.3.script"},   {"Other", ""},
      {"Other.exe", dir + "/Other.2.script"},    {"Nav", dir + "/Nav.script"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // The device root as a started program finds it; headless mode and the folder are inherited.
    std::vector<std::string> args = {c.program, "--root", root.string()};
    if (first) args.insert(args.end(), {"--headless", "--scripts", dir});
    first = false;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, &error)) << error;
    EXPECT_EQ(options.scripts, dir) << "inherited by every started program";
    ApplyProgramOptions(options);
    EXPECT_EQ(options.script, c.script);
    HandOnScript();  // as a restart would
  }
  EXPECT_EQ(ScriptOfStart(dir, "Gone", 1), "");

  // A script given by --script wins, and the start is not counted.
  ProgramOptions own;
  std::string error;
  std::vector<std::string> args = {"Nav", "--root", root.string(), "--script", "own.txt"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ASSERT_TRUE(ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), own, &error));
  ApplyProgramOptions(own);
  EXPECT_EQ(own.script, "own.txt");
  ::unsetenv("VELOMAR_SCRIPT");
  ::unsetenv("VELOMAR_SCRIPTS");
  ::unsetenv("VELOMAR_HEADLESS");
  SetDeviceRoot(before);
  ResetDeviceConfig();
  std::filesystem::remove_all(root);
}
