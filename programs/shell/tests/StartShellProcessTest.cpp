// StartShell as a program on a device of its own, headless, with a fixture skin whose main screen
// has buttons for "LaunchUB" and "Reboot", and the skin tests' launch probe in the navigator's
// place (it notes its starts and the values of the navigator's settings file).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/DevicePrograms.h"
#include "platform/NamedObject.h"
#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "platform/tests/support/Within.h"
#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"

namespace {

namespace fs = std::filesystem;
using ce::testsupport::Within;

constexpr char kShellProcessSkin[] =
    "System\n{\n  framename : \"Start\";\n  Urbexa : \"\\\\Storage\\\\Velomar\\\\VelomarApp.exe\";\n"
    "  UBFrameName : \"Velomar\";\n  UBRegFile : \"velomar.reg\";\n}\n"
    "Forms\n{\n  MainScreen\n  {\n"
    "    Launch { class : skinbutton; coordinates : 0,0,100,40; action : \"PDFU.LaunchUB\"; text : \"Navi\"; }\n"
    "    Reboot { class : skinbutton; coordinates : 200,0,100,40; action : \"PDFU.Reboot\"; text : \"Reboot\"; }\n"
    "  }\n  RebootScreen\n  {\n    Label { class : skintext; coordinates : 0,0,100,20; text : \"Reboot\"; }\n  }\n}\n";

// The test's own windows need no behaviour, only a class, a title and a place in the window order,
// so every message takes the default path.
ce::LRESULT ShellProcessProbeProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  return ce::DefWindowProc(window, message, wParam, lParam);
}

class StartShellProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps tests that run side by side from seeing each other's named
    // objects. It is set before the test joins the device's programs, so that joining happens
    // under this name.
    ce::SetNamedObjectNamespace("vshell-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(ce::JoinDevicePrograms());
    host_ = root_.HostFolder();
    const fs::path program = host_ / "Storage" / "Velomar";
    fs::create_directories(program / "res" / "gb");
    fs::create_directories(host_ / "Storage" / "Settings" / "Navigation");
    // The links put the built programs at the device paths that CreateProcess and the skin's
    // Urbexa entry use.
    fs::create_symlink(VELOMAR_START_SHELL, program / "StartShell.exe");
    fs::create_symlink(SKIN_LAUNCH_PROBE, program / "VelomarApp.exe");
    std::ofstream(program / "Settings.skn") << kShellProcessSkin;
    // The navigator's settings file with a zone of its own.
    const std::string text =
        "[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n\"TimeZone\"=dword:00000005\r\n";
    // The bytes are UTF-16, low byte first, with its byte-order mark. A zero after each character
    // is enough because the text is plain ASCII: "T" becomes 54 00.
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
      bytes.push_back(c);
      bytes.push_back('\0');
    }
    std::ofstream(NavigatorFile(), std::ios::binary) << bytes;
  }
  void TearDown() override {
    // A failed ASSERT leaves a test before its shell has been told to quit, so whatever was
    // started is ended here. For this, the device's process ids are used as host process ids.
    for (ce::DWORD process : started_) kill(static_cast<pid_t>(process), SIGKILL);
    ce::RemoveNamedObjects();
  }
  fs::path NavigatorFile() const { return host_ / "Storage" / "Settings" / "Navigation" / "velomar.reg"; }

  // The handle is what Finish waits on; the id finds the process's frame window and lets TearDown
  // end it.
  struct Run {
    ce::HANDLE process = nullptr;
    ce::DWORD id = 0;
  };
  // With an empty script the shell gets no --script option and runs until something else ends it,
  // so the test has to do that. Every scripted run writes the same shell.script, so a run should
  // be finished before the next scripted one starts. Copying the path character by character into
  // UTF-16 holds for ASCII paths only.
  Run Start(const std::string& script) {
    std::u16string arguments = u"--headless";
    if (!script.empty()) {
      std::ofstream(host_ / "shell.script") << script;
      const std::string path = (host_ / "shell.script").string();
      arguments += u" --script " + std::u16string(path.begin(), path.end());
    }
    ce::PROCESS_INFORMATION info{};
    EXPECT_TRUE(ce::CreateProcess(u"\\Storage\\Velomar\\StartShell.exe", arguments.c_str(), nullptr, nullptr, ce::FALSE,
                                  0, nullptr, nullptr, nullptr, &info));
    // The thread handle has no further use; the process handle stays open and goes to the caller
    // in Run.
    if (info.hThread) ce::CloseHandle(info.hThread);
    started_.push_back(info.dwProcessId);
    return Run{info.hProcess, info.dwProcessId};
  }
  static long Finish(const Run& run) { return FinishProgram(run.process); }
  static ce::HWND FrameOf(ce::DWORD processId) { return ProgramWindowOf(processId, u"SkinFrame"); }
  // Creates a visible window owned by the test process. With class "SkinFrame" and the skin's
  // UBFrameName as title it passes for the navigator's frame.
  static ce::HWND MakeWindow(const char16_t* className, const char16_t* title) {
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = ShellProcessProbeProc;
    wc.lpszClassName = className;
    ce::RegisterClass(&wc);
    return ce::CreateWindowEx(0, className, title, ce::WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }

  ce::TestDeviceRoot root_;
  fs::path host_;
  std::vector<ce::DWORD> started_;
};

TEST_F(StartShellProcessTest, ASecondStartRaisesTheFirstAndEnds) {
  const Run first = Start("");
  ce::HWND window = nullptr;
  ASSERT_TRUE(Within(20000, [&] { return (window = FrameOf(first.id)) != nullptr; }));
  // The probe takes the foreground away from the first shell, so that the window's later return to
  // the front can only be the second start's work. The assertion below secures this starting
  // point.
  const ce::HWND probe = MakeWindow(u"ShellProbe", u"probe");
  ce::SetForegroundWindow(probe);
  ASSERT_EQ(ce::GetDeviceForegroundWindow(), probe);
  const Run second = Start("");
  EXPECT_EQ(Finish(second), 0);
  EXPECT_TRUE(Within(60000, [&] { return ce::GetDeviceForegroundWindow() == window; }));
  EXPECT_EQ(FrameOf(first.id), window) << "the first one runs on";
  // The first shell has no script with a "quit", so its message loop is ended from outside.
  ce::PostMessage(window, ce::WM_QUIT, 0, 0);
  EXPECT_EQ(Finish(first), 0);
  ce::DestroyWindow(probe);
}

// "LaunchUB" with the navigator's frame present starts it and changes no file; without the frame
// it hands the language over and leaves the navigator's zone alone (the shell has none).
TEST_F(StartShellProcessTest, LaunchUBHandsOverOnlyWhileTheNavigatorIsNotRunning) {
  const std::string before = FileText(NavigatorFile());
  // This window is all the first run can see of a running navigator; it must exist before the
  // shell starts and stay until that shell has ended.
  const ce::HWND navigator = MakeWindow(u"SkinFrame", u"Velomar");
  EXPECT_EQ(Finish(Start("idle\ntap 50 20\nidle\nwait 100\nquit\n")), 0);
  // The launched probe is a process of its own and may write its note after the shell has already
  // exited, hence the wait.
  ASSERT_TRUE(Within(10000, [&] { return fs::exists(host_ / "launched-values.txt"); }));
  EXPECT_EQ(FileText(NavigatorFile()), before);
  ce::DestroyWindow(navigator);

  EXPECT_EQ(Finish(Start("idle\ntap 50 20\nidle\nwait 100\nquit\n")), 0);
  // The file is left over from the first run, so its existence proves nothing here; the second
  // start shows only as a second line.
  ASSERT_TRUE(Within(10000, [&] {
    std::ifstream in(host_ / "launched-values.txt");
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines == 2;
  }));
  EXPECT_EQ(FileText(host_ / "launched.txt"), "\n\n") << "started without parameters";
  // The first line has no LangID because nothing was handed over; the second has language 1, while
  // zone 5 from SetUp stands in both.
  EXPECT_EQ(FileText(host_ / "launched-values.txt"),
            "LangID=- TimeZone=dword:00000005 CurrentPsf=-\n"
            "LangID=dword:00000001 TimeZone=dword:00000005 CurrentPsf=-\n");
}

// "Reboot" ends the shell in order (its settings file is saved) and then reboots the device (the
// 500 ms before it are measured on the test clock in ShellAppTest).
TEST_F(StartShellProcessTest, RebootEndsTheShellThenRebootsTheDevice) {
  // The test compares against a count taken beforehand, so only a reboot during this run matters.
  const int reboots = ce::DeviceRebootCount();
  // The scripted clock moves on through the 500 ms before the reboot.
  EXPECT_EQ(Finish(Start("idle\ntap 250 20\nidle\nwait 1000\n")), 0);
  EXPECT_EQ(ce::DeviceRebootCount(), reboots + 1);
  EXPECT_TRUE(fs::exists(host_ / "Storage" / "Settings" / "Navigation" / "VidirOzirur.reg"));
}

}  // namespace

namespace {

// The language screen through taps: the main screen's "Config", the two drop-downs, "Main".
constexpr char kShellConfigSkin[] =
    "System\n{\n  framename : \"Start\";\n  Urbexa : \"\\\\Storage\\\\Velomar\\\\VelomarApp.exe\";\n"
    "  UBFrameName : \"Velomar\";\n  UBRegFile : \"velomar.reg\";\n}\n"
    "Strings\n{\n  20000 : \"1,English\";\n  20001 : \"3,Deutsch\";\n  20100 : \"0,UTC\";\n  20101 : \"1,CET\";\n}\n"
    "Fonts\n{\n  0 : \"Tahoma,12\";\n}\n"
    "Forms\n{\n  MainScreen\n  {\n"
    "    Config { class : skinbutton; coordinates : 0,0,100,40; action : \"MainFU.Config\"; text : \"Config\"; }\n"
    "    Launch { class : skinbutton; coordinates : 200,0,100,40; action : \"PDFU.LaunchUB\"; text : \"Navi\"; }\n"
    "  }\n  ConfigScreen\n  {\n"
    "    LanguageDropDownBox { class : dropdown; coordinates : 10,50,200,30; listbox : LanguageTextListBox;\n"
    "             listboxform : LanguagePopup; droppedcoordinates : 10,80,200,100; }\n"
    "    TimeZoneDropDownBox { class : dropdown; coordinates : 240,50,200,30; listbox : TimeZoneTextListBox;\n"
    "             listboxform : TimeZonePopup; droppedcoordinates : 240,80,200,100; }\n"
    "    Main { class : skinbutton; coordinates : 380,230,100,40; action : \"MainFU.Main\"; text : \"Main\"; }\n"
    "  }\n  RebootScreen\n  {\n"
    "    Label { class : skintext; coordinates : 0,100,480,30; text : \"Restart the device\"; }\n"
    "    Launch { class : skinbutton; coordinates : 200,0,100,40; action : \"PDFU.LaunchUB\"; text : \"Navi\"; }\n"
    "  }\n  LanguagePopup\n  {\n    coordinates : 0,0,200,100;\n"
    "    LanguageTextListBox { class : listbox; coordinates : 0,0,200,100; elemminheight : 30; }\n  }\n"
    "  TimeZonePopup\n  {\n    coordinates : 0,0,200,100;\n"
    "    TimeZoneTextListBox { class : listbox; coordinates : 0,0,200,100; elemminheight : 30; }\n  }\n}\n";

}  // namespace

// German and time zone 1 chosen by taps, "Main" shows the reboot screen, "LaunchUB" hands both
// over; on a fresh shell a visit without a change keeps the shell's zone unset and the
// navigator's zone as it was.
TEST_F(StartShellProcessTest, TheLanguageScreenHandsTheChoiceOverAtTheNextStart) {
  // Replaces the skin SetUp wrote, before any shell has read it.
  std::ofstream(host_ / "Storage" / "Velomar" / "Settings.skn") << kShellConfigSkin;
  // SetUp creates only the "gb" resource folder; the German choice gets its own.
  fs::create_directories(host_ / "Storage" / "Velomar" / "res" / "de");
  const std::string shot = (host_ / "reboot.png").string();
  // The taps in order: Config, the language box, its second row, the zone box, its second row,
  // Main, Launch. Both lists drop at y 80 with rows of 30, so y 125 is 45 down, in the second row:
  // "3,Deutsch" and "1,CET". That gives the LangID 3 and TimeZone 1 expected below, in place of
  // the file's zone 5.
  EXPECT_EQ(Finish(Start("idle\ntap 50 20\nidle\ntap 110 65\nidle\ntap 110 125\nidle\ntap 340 65\nidle\n"
                         "tap 340 125\nidle\ntap 430 250\nidle\nshot " + shot + "\ntap 250 20\nidle\nwait 100\nquit\n")),
            0);
  ASSERT_TRUE(Within(10000, [&] { return fs::exists(host_ / "launched-values.txt"); }));
  EXPECT_EQ(FileText(host_ / "launched-values.txt"), "LangID=dword:00000003 TimeZone=dword:00000001 CurrentPsf=-\n");
  Picture reboot;
  ASSERT_TRUE(reboot.Read(host_ / "reboot.png"));
  fs::copy_file(host_ / "reboot.png", fs::path(VELOMAR_START_SHELL).parent_path() / "shell-reboot-screen.png",
                fs::copy_options::overwrite_existing);
}

TEST_F(StartShellProcessTest, AVisitWithoutAChangeKeepsEveryZone) {
  std::ofstream(host_ / "Storage" / "Velomar" / "Settings.skn") << kShellConfigSkin;
  const std::string shot = (host_ / "main.png").string();
  // Opens Config and leaves by Main at once. Launch lies at 200,0 on both the main and the reboot
  // screen of this skin, so the last tap starts the navigator from either.
  EXPECT_EQ(Finish(Start("idle\ntap 50 20\nidle\ntap 430 250\nidle\nshot " + shot + "\ntap 250 20\nidle\nwait 100\nquit\n")),
            0);
  ASSERT_TRUE(Within(10000, [&] { return fs::exists(host_ / "launched-values.txt"); }));
  EXPECT_EQ(FileText(host_ / "launched-values.txt"), "LangID=dword:00000001 TimeZone=dword:00000005 CurrentPsf=-\n");
  const std::string shell = FileText(host_ / "Storage" / "Settings" / "Navigation" / "VidirOzirur.reg");
  std::string text;
  // Dropping the zero bytes turns the UTF-16 file into searchable ASCII; the byte-order mark stays
  // in front and does not disturb the search.
  for (char c : shell) {
    if (c != '\0') text.push_back(c);
  }
  // No zone stored (or the "none" of -1).
  const std::size_t zone = text.find("\"TimeZone\"=dword:");
  // The searched text is 17 characters long, so the eight hex digits of the value begin at zone +
  // 17.
  EXPECT_TRUE(zone == std::string::npos || text.compare(zone + 17, 8, "FFFFFFFF") == 0) << text;
}
