// The program in this process on the test's own device (a ce::TestDeviceRoot the test holds): the
// program folder \Storage\Velomar with its MapRegions folder and the default skin made by the skin
// generator, a storage card, and a run of the program's loop on this thread.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/frame/DevicePositionComponent.h"
#include "app/frame/NavApp.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Windows.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "programs/navigator/ProgramComponentFactory.h"
#include "skin/SkinToolkitImpl.h"
#include "support/ProgramRun.h"
#include "support/SetUpDevice.h"

// The program folder's host path; empty when the skin generator failed.
inline std::string MakeDefaultProgramFolder() {
  ce::CreateDirectory(u"\\Storage", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar\\MapRegions", nullptr);
  ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
  ce::AddStorageCard(u"SD");
  const std::string program = ce::MapDevicePath(u"\\Storage\\Velomar");
  const bool made = CopyDefaultSkin(program);
  // A device that is set up: the program starts without its start-up screens.
  return made && PrepareSetUpDevice(ce::GetDeviceRoot()) ? program : std::string();
}

// Runs the program with the components of the factory until it ends, on the real toolkit; the
// quit message's exit code.
inline int RunProgramInProcess(AppComponentFactory& factory) {
  SkinToolkitImpl::Install();
  int code = -1;
  {
    NavApp app(factory);
    EXPECT_EQ(WinMain(app, nullptr, &code), 0);
  }
  SkinToolkitImpl::Uninstall();
  ce::SetModulePath(u"");
  return code;
}

// The program's position component, which calls the test's step from a timer of the
// user-interface thread every 100 ms while the program runs.
class SteppingPositionComponent : public DevicePositionComponent {
 public:
  explicit SteppingPositionComponent(ce::TIMERPROC step)
      : DevicePositionComponent(ProgramComponentFactory::PositionDevices()), step_(step) {}
  bool Start(AppCore& core) override {
    timer_ = ce::SetTimer(nullptr, 0, 100, step_);
    return DevicePositionComponent::Start(core);
  }
  void Destroy(AppCore& core) override {
    if (timer_ != 0) ce::KillTimer(nullptr, timer_);
    timer_ = 0;
    DevicePositionComponent::Destroy(core);
  }

 private:
  ce::TIMERPROC step_;
  ce::UINT_PTR timer_ = 0;
};
