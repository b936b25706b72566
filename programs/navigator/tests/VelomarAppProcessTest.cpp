// The real program in real processes on a device of the test's own (device root holding the
// program, named-object namespace): the single-instance rule, the restart after exit code 99, the
// reboot after the components went down, the window without --headless, and the exit code of a
// headless script. The stand-ins write their calls into a log that names each process.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/DevicePrograms.h"
#include "platform/NamedObject.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "platform/tests/support/Within.h"
#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"

namespace {

constexpr char16_t kProgram[] = u"\\Storage\\Velomar\\VelomarApp.exe";

using ce::testsupport::Within;

bool ProcessGone(ce::DWORD processId) {
  if (kill(static_cast<pid_t>(processId), 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// The NUL-separated entries of a /proc file of a process.
std::vector<std::string> ProcEntries(ce::DWORD processId, const char* file) {
  std::ifstream in("/proc/" + std::to_string(processId) + "/" + file, std::ios::binary);
  std::vector<std::string> entries;
  std::string entry;
  while (std::getline(in, entry, '\0')) entries.push_back(entry);
  return entries;
}

ce::LRESULT ProbeProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  return ce::DefWindowProc(window, message, wParam, lParam);
}

class VelomarAppProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::SetNamedObjectNamespace("vapp-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(ce::JoinDevicePrograms());
    const std::filesystem::path folder = std::filesystem::path(root_.HostFolder()) / "Storage" / "Velomar";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(VELOMAR_APP_PROGRAM, folder / "VelomarApp.exe");
    ce::AddStorageCard(u"SD");  // the engine's host does not wait for a card
    log_ = root_.HostFolder() + "/standins.log";
    ::setenv("VELOMAR_STANDIN_LOG", log_.c_str(), 1);
    // The recording HMI: these tests watch the start, not the screens.
    ::setenv("VELOMAR_STANDIN", "hmi", 1);
  }
  void TearDown() override {
    for (ce::DWORD process : started_) {
      if (!ProcessGone(process)) kill(static_cast<pid_t>(process), SIGKILL);
    }
    ::unsetenv("VELOMAR_STANDIN_LOG");
    ::unsetenv("VELOMAR_STANDIN");
    ce::RemoveNamedObjects();
  }

  struct Run {
    ce::HANDLE process = nullptr;
    ce::DWORD id = 0;
  };
  Run Start(const char16_t* arguments) {
    ce::PROCESS_INFORMATION info{};
    EXPECT_TRUE(ce::CreateProcess(kProgram, arguments, nullptr, nullptr, ce::FALSE, 0, nullptr, nullptr, nullptr, &info));
    if (info.hThread) ce::CloseHandle(info.hThread);
    started_.push_back(info.dwProcessId);
    return Run{info.hProcess, info.dwProcessId};
  }
  // The exit code once the process ended; -1 when it did not within 20 s.
  static long Finish(const Run& run) { return FinishProgram(run.process); }

  // The program's window shown by the given process (any process: 0).
  static ce::HWND WindowOf(ce::DWORD processId) { return ProgramWindowOf(processId, u"VelomarFrame"); }

  // The calls a process's stand-ins made, without the process id.
  std::vector<std::string> LogOf(ce::DWORD processId) {
    std::ifstream in(log_);
    std::vector<std::string> calls;
    const std::string prefix = std::to_string(processId) + " ";
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(prefix, 0) == 0) calls.push_back(line.substr(prefix.size()));
    }
    return calls;
  }
  bool Logged(ce::DWORD processId, const std::string& call) {
    const auto calls = LogOf(processId);
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  // Started: its HMI started and its window is on the device.
  ce::HWND WaitUntilRunning(ce::DWORD processId) {
    ce::HWND window = nullptr;
    EXPECT_TRUE(Within(20000, [&] { return Logged(processId, "hmi start") && (window = WindowOf(processId)); }))
        << "process " << processId << " did not start";
    return window;
  }

  // Runs the program headless with the script on this device; its exit code and its error output.
  struct ScriptRun {
    int exitCode = -1;
    std::string errors;
  };
  ScriptRun RunScript(const std::string& script) {
    const std::string folder = root_.HostFolder();
    std::ofstream(folder + "/script.txt") << script;
    ScriptRun run;
    run.exitCode = RunProgram({folder + "/Storage/Velomar/VelomarApp.exe", "--headless", "--root", folder, "--script",
                               folder + "/script.txt"},
                              {"VELOMAR_IPC_NAMESPACE=" + ce::NamedObjectNamespace()}, 20, folder + "/errors.txt");
    run.errors = FileText(folder + "/errors.txt");
    return run;
  }

  ce::TestDeviceRoot root_;
  std::string log_;
  std::vector<ce::DWORD> started_;
};

}  // namespace

// The second start raises the first one's window and ends without making anything; its start
// made the first one read the external destination file, once.
TEST_F(VelomarAppProcessTest, ASecondStartRaisesTheFirstAndEnds) {
  const Run first = Start(u"--headless");
  const ce::HWND window = WaitUntilRunning(first.id);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(Logged(first.id, "hmi read destination"));

  ce::WNDCLASS wc{};
  wc.lpfnWndProc = ProbeProc;
  wc.lpszClassName = u"Probe";
  ce::RegisterClass(&wc);
  const ce::HWND probe = ce::CreateWindowEx(0, u"Probe", u"probe", ce::WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                            nullptr, nullptr);
  ce::SetForegroundWindow(probe);
  ASSERT_EQ(ce::GetDeviceForegroundWindow(), probe);

  const Run second = Start(u"--headless");
  EXPECT_EQ(Finish(second), 0);
  EXPECT_TRUE(LogOf(second.id).empty()) << "the second start made no component";
  EXPECT_TRUE(Within(60000, [&] { return ce::GetDeviceForegroundWindow() == window; }));
  EXPECT_TRUE(Within(60000, [&] { return Logged(first.id, "hmi read destination"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto calls = LogOf(first.id);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "hmi read destination"), 1);

  ce::PostMessage(window, ce::WM_CLOSE, 0, 0);
  EXPECT_EQ(Finish(first), 0);
  ce::DestroyWindow(probe);
}

// Exit code 99 starts the program file again in a new process with the same device options and
// no arguments; exit code 0 starts nothing.
TEST_F(VelomarAppProcessTest, ExitCode99StartsTheProgramAgainAndOtherCodesDoNot) {
  const Run first = Start(u"--headless --screen 320x240");
  const ce::HWND window = WaitUntilRunning(first.id);
  ASSERT_NE(window, nullptr);
  ce::PostMessage(window, ce::WM_QUIT, 99, 0);
  EXPECT_EQ(Finish(first), 99) << "the process ends with the quit message's code";

  ce::DWORD restarted = 0;
  ASSERT_TRUE(Within(20000, [&] {
    const ce::HWND w = WindowOf(0);
    if (!w) return false;
    ce::GetWindowThreadProcessId(w, &restarted);
    return restarted != first.id && Logged(restarted, "hmi start");
  }));
  started_.push_back(restarted);
  const std::vector<std::string> arguments = ProcEntries(restarted, "cmdline");
  ASSERT_EQ(arguments.size(), 1u) << "no arguments";
  EXPECT_EQ(std::filesystem::path(arguments[0]).filename(), "VelomarApp.exe");
  const std::vector<std::string> environment = ProcEntries(restarted, "environ");
  for (const std::string& option : {std::string("VELOMAR_SCREEN=320x240"), std::string("VELOMAR_HEADLESS=1"),
                                    "VELOMAR_ROOT=" + root_.HostFolder(), "VELOMAR_IPC_NAMESPACE=" + ce::NamedObjectNamespace()}) {
    EXPECT_NE(std::find(environment.begin(), environment.end(), option), environment.end()) << option;
  }
  ce::WCHAR path[260] = {};
  const ce::DWORD length =
      ce::GetModuleFileName(reinterpret_cast<ce::HMODULE>(static_cast<std::uintptr_t>(restarted)), path, 260);
  EXPECT_EQ(std::u16string(path, length), kProgram);

  ce::PostMessage(WindowOf(restarted), ce::WM_CLOSE, 0, 0);
  EXPECT_TRUE(Within(20000, [&] { return ProcessGone(restarted); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(WindowOf(0), nullptr) << "no program runs after exit code 0";
}

// With a script folder, each start runs its own script: the first ends the program with 99, the
// restart is handed the folder, not the first script, and runs the second, which quits. Without
// the folder the restart would replay the first script and restart for ever.
TEST_F(VelomarAppProcessTest, AScriptFolderGivesTheRestartItsOwnScript) {
  const std::string folder = root_.HostFolder();
  const std::string scripts = folder + "/scripts";
  std::filesystem::create_directories(scripts);
  std::ofstream(scripts + "/VelomarApp.1.script") << "wait 1\nidle\nquit 99\n";
  std::ofstream(scripts + "/VelomarApp.2.script") << "wait 1\nidle\nshot " << folder << "/second.png\nquit\n";
  const int code = RunProgram({folder + "/Storage/Velomar/VelomarApp.exe", "--headless", "--root", folder, "--scripts",
                               scripts},
                              {"VELOMAR_IPC_NAMESPACE=" + ce::NamedObjectNamespace()}, 20, folder + "/errors.txt");
  EXPECT_EQ(code, 99) << FileText(folder + "/errors.txt");
  EXPECT_TRUE(Within(20000, [&] { return std::filesystem::exists(folder + "/second.png"); }))
      << "the restart ran its own script";
  EXPECT_TRUE(Within(20000, [&] { return WindowOf(0) == nullptr; })) << "and quit";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(WindowOf(0), nullptr) << "no third start";
  EXPECT_EQ(FileText(folder + "/.starts-VelomarApp"), "2");
  if (const ce::HWND left = WindowOf(0)) {
    ce::DWORD process = 0;
    ce::GetWindowThreadProcessId(left, &process);
    started_.push_back(process);
  }
}

// With the reboot flag set, the device reboots after the components were destroyed, and the
// program ends there: the components are never deleted.
TEST_F(VelomarAppProcessTest, TheRebootComesAfterTheComponentsWentDownAndEndsTheProgram) {
  ::setenv("VELOMAR_STANDIN", "hmi,dialer,reboot", 1);
  const int reboots = ce::DeviceRebootCount();
  const Run run = Start(u"--headless");
  const ce::HWND window = WaitUntilRunning(run.id);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ce::DeviceRebootCount(), reboots);
  ce::PostMessage(window, ce::WM_CLOSE, 0, 0);
  EXPECT_EQ(Finish(run), 0);
  EXPECT_EQ(ce::DeviceRebootCount(), reboots + 1);
  const auto calls = LogOf(run.id);
  for (const char* destroyed : {"hmi destroy", "dialer destroy"}) {
    EXPECT_NE(std::find(calls.begin(), calls.end(), destroyed), calls.end()) << destroyed;
  }
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                           [](const std::string& call) { return call.find(" delete") != std::string::npos; }));
}

// A failing start ends the program by itself with 0, and nothing starts again.
TEST_F(VelomarAppProcessTest, AFailingStartEndsTheProgramWithoutRestart) {
  ::setenv("VELOMAR_STANDIN", "hmi,dialer,fail=dialer.start", 1);
  const Run run = Start(u"--headless");
  EXPECT_EQ(Finish(run), 0);
  const auto calls = LogOf(run.id);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "dialer start"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "hmi start"), calls.end());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(WindowOf(0), nullptr);
}

// Without --headless the program opens its window on the display (SDL's dummy driver here) and
// ends with 0 when the window is closed.
TEST_F(VelomarAppProcessTest, WithADisplayTheWindowOpensAndClosingItEndsTheProgram) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::unsetenv("VELOMAR_HEADLESS");
  const Run run = Start(u"--screen 320x240");
  ::unsetenv("SDL_VIDEODRIVER");
  const ce::HWND window = WaitUntilRunning(run.id);
  ASSERT_NE(window, nullptr);
  ce::PostMessage(window, ce::WM_CLOSE, 0, 0);
  EXPECT_EQ(Finish(run), 0);
}

// The program's exit code is the script's: a line the script does not know (found before the
// program starts) and a command that fails while the program runs end it with 2 and the line's
// number, so a broken script fails its run; so do the program's own commands given wrong words or a
// drive that cannot be read. A quit while a drive runs ends the program with 0.
TEST_F(VelomarAppProcessTest, AHeadlessScriptThatFailsEndsTheProgramWithItsCode) {
  struct Case {
    const char* script;
    int exitCode;
    const char* message;  // empty: none
  };
  // A drive of a minute, one fix a second.
  const std::string drive = root_.HostFolder() + "/drive.nmea";
  {
    std::ofstream log(drive);
    for (int second = 0; second < 60; ++second) {
      log << "$GPRMC,1200" << (second < 10 ? "0" : "") << second
          << ".00,A,5336.7709,N,01321.0478,E,20.0,37.9,010524,,,A\n";
    }
  }
  const std::string guidance = root_.HostFolder() + "/g.txt";
  const Case cases[] = {
      {"wait 1\nfrobnicate 1 2\nquit\n", 2, "script line 2: unknown command \"frobnicate\""},
      {"wait 1\nidle\nshot no-such-folder/menu.png\nquit\n", 2, "script line 3: cannot write no-such-folder/menu.png"},
      {"wait 1\nquit\n", 0, ""},
      {"wait 1\nroute 53.43\nquit\n", 2, "script line 2: route failed"},
      {"wait 1\nroute 53.43 north\nquit\n", 2, "script line 2: route failed"},
      {"wait 1\nwait 100\ndrive no-such-drive.nmea\nquit\n", 2,
       "script line 3: drive failed: cannot read no-such-drive.nmea"},
      {"wait 1\ndrive DRIVE +7:12\nquit\n", 2, "script line 2: drive failed"},
      // Quit in the middle of the drive: the drive's thread is joined and the program ends with 0.
      {"wait 1\nwait 2000\ndrive DRIVE +07:12\nwait 1500\nguidance GUIDANCE\nquit\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string script = c.script;
    for (const auto& [name, path] : {std::pair<std::string, std::string>{"DRIVE", drive}, {"GUIDANCE", guidance}}) {
      if (const std::size_t at = script.find(name); at != std::string::npos) script.replace(at, name.size(), path);
    }
    const ScriptRun run = RunScript(script);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    if (*c.message) {
      EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    } else {
      EXPECT_EQ(run.errors.find("script line"), std::string::npos) << run.errors;
    }
  }
  // The guidance line of the drive read the fix of its second second, shifted.
  EXPECT_NE(FileText(guidance).find("utc=2024-05-01 19:12:01 UTC date-valid=1"), std::string::npos)
      << FileText(guidance);
}
