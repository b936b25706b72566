// The action target "OpenFile" of the skin's buttons: "Open" shows the open-file screen and
// remembers the screen it came from, "Open_Ok" hands the selected track to the GPS simulation
// device and returns, "Open_Cancel" returns, "Close" rewinds the simulation's track. Actions are
// compared ignoring case; every one that matches acts.
#pragma once

#include "foundation/ActionTarget.h"

class TrackReplay;
class IFunctionUnit;
class IScreenManager;
class OpenFileArea;

class OpenFileAction : public ActionTarget {
 public:
  // The HMI component sets these; the simulation device is the device registry's id 2 (null when
  // none).
  void SetScreenManager(IScreenManager* manager) { screenManager_ = manager; }
  void SetArea(OpenFileArea* area) { area_ = area; }
  void SetSimulationDevice(TrackReplay* device) { simulation_ = device; }

  // True.
  bool OnAction(const char* action, SkinElement* element) override;

  IFunctionUnit* GetRememberedUnit() const { return remembered_; }

 private:
  IFunctionUnit* remembered_ = nullptr;
  IScreenManager* screenManager_ = nullptr;
  OpenFileArea* area_ = nullptr;
  TrackReplay* simulation_ = nullptr;
};
