// The program's "await" script command: it waits in real time for a text that another program
// writes into a file, gives up after its seconds with the reason, and refuses malformed lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "programs/navigator/ProgramScriptCommands.h"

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

}  // namespace
