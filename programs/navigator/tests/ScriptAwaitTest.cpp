// The program's "await" script command: it waits in real time for a text that another program
// writes into a file, gives up after its seconds with the reason, and refuses malformed lines.
// Its "drive" command on a script's first line, which the script thread may reach before the
// program has made its position manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/PositionManager.h"
#include "programs/navigator/ProgramScriptCommands.h"
#include "support/StandingNmea.h"

namespace {

namespace fs = std::filesystem;

TEST(ScriptAwaitTest, WaitsForTheTextGivesUpAndRefusesMalformedLines) {
  const fs::path file = fs::temp_directory_path() / ("velomar-await-" + std::to_string(getpid()) + ".log");
  fs::remove(file);
  ProgramScriptCommands commands;
  std::string why;

  // Written after the wait began, in two steps: only the second holds the text.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ofstream(file) << "greeting\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ofstream(file, std::ios::app) << "reported 1\n";
  });
  EXPECT_TRUE(commands.Await({"await", file.string(), "reported 1", "10"}, why)) << why;
  writer.join();

  EXPECT_FALSE(commands.Await({"await", file.string(), "farewell", "0"}, why));
  EXPECT_NE(why.find("farewell"), std::string::npos) << why;

  const std::vector<std::vector<std::string>> malformed = {
      {"await", file.string()}, {"await", file.string(), ""}, {"await", file.string(), "x", "-1"},
      {"await", file.string(), "x", "1s"}, {"await", file.string(), "x", "1", "2"}};
  for (const auto& words : malformed) {
    SCOPED_TRACE(words.size());
    why.clear();
    EXPECT_FALSE(commands.Await(words, why));
    EXPECT_FALSE(why.empty());
  }
  fs::remove(file);
}

// The script starts with the display, before the program makes its components: on a loaded
// machine a drive on its first line came before the position manager and ended the script.
TEST(ScriptDriveCommandTest, ADriveBeforeThePositionManagerWaitsForItAndNotForAProgramThatEnds) {
  const fs::path log = fs::temp_directory_path() / ("velomar-drive-" + std::to_string(getpid()) + ".nmea");
  std::ofstream(log, std::ios::binary) << StandingNmea(53.5578, 13.2612, 3);
  PositionManager positions;
  {
    ProgramScriptCommands commands;
    bool driven = false;
    std::string why;
    std::thread script([&] { driven = commands.Drive({"drive", log.string()}, why); });
    // The program makes its position manager a moment after the script's first line.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    commands.SetPositionManager(&positions);
    script.join();
    EXPECT_TRUE(driven) << why;
    commands.Detach();
  }
  {
    // A program on its way out makes none: the drive fails at once with the reason.
    ProgramScriptCommands commands;
    bool driven = true;
    std::string why;
    std::thread script([&] { driven = commands.Drive({"drive", log.string()}, why); });
    commands.Detach();
    script.join();
    EXPECT_FALSE(driven);
    EXPECT_NE(why.find("position manager"), std::string::npos) << why;
  }
  fs::remove(log);
}

}  // namespace
