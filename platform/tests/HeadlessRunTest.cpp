// Headless runs of a real program: a script taps, presses keys, types, waits on the test clock and
// takes screenshots; the program's echo and the pictures show what arrived.
#include <gtest/gtest.h>

#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Script.h"

using namespace ce;

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

class HeadlessRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("headless-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_ / "root");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // With a limit (seconds of real time) a program that does not end is ended: a hang fails the
  // test instead of holding up the suite.
  ProgramRun Start(const std::string& script, const std::string& extra = "", int limit = 0) {
    std::ofstream(folder_ / "script.txt") << script;
    const std::string program = limit > 0 ? "timeout -s KILL " + std::to_string(limit) + " '" VELOMAR_WINDOW_DEMO "'"
                                          : "'" VELOMAR_WINDOW_DEMO "'";
    const std::string command = "cd '" + folder_.string() + "' && " + program + " --root root --headless --script script.txt " +
                                extra + " 2>&1";
    ProgramRun run;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
      const int status = ::pclose(pipe);
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
  }

  struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    unsigned Pixel(int x, int y) const {
      const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
      return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
    }
  };
  Picture Read(const std::string& name) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string path = (folder_ / name).string();
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
      picture.width = static_cast<int>(image.width);
      picture.height = static_cast<int>(image.height);
    }
    return picture;
  }
  std::filesystem::path folder_;
};

bool Has(const std::string& output, const std::string& line) { return output.find(line + "\n") != std::string::npos; }

}  // namespace

// Screen 480x272: the left window covers x 0..239, the right one 240..479; the worker paints a
// green square at 10,10..49,49 of the right window half a second in.
TEST_F(HeadlessRunTest, AScriptDrivesTheProgramAndItsScreenshotsShowWhatWasPainted) {
  const ProgramRun run = Start(
      "# the program starts from a 1 ms timer\n"
      "wait 1\n"
      "tap 10 20\n"
      "tap 300 100\n"
      "key hk3\n"
      "key \"k#\"\n"
      "type \"ab\"\n"
      "shot before.png\n"
      "wait 999\n"
      "shot after.png\n"
      "quit\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"screen 480 272 work 0 0 480 272", "left down 10 20", "left up 10 20", "right down 60 100",
                           "right up 60 100", "left keydown 59 0", "left char 97 0", "left char 98 0",
                           "left timer 1 101000", "worker painted"}) {
    EXPECT_TRUE(Has(run.output, line)) << line << "\n" << run.output;
  }
  EXPECT_TRUE(Has(run.output, "left hotkey 195 " + std::to_string(0xC3 << 16 | 8))) << "hard key 3 only as a hot key";
  EXPECT_FALSE(Has(run.output, "left keydown 195 0"));

  const Picture before = Read("before.png"), after = Read("after.png");
  ASSERT_EQ(before.width, 480);
  ASSERT_EQ(before.height, 272);
  EXPECT_EQ(before.Pixel(5, 5), 0xF80000u);
  EXPECT_EQ(before.Pixel(260, 20), 0x0000F8u) << "the worker has not painted yet";
  ASSERT_EQ(after.width, 480);
  EXPECT_EQ(after.Pixel(260, 20), 0x00FC00u) << "idle waited for the worker";
  EXPECT_EQ(after.Pixel(300, 100), 0x0000F8u);
}

TEST_F(HeadlessRunTest, TheScreenOptionChangesMetricsWorkAreaAndScreenshots) {
  const ProgramRun run = Start("wait 1\nshot small.png\n", "--screen 320x240");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "screen 320 240 work 0 0 320 240")) << run.output;
  const Picture small = Read("small.png");
  EXPECT_EQ(small.width, 320);
  EXPECT_EQ(small.height, 240);
}

// The program ends its loop by itself while the script has commands left: the script thread stops
// before the program's static objects go (the sanitizer build saw it read the freed device root
// while taking a screenshot), the rest of the script is dropped and the program's code stands.
TEST_F(HeadlessRunTest, AProgramThatEndsByItselfEndsTheScriptWithIt) {
  const ProgramRun run = Start("wait 1\nkey esc\nshot late.png\nwait 1000\nshot later.png\ntap 10 20\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "left keydown 27 0")) << run.output;
  EXPECT_EQ(run.output.find("script line"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(folder_ / "late.png"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "later.png"));
}

// A program that sleeps while a message and a repaint wait for it is settled for the script: the
// clock moves on to the sleep's end, after which the message arrives.
TEST_F(HeadlessRunTest, AWaitMovesTheClockThroughASleepWithMessagesWaiting) {
  const ProgramRun run = Start("wait 1\nkey home\nwait 3000\nquit\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "left slept 2000 0")) << run.output;
  EXPECT_TRUE(Has(run.output, "left said 0 0")) << run.output;
}

// A program that pauses on its way out, after the script has ended it (as the navigator pauses
// before hanging up a modem), gets its pause on the test clock and ends; before, nobody moved the
// clock once the script was over and the program never ended. Both ends of a script count: its
// "quit", and its last line.
TEST_F(HeadlessRunTest, AProgramPausingOnItsWayOutEndsAfterTheScript) {
  for (const char* script : {"wait 1\nlinger 1500\nquit 7\n", "wait 1\nlinger 1500\n"}) {
    SCOPED_TRACE(script);
    const ProgramRun run = Start(script, "", 60);
    EXPECT_EQ(run.exitCode, std::string(script).find("quit") != std::string::npos ? 7 : 0) << run.output;
    EXPECT_TRUE(Has(run.output, "lingered 1500")) << run.output;
  }
}

// A program still busy when the settle limit runs out ends the run at the script's line, whether a
// tap waited for its press or a screenshot for the screen: before, the tap went on without its
// release and the screenshot was skipped, and the script carried on once the program settled.
// The demo stays busy for 2 s of real time after a press on its top row, past the limit of 1.5 s
// but within twice it, where the old script went on.
TEST_F(HeadlessRunTest, AProgramStillBusyAtTheSettleLimitEndsTheRunAtTheLineThatWaited) {
  const struct {
    const char* script;
    const char* report;
  } cases[] = {
      {"wait 1\ntap 10 0\ntap 20 30\nquit 5\n", "script line 2: the program did not settle"},
      {"wait 1\npress 10 0\nshot busy.png\ntap 20 30\nquit 5\n", "script line 3: the program did not settle"},
  };
  ::setenv("VELOMAR_SCRIPT_SETTLE_MS", "1500", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const ProgramRun run = Start(c.script, "", 60);
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_TRUE(Has(run.output, c.report)) << run.output;
    EXPECT_FALSE(Has(run.output, "left down 20 30")) << run.output;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "busy.png"));
  }
  ::unsetenv("VELOMAR_SCRIPT_SETTLE_MS");
}

// "quit CODE" ends the program with that code, as the program would end itself.
TEST_F(HeadlessRunTest, QuitEndsTheProgramWithTheScriptsCode) {
  const ProgramRun run = Start("wait 1\nquit 99\ntap 10 20\n");
  EXPECT_EQ(run.exitCode, 99) << run.output;
  EXPECT_FALSE(Has(run.output, "left down 10 20")) << run.output;
}

TEST_F(HeadlessRunTest, ABadLineEndsTheRunWithItsLineNumber) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"wait 1\ntap 10\n", "script line 2: tap wants X Y"},
      {"wait 1\n\n# comment\nkey sc_out\n", "script line 4: no key of the device sends \"sc_out\""},
      {"jump 1 2\n", "script line 1: unknown command \"jump\""},
      {"wait 1\nquit 300\n", "script line 2: quit wants nothing or an exit code from 0 to 255"},
      {"quit 9 9\n", "script line 1: quit wants nothing or an exit code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ProgramRun run = Start(c.script);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

// The demo registers "say" (prints its words, posts their count to the left window) and "refuse"
// (fails). A registered command runs with its words and line, and the program has handled what it
// posted before the next line; a failing one ends the script like a bad line, and nothing after it
// runs.
TEST_F(HeadlessRunTest, RegisteredCommandsRunAndAFailingOneEndsTheScript) {
  const ProgramRun said = Start("wait 1\nsay a \"b c\"  # two words\ntap 10 20\nsay\n");
  EXPECT_EQ(said.exitCode, 0) << said.output;
  const std::string expected =
      "command [say] [a] [b c] line 2\nleft said 2 0\nleft down 10 20\nleft up 10 20\ncommand [say] line 4\n"
      "left said 0 0\n";
  EXPECT_NE(said.output.find(expected), std::string::npos) << said.output;

  const ProgramRun refused = Start("wait 1\nsay first\n\nrefuse now\ntap 10 20\n");
  EXPECT_EQ(refused.exitCode, 2) << refused.output;
  EXPECT_TRUE(Has(refused.output, "script line 4: refuse failed: refused on purpose")) << refused.output;
  EXPECT_TRUE(Has(refused.output, "left said 1 0")) << refused.output;
  EXPECT_FALSE(Has(refused.output, "left down 10 20")) << "the script ended at the failure";
}

// A headless program that its starter gave no script (the navigator that a scripted shell starts)
// has no user at all: it ends when its starter ends, and says so, instead of running until the
// machine stops. The output pipe closes once both programs have ended.
TEST_F(HeadlessRunTest, AHeadlessProgramWithoutAScriptEndsWithTheProgramThatStartedIt) {
  // A copy: a program started by its own program is its replacement, which goes on alone.
  std::filesystem::copy_file(VELOMAR_WINDOW_DEMO, folder_ / "root" / "Demo.exe");
  std::ofstream(folder_ / "script.txt") << "wait 1\nstart \\Demo.exe --headless\nwait 100\nidle\nquit\n";
  const std::string command = "cd '" + folder_.string() + "' && '" VELOMAR_WINDOW_DEMO
                              "' --root root --headless --script script.txt 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  long child = 0;
  bool closed = false;
  // The minute guards against a hang: the started program is then ended by the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!closed && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fileno(pipe), POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t got = ::read(fileno(pipe), buffer, sizeof buffer);
    if (got <= 0) {
      closed = true;
      break;
    }
    output.append(buffer, static_cast<std::size_t>(got));
    const std::size_t started = output.find("started ");
    if (child == 0 && started != std::string::npos) child = std::strtol(output.c_str() + started + 8, nullptr, 10);
  }
  if (!closed && child > 0) ::kill(static_cast<pid_t>(child), SIGKILL);
  const int status = ::pclose(pipe);
  EXPECT_TRUE(closed) << "the started program still runs\n" << output;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  ASSERT_GT(child, 0) << output;
  EXPECT_NE(output.find("Demo: headless without a script, nothing can use it: it ends when the program that started "
                        "it (process "),
            std::string::npos)
      << output;
}

TEST(ScriptTest, RegisteredNamesAreSingleWordsOtherThanTheBuiltInOnes) {
  const auto accept = [](const std::vector<std::string>&, int, std::string&) { return true; };
  EXPECT_TRUE(RegisterScriptCommand("probe-register", accept));
  EXPECT_FALSE(RegisterScriptCommand("probe-register", accept)) << "registered twice";
  for (const char* name : {"tap", "shot", "quit", "", "two words", "\"quoted\"", "#comment"}) {
    EXPECT_FALSE(RegisterScriptCommand(name, accept)) << name;
  }
  EXPECT_FALSE(RegisterScriptCommand("probe-empty", nullptr));

  std::vector<ScriptCommand> commands;
  ScriptError error;
  ASSERT_TRUE(ParseScript("probe-register\n  probe-register x \"y # z\" \"\" # comment\n", commands, error))
      << error.line << ": " << error.message;
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Registered);
  EXPECT_EQ(commands[0].words, std::vector<std::string>{"probe-register"});
  EXPECT_EQ(commands[1].words, (std::vector<std::string>{"probe-register", "x", "y # z", ""}));
  EXPECT_EQ(commands[1].line, 2);

  struct Case {
    const char* script;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"idle\nprobe-register \"open\n", 2, "probe-register: a quote is not closed"},
      {"Probe-Register\n", 1, "unknown command \"Probe-Register\""},
      {"idle\nidle\nprobe-never 1\n", 3, "unknown command \"probe-never\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    commands.clear();
    EXPECT_FALSE(ParseScript(c.script, commands, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.message, c.message);
  }
}

TEST(ScriptTest, KeyNamesGiveTheFirstVirtualKeyOfTheirCode) {
  struct Case {
    const char* name;
    int virtualKey;  // 0: refused
  };
  const Case cases[] = {{"hk1", 0xC1}, {"HK5", 0xC5}, {"k#", 0x3B}, {"hash", 0x3B}, {"left", 0x25},
                        {"enter", 0x0D}, {"add", 0x6A}, {"k/", 0x6F}, {"f1", 0x70},  {"F24", 0x87},
                        {"dayNight", 0x3C}, {"vol-", 0xAE}, {"0x41", 0x41}, {"sc_in", 0}, {"map_up", 0},
                        {"f25", 0},  {"", 0}, {"0x1FF", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE vk = 0;
    std::string error;
    EXPECT_EQ(KeyNameToVirtualKey(c.name, vk, error), c.virtualKey != 0) << error;
    if (c.virtualKey) {
      EXPECT_EQ(vk, c.virtualKey);
    }
  }
}

TEST(ScriptTest, CommandsCommentsAndQuotedText) {
  std::vector<ScriptCommand> commands;
  ScriptError error;
  ASSERT_TRUE(ParseScript("tap 1 2 # press and release\r\n  type \"a # b\"\nwait 10\nkeydown \"k#\"\n", commands, error))
      << error.line << ": " << error.message;
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Tap);
  EXPECT_EQ(commands[1].text, u"a # b");
  EXPECT_EQ(commands[2].milliseconds, 10u);
  EXPECT_EQ(commands[3].virtualKey, 0x3B);
  EXPECT_EQ(commands[3].line, 4);
}
