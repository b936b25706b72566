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
// starts through their environment; the file's work area stays when it gives one.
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
    ASSERT_TRUE(Parse({"--root", root.string(), "--screen", "800x480", "--headless"}, options, error)) << error;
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
    EXPECT_TRUE(child.headless);
    EXPECT_TRUE(child.script.empty());
    ::unsetenv("VELOMAR_SCREEN");
    ::unsetenv("VELOMAR_HEADLESS");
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
