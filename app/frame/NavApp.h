// The entry of the navigation program: the single-instance rule, the start of Winsock, the window
// message through which a second start hands work to the running instance, the message loop, and
// the end of the process with its optional restart and device reboot.
//
// Constructing the NavApp registers "VM_ReadExternDestination" and posts it to every top-level
// window of the device, so that every start, also one that ends at once because an instance
// already runs, tells a running instance to read the external destination file.
#pragma once

#include "platform/Types.h"

class AppComponentFactory;
class AppCore;
class NavAppObject;

class NavApp {
 public:
  static constexpr const char16_t* kReadExternDestination = u"VM_ReadExternDestination";
  // The application name: the settings key and the settings file.
  static constexpr const char* kApplicationName = "Velomar";
  // The exit code after which the program starts itself again.
  static constexpr int kRestartExitCode = 99;

  // The factory makes the application core's components; it must outlive the NavApp.
  explicit NavApp(AppComponentFactory& factory);
  NavApp(const NavApp&) = delete;
  NavApp& operator=(const NavApp&) = delete;
  virtual ~NavApp();

  // 0 started; -1 the objects exist but the component creation failed (the loop still runs and
  // ends through the core's quit); -2 no start (another instance runs, or Winsock is unusable).
  virtual int InitInstance();
  // Takes the application core down, reboots when asked to, deletes the core and the
  // application object.
  virtual void ExitInstance();
  // Ends Winsock and closes the instance mutex.
  virtual void Cleanup();

  ce::UINT GetRegisteredMessage() const { return registeredMessage_; }
  AppCore* GetCore() const { return core_; }
  NavAppObject* GetAppObject() const { return appObject_; }
  void SetModuleInstance(ce::HINSTANCE instance) { instance_ = instance; }

 private:
  AppComponentFactory& factory_;
  ce::UINT registeredMessage_ = 0;
  ce::HANDLE instanceMutex_ = nullptr;
  AppCore* core_ = nullptr;
  NavAppObject* appObject_ = nullptr;
  ce::HINSTANCE instance_ = nullptr;
};

// Runs the program on the calling thread: InitInstance, the message loop, ExitInstance, Cleanup
// and the restart after exit code 99. Returns the quit message's exit code (0 when the loop never
// ran), which also goes to *exitCode.
int WinMain(NavApp& app, ce::HINSTANCE instance, int* exitCode = nullptr);
