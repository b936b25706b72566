// The start-screen shell, the program the device shows after power-on:
//   StartShell
// One copy runs (a second start brings the first to the front). Its own settings are those of
// the application "VidirOzirur" in the shared settings folder, beside the navigator's
// "velomar.reg", which it edits to hand values on. The "Reboot" action ends the program in order
// and then reboots the device; a factory reset deletes the settings files in between.
#pragma once

#include <memory>

#include "platform/Types.h"
#include "programs/shell/ShellActions.h"

class ShellApp;
class SkinApplication;

class StartShell {
 public:
  static constexpr ce::UINT kHotKey = 196;  // id and virtual key 0xC4, without modifier
  static constexpr ce::DWORD kRebootDelayMs = 500;
  static constexpr ce::DWORD kRebootOutputBytes = 576;

  StartShell();
  ~StartShell();
  StartShell(const StartShell&) = delete;
  StartShell& operator=(const StartShell&) = delete;

  void SetModuleInstance(ce::HINSTANCE instance) { instance_ = instance; }
  // False ends the program without a message loop.
  bool Init();
  // The orderly end, then the factory reset's deletions and the reboot when asked for; 0.
  int Exit();

  ShellActions& GetActions() { return actions_; }
  ShellApp* GetApp() const { return app_.get(); }

 private:
  ce::HINSTANCE instance_ = nullptr;
  ce::HANDLE instanceMutex_ = nullptr;
  ce::HWND hotKeyWindow_ = nullptr;
  ShellActions actions_;
  std::unique_ptr<SkinApplication> application_;
  std::unique_ptr<ShellApp> app_;
};

// Init, the message loop, Exit; 0.
int StartShellMain(ce::HINSTANCE instance);
