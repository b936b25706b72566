// A second IntroViewer on the same device brings the running one's window to the front and ends
// at once; the first one runs on until it is ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/DevicePrograms.h"
#include "platform/NamedObject.h"
#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "platform/tests/support/Within.h"
#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"

namespace {

using ce::testsupport::Within;

// A window that does nothing of its own; it is there to hold the foreground.
ce::LRESULT IntroSecondStartProbeProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  return ce::DefWindowProc(window, message, wParam, lParam);
}

TEST(IntroViewerSecondStart, RaisesTheFirstAndEnds) {
  // The process id keeps the named objects apart from those of another test run at the same time.
  ce::SetNamedObjectNamespace("vintro-second-" + std::to_string(::getpid()));
  ce::TestDeviceRoot root;
  ASSERT_TRUE(ce::JoinDevicePrograms());
  const std::filesystem::path program = std::filesystem::path(root.HostFolder()) / "Storage" / "Velomar";
  std::filesystem::create_directories(program);
  ASSERT_TRUE(CopyDefaultSkin(program));
  std::filesystem::create_symlink(VELOMAR_INTRO_VIEWER, program / "IntroViewer.exe");

  ce::PROCESS_INFORMATION first{};
  ASSERT_TRUE(ce::CreateProcess(u"\\Storage\\Velomar\\IntroViewer.exe", u"--headless", nullptr, nullptr, ce::FALSE, 0,
                                nullptr, nullptr, nullptr, &first));
  // Only the process handle is needed later, to wait for the end.
  if (first.hThread) ce::CloseHandle(first.hThread);
  ce::HWND window = nullptr;
  // The lambda also keeps the window it finds, for the checks further down.
  EXPECT_TRUE(Within(20000, [&] { return (window = ProgramWindowOf(first.dwProcessId, u"SkinFrame")) != nullptr; }));

  ce::WNDCLASS wc{};
  wc.lpfnWndProc = IntroSecondStartProbeProc;
  wc.lpszClassName = u"IntroProbe";
  ce::RegisterClass(&wc);
  const ce::HWND probe =
      ce::CreateWindowEx(0, u"IntroProbe", u"probe", ce::WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // With the probe in front, the first viewer's window can be seen to come forward again after the
  // second start.
  ce::SetForegroundWindow(probe);
  ASSERT_EQ(ce::GetDeviceForegroundWindow(), probe);

  ce::PROCESS_INFORMATION second{};
  ASSERT_TRUE(ce::CreateProcess(u"\\Storage\\Velomar\\IntroViewer.exe", u"--headless 9003", nullptr, nullptr, ce::FALSE,
                                0, nullptr, nullptr, nullptr, &second));
  if (second.hThread) ce::CloseHandle(second.hThread);
  EXPECT_EQ(FinishProgram(second.hProcess), 0);
  // The test for a null window keeps a missing window from matching a missing foreground window.
  EXPECT_TRUE(Within(60000, [&] { return window && ce::GetDeviceForegroundWindow() == window; }));
  EXPECT_EQ(ProgramWindowOf(first.dwProcessId, u"SkinFrame"), window) << "the first one runs on";

  // The quit message ends the first viewer's message loop, so it should finish by itself with 0.
  if (window) ce::PostMessage(window, ce::WM_QUIT, 0, 0);
  const long code = FinishProgram(first.hProcess);
  // A code of -1 is taken as not ended: the process is killed so that it does not outlive the
  // test, and the check below still fails.
  if (code == -1) kill(static_cast<pid_t>(first.dwProcessId), SIGKILL);
  EXPECT_EQ(code, 0);
  ce::DestroyWindow(probe);
  ce::RemoveNamedObjects();
}

}  // namespace
