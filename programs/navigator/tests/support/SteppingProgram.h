// The user's steps in a program that runs in this process: the program's own position component,
// which, while the program runs, calls the steps a test installs from a 100 ms timer of the
// user-interface thread, one step a tick.
#pragma once

#include "app/frame/AppCore.h"
#include "app/frame/DevicePositionComponent.h"
#include "platform/Windows.h"
#include "programs/navigator/ProgramComponentFactory.h"

class ProgramSteps {
 public:
  virtual ~ProgramSteps() = default;
  virtual void Next() = 0;
};

// The steps the running program calls; null: none.
inline ProgramSteps* g_steps = nullptr;

inline void RunProgramStep(ce::HWND, ce::UINT, ce::UINT_PTR, ce::DWORD) {
  if (g_steps != nullptr) g_steps->Next();
}

class SteppingPositionComponent : public DevicePositionComponent {
 public:
  SteppingPositionComponent() : DevicePositionComponent(ProgramComponentFactory::PositionDevices()) {}
  bool Start(AppCore& core) override {
    timer_ = ce::SetTimer(nullptr, 0, 100, RunProgramStep);
    return DevicePositionComponent::Start(core);
  }
  void Destroy(AppCore& core) override {
    if (timer_ != 0) ce::KillTimer(nullptr, timer_);
    timer_ = 0;
    DevicePositionComponent::Destroy(core);
  }

 private:
  ce::UINT_PTR timer_ = 0;
};
