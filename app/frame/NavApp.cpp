#include "app/frame/NavApp.h"

#include <string>

#include "app/frame/AppCore.h"
#include "app/frame/NavAppObject.h"
#include "foundation/AppServices.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/SingleInstance.h"
#include "foundation/SkinManager.h"
#include "foundation/String.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/ProgramOptions.h"
#include "platform/Sync.h"
#include "platform/Threads.h"
#include "platform/Windows.h"
#include "platform/Winsock.h"

namespace {

constexpr ce::DWORD kMaxPath = 260;

}  // namespace

NavApp::NavApp(AppComponentFactory& factory) : factory_(factory) {
  registeredMessage_ = ce::RegisterWindowMessage(kReadExternDestination);
  if (registeredMessage_ != 0) ce::PostMessage(ce::HWND_BROADCAST, registeredMessage_, 0, 0);
}

NavApp::~NavApp() {
  delete core_;
  delete appObject_;
  // A start that found another instance ends without Cleanup; the handle goes with the object.
  if (instanceMutex_ && instanceMutex_ != ce::INVALID_HANDLE_VALUE) ce::CloseHandle(instanceMutex_);
}

int NavApp::InitInstance() {
  if (!SingleInstance::Claim(instanceMutex_)) return -2;

  ce::WSADATA winsock{};
  if (ce::WSAStartup(ce::MAKEWORD(1, 1), &winsock) != 0) return -2;
  if ((winsock.wVersion & 0xFF) != 1 || (winsock.wVersion >> 8) != 1) {
    ce::WSACleanup();
    return -2;
  }

  appObject_ = new NavAppObject;
  core_ = new AppCore(factory_);
  core_->SetApplication(this);
  appObject_->SetCore(core_);
  const bool initialised = appObject_->InitInstance();
  if (AppServices* services = appObject_->GetServices()) {
    services->SetApplicationName(String(kApplicationName));
    services->GetInstanceRecord().SetModuleInstance(instance_);
  }
  if (SkinManager* skin = appObject_->GetSkinManager()) skin->GetDisplay().SetInstance(instance_);
  if (initialised && core_->Create()) {
    ce::SetThreadPriority(ce::GetCurrentThread(), ce::THREAD_PRIORITY_NORMAL);
    return 0;
  }
  return -1;
}

void NavApp::ExitInstance() {
  if (!core_) return;
  core_->Shutdown();
  // A reboot ends the program on the device; the rest runs only when it did not happen.
  if (appObject_ && appObject_->GetRebootFlag()) RebootDevice();
  delete core_;
  core_ = nullptr;
  if (appObject_) {
    appObject_->ExitInstance();
    delete appObject_;
    appObject_ = nullptr;
  }
}

void NavApp::Cleanup() {
  ce::WSACleanup();
  if (instanceMutex_ != ce::INVALID_HANDLE_VALUE && instanceMutex_) ce::CloseHandle(instanceMutex_);
  instanceMutex_ = nullptr;
}

int WinMain(NavApp& app, ce::HINSTANCE instance, int* exitCode) {
  app.SetModuleInstance(instance);
  // Starts at 0: a start that ends before the loop has no quit message to take a code from.
  int code = 0;
  if (app.InitInstance() != -2) {
    ce::MSG msg{};
    while (ce::GetMessage(&msg, nullptr, 0, 0) > 0) {
      ce::TranslateMessage(&msg);
      // An unregistered message has id 0: only a real id is taken for the external destination.
      if (msg.lParam == 0 && msg.wParam == 0 && app.GetRegisteredMessage() != 0 &&
          msg.message == app.GetRegisteredMessage()) {
        AppCore* core = app.GetCore();
        if (core && core->GetHmi()) core->GetHmi()->ReadExternalDestination();
        // A broadcast reaches each top-level window of the program: the copies that one start
        // posted wait behind this one, and the file is read once for them.
        ce::MSG copy{};
        while (ce::PeekMessage(&copy, nullptr, msg.message, msg.message, ce::PM_NOREMOVE) && copy.wParam == 0 &&
               copy.lParam == 0) {
          ce::PeekMessage(&copy, nullptr, msg.message, msg.message, ce::PM_REMOVE);
        }
        continue;
      }
      ce::DispatchMessage(&msg);
    }
    code = static_cast<int>(msg.wParam);
    app.ExitInstance();
    app.Cleanup();
  }
  if (exitCode) *exitCode = code;
  if (code == NavApp::kRestartExitCode) {
    ce::WCHAR path[kMaxPath] = {};
    ce::GetModuleFileName(nullptr, path, kMaxPath);
    // The new process runs on the same device with the same screen, headless mode and script.
    ce::HandOnScript();
    ce::PROCESS_INFORMATION process{};
    if (ce::CreateProcess(path, u"", nullptr, nullptr, ce::FALSE, ce::CREATE_NEW_CONSOLE, nullptr, nullptr, nullptr,
                          &process)) {
      if (process.hProcess) ce::CloseHandle(process.hProcess);
      if (process.hThread) ce::CloseHandle(process.hThread);
    }
  }
  // The quit message's code is the process's result: a headless script that failed posts a
  // non-zero one, and a run that returned 0 here would pass whatever the script met.
  return code;
}
