// The programs of one device reach each other's windows: this test process joins a device of its
// own and runs the two-window demo program on it; the demo prints the messages its windows get.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Device.h"
#include "platform/DevicePrograms.h"
#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/NamedObject.h"
#include "platform/Paths.h"
#include "platform/Sync.h"
#include "platform/Windows.h"
#include "platform/Winsock.h"
#include "support/Within.h"

using namespace ce;

namespace {

// A device namespace of this test alone, so that parallel test runs never see each other.
std::string OwnNamespace() {
  return "devprog-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The demo program on this test's device, headless; its output is collected while it runs.
class DemoProgram {
 public:
  explicit DemoProgram(const std::string& ns) {
    const std::string command = "VELOMAR_IPC_NAMESPACE='" + ns + "' '" VELOMAR_WINDOW_DEMO "' --headless 2>&1";
    pipe_ = ::popen(command.c_str(), "r");
    if (pipe_) reader_ = std::thread([this] { Read(); });
  }
  ~DemoProgram() { Close(); }

  // The exit status once it ended.
  int Close() {
    if (reader_.joinable()) reader_.join();
    if (pipe_) {
      status_ = ::pclose(pipe_);
      pipe_ = nullptr;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  std::string Output() {
    std::lock_guard<std::mutex> guard(mutex_);
    return output_;
  }

  bool WaitForLine(const std::string& line) {
    for (int i = 0; i < 1000; ++i) {
      {
        std::lock_guard<std::mutex> guard(mutex_);
        if (output_.find(line + "\n") != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> guard(mutex_);
    ADD_FAILURE() << "no line \"" << line << "\" in:\n" << output_;
    return false;
  }

 private:
  void Read() {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe_)) {
      std::lock_guard<std::mutex> guard(mutex_);
      output_ += buffer;
    }
  }

  FILE* pipe_ = nullptr;
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
  int status_ = -1;
};

BOOL CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

using ce::testsupport::Within;

LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

class DeviceProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetNamedObjectNamespace(OwnNamespace());
    ASSERT_TRUE(JoinDevicePrograms());
  }
  void TearDown() override { RemoveNamedObjects(); }
};

}  // namespace

TEST_F(DeviceProgramsTest, AnotherProgramsWindowsAreFoundNamedAndReached) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ProbeProc;
  wc.lpszClassName = u"Probe";
  RegisterClass(&wc);
  const HWND own = CreateWindowEx(0, u"Probe", u"probe", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  SetForegroundWindow(own);

  DemoProgram demo(OwnNamespace());
  HWND left = nullptr, right = nullptr;
  ASSERT_TRUE(Within(10000, [&] {
    left = FindWindow(u"windowdemo", u"LEFT");  // both names compared without case
    right = FindWindow(nullptr, u"right");
    return left && right;
  }));

  // Enumerated after this process's own window; the owner is the demo, whose module path is
  // its program file on the device.
  const std::vector<HWND> windows = AllWindows();
  ASSERT_GE(windows.size(), 3u);
  EXPECT_EQ(windows.front(), own);
  EXPECT_NE(std::find(windows.begin(), windows.end(), left), windows.end());
  EXPECT_TRUE(IsWindow(left));
  DWORD process = 0;
  EXPECT_NE(GetWindowThreadProcessId(left, &process), 0u);
  EXPECT_NE(process, static_cast<DWORD>(::getpid()));
  WCHAR path[260] = {};
  const DWORD length = GetModuleFileName(reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(process)), path, 260);
  EXPECT_EQ(std::u16string(path, length), u"\\Storage\\Velomar\\WindowDemo.exe");
  EXPECT_EQ(GetModuleFileName(reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(1)), path, 260), 0u)
      << "no such program";

  // Posted messages, one window or all; a broadcast reaches this process's window as well.
  EXPECT_TRUE(PostMessage(left, WM_KEYDOWN, 65, 0));
  EXPECT_TRUE(demo.WaitForLine("left keydown 65 0"));
  EXPECT_TRUE(PostMessage(HWND_BROADCAST, WM_CHAR, 66, 0));
  EXPECT_TRUE(demo.WaitForLine("left char 66 0"));
  EXPECT_TRUE(demo.WaitForLine("right char 66 0"));
  MSG msg{};
  EXPECT_TRUE(PeekMessage(&msg, own, WM_CHAR, WM_CHAR, PM_REMOVE));

  // A data block is copied across and answered; other sent messages do not cross.
  const char block[] = "dial";
  COPYDATASTRUCT cds{1034, sizeof block, const_cast<char*>(block)};
  EXPECT_EQ(SendMessage(left, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1005);
  EXPECT_TRUE(demo.WaitForLine("left copydata 1034 5 100"));
  DWORD_PTR answer = 0;
  EXPECT_EQ(SendMessageTimeout(right, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000, &answer), 1);
  EXPECT_EQ(answer, 1005u);
  EXPECT_EQ(SendMessageTimeout(right, WM_APP, 1, 0, SMTO_NORMAL, 100, &answer), 0);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

  // Brought to the front with its owned windows (the handle's lowest bit): the device's
  // foreground is the demo's window.
  EXPECT_TRUE(BringWindowToTop(right));
  EXPECT_TRUE(SetForegroundWindow(
      reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(right) | 1)));
  EXPECT_TRUE(Within(60000, [&] { return GetDeviceForegroundWindow() == right; }));
  EXPECT_EQ(GetForegroundWindow(), own) << "this program's own foreground stays";

  // Closed, the program ends and its windows are gone for everyone (once its worker, which
  // paints half a second in, is done: the demo does not wait for it at exit).
  EXPECT_TRUE(demo.WaitForLine("worker painted"));
  EXPECT_TRUE(PostMessage(left, WM_CLOSE, 0, 0));
  EXPECT_EQ(demo.Close(), 0) << demo.Output();
  EXPECT_TRUE(Within(60000, [&] { return !IsWindow(left); }));
  EXPECT_EQ(AllWindows(), std::vector<HWND>{own});
  EXPECT_EQ(FindWindow(u"WindowDemo", nullptr), nullptr);
  EXPECT_FALSE(PostMessage(left, WM_KEYDOWN, 65, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(GetDeviceForegroundWindow(), own) << "the ended program's window no longer counts";
  DestroyWindow(own);
}

// The presence of a name counts every holder of the device; each presence descriptor stands for
// one holder, as a second program would.
TEST_F(DeviceProgramsTest, ANamedMutexExistsWhileAnyProgramHoldsIt) {
  bool existed = true;
  const int first = device_programs::JoinNamePresence('M', u"/Storage/Velomar/VelomarApp.exe", &existed);
  ASSERT_GE(first, 0);
  EXPECT_FALSE(existed);
  const int second = device_programs::JoinNamePresence('M', u"/Storage/Velomar/VelomarApp.exe", &existed);
  EXPECT_TRUE(existed);
  ::close(first);
  const int third = device_programs::JoinNamePresence('M', u"/Storage/Velomar/VelomarApp.exe", &existed);
  EXPECT_TRUE(existed) << "the second holder still has it";
  ::close(second);
  ::close(third);

  // CreateMutex of a program: new, then existing (183) while another holder has the name.
  HANDLE mutex = CreateMutex(nullptr, TRUE, u"/Storage/Velomar/VelomarApp.exe");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(mutex);
  const int other = device_programs::JoinNamePresence('M', u"/Storage/Velomar/VelomarApp.exe", &existed);
  EXPECT_FALSE(existed) << "closed with the last handle";
  mutex = CreateMutex(nullptr, TRUE, u"/Storage/Velomar/VelomarApp.exe");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "not owned by the other program, so free here";
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  ::close(other);
}

TEST_F(DeviceProgramsTest, RegisteredMessagesAndRebootsAreTheDevices) {
  const UINT id = RegisterWindowMessage(u"VM_ReadExternDestination");
  EXPECT_GE(id, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage(u"vm_readexterndestination"), id);
  EXPECT_EQ(device_programs::RegisterMessage(u"vm_readexterndestination"), id) << "the device's table holds it";
  EXPECT_NE(RegisterWindowMessage(u"VM_Other"), id);

  const int before = DeviceRebootCount();
  ASSERT_FALSE(RebootEndsProcess()) << "a test process only counts";
  EXPECT_TRUE(KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr));
  EXPECT_EQ(DeviceRebootCount(), before + 1);
}

// A reboot takes every program of the device down at once, without the orderly end that would let
// a program save its settings again; a test process that only watches the device stays. The demo
// runs headless without a script: nothing else would end it.
TEST_F(DeviceProgramsTest, ARebootEndsTheOtherProgramsOfTheDevice) {
  DemoProgram demo(OwnNamespace());
  ASSERT_TRUE(Within(10000, [&] { return FindWindow(u"WindowDemo", u"left") != nullptr; }));
  EXPECT_GE(PowerOffOtherPrograms(), 1);
  EXPECT_EQ(demo.Close(), 0) << "ended at once";
  EXPECT_TRUE(Within(60000, [&] { return FindWindow(u"WindowDemo", u"left") == nullptr; }));
}

TEST(WinsockTest, StartNegotiatesTheVersionAndEachStartNeedsACleanup) {
  struct Case {
    const char* device;
    WORD requested;
    int result;
    WORD version;
  } cases[] = {
      {"", MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
      {"", MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
      {"winsock = 1.0", MAKEWORD(1, 1), 0, MAKEWORD(1, 0)},  // older: the program must refuse it
      {"winsock = 2.2", MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0},
      {"winsock = none", MAKEWORD(1, 1), WSASYSNOTREADY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " asked " + std::to_string(c.requested));
    DeviceConfig config;
    ParseDeviceConfig(c.device, config);
    SetDeviceConfig(config);
    WSADATA data{};
    EXPECT_EQ(WSAStartup(c.requested, &data), c.result);
    if (c.result == 0) {
      EXPECT_EQ(data.wVersion, c.version);
      EXPECT_EQ(WinsockStartCount(), 1);
      EXPECT_EQ(WSACleanup(), 0);
    }
    EXPECT_EQ(WinsockStartCount(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  }
  ResetDeviceConfig();
}
