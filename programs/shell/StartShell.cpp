/*
 * Runs the shell from its single-instance claim to its end or the device's reboot. Init builds the
 * application, then the ShellApp on top of it, and Exit takes them down in reverse. The flags in
 * actions_, which outlives both, tell Exit whether to delete files and reboot afterwards. Exit may
 * be called after a failed Init and more than once.
 */
#include "programs/shell/StartShell.h"

#include <vector>

#include "foundation/AppServices.h"
#include "foundation/SingleInstance.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Sync.h"
#include "platform/Threads.h"
#include "platform/Windows.h"
#include "programs/shell/FactoryResetAction.h"
#include "programs/shell/ShellApp.h"
#include "skin/SkinForm.h"

StartShell::StartShell() = default;

StartShell::~StartShell() {
  Exit();
  // Closed only after Exit, so the claim lasts through the factory deletions.
  if (instanceMutex_) ce::CloseHandle(instanceMutex_);
}

bool StartShell::Init() {
  ce::SetThreadPriority(ce::GetCurrentThread(), ce::THREAD_PRIORITY_ABOVE_NORMAL);
  if (!SingleInstance::Claim(instanceMutex_, false, true)) return false;

  application_ = std::make_unique<SkinApplication>();
  if (!application_->InitInstance()) return false;
  app_ = std::make_unique<ShellApp>(actions_);
  actions_.SetSettings(&app_->GetSettings());

  AppServices* services = application_->GetServices();
  SkinManager* skin = application_->GetSkinManager();
  if (!services || !skin) return false;
  services->SetApplicationName(String(u"VidirOzirur"));
  services->GetInstanceRecord().SetModuleInstance(instance_);
  services->Init();
  skin->GetDisplay().SetInstance(instance_);
  // Registered before Start, which loads the skin and opens the first screen.
  skin->RegisterActionTarget(ShellActions::kTargetName, &actions_);

  if (!app_->Start()) return false;
  if (SkinForm* form = skin->GetActiveForm()) {
    hotKeyWindow_ = form->GetWindow();
    ce::RegisterHotKey(hotKeyWindow_, kHotKey, 0, kHotKey);
  }
  return true;
}

int StartShell::Exit() {
  // The second call, from the destructor, ends here, so the deletions and the reboot are not
  // repeated.
  if (!application_) return 0;
  SkinManager* skin = application_->GetSkinManager();
  if (skin && skin->GetActiveForm()) {
    if (hotKeyWindow_) ce::UnregisterHotKey(hotKeyWindow_, kHotKey);
    if (skin->FindActionTarget(ShellActions::kTargetName) == &actions_) {
      skin->UnregisterActionTarget(ShellActions::kTargetName);
    }
  }
  if (app_) {
    app_->Stop();
    app_.reset();
  }
  // The settings belonged to app_, which is gone by now; the actions must not keep the pointer.
  actions_.SetSettings(nullptr);
  AppServices* services = application_->GetServices();
  // Copied while the services still exist; the deletions below need it after they are gone.
  const String settingsFolder = services ? services->GetSettingsFolder() : String();
  // The settings store saves the shell's file here.
  if (services) services->Shutdown();
  application_->ExitInstance();
  application_.reset();
  // Has to follow Shutdown: files deleted earlier would be written again by its save.
  if (actions_.IsFactoryResetRequested()) FactoryResetAction::DeleteFactoryFiles(settingsFolder);
  if (actions_.IsRebootRequested()) {
    ce::Sleep(kRebootDelayMs);
    std::vector<unsigned char> output(kRebootOutputBytes);
    ce::DWORD returned = 0;
    ce::KernelIoControl(ce::IOCTL_HAL_REBOOT, nullptr, 0, output.data(), kRebootOutputBytes, &returned);
  }
  return 0;
}

int StartShellMain(ce::HINSTANCE instance) {
  StartShell shell;
  shell.SetModuleInstance(instance);
  if (shell.Init()) {
    ce::MSG msg{};
    // GetMessage gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (ce::GetMessage(&msg, nullptr, 0, 0) > 0) {
      ce::TranslateMessage(&msg);
      ce::DispatchMessage(&msg);
    }
  }
  return shell.Exit();
}
