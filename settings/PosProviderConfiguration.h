// The settings unit's position provider configuration: the controller that holds the choice of
// the position equipment, and the hardware and discovery screens it refreshes. It reads the
// user's choices from the screens' drop-down and list.
#pragma once

#include "settings/PosProviderConfigController.h"
#include "settings/PosProviderControl.h"

class PosProviderConfiguration : public PosProviderControl {
 public:
  void Configure(PositionManager* positions, ServiceRegistry* equipment, ProviderStateListener* listener) override;
  bool IsIdle() override { return controller_.GetState() == PosProviderConfigController::kIdle; }
  void SetSwitchPending() override { controller_.SetSwitchPending(); }
  void StartDiscovery() override { controller_.StartDiscovery(); }
  void StopDiscovery() override { controller_.StopDiscovery(); }
  bool TakeSelectedDevice(SkinElement* list) override;
  void SelectProviderAt(SkinElement* dropDown) override;
  ScreenForm* CreateForm(int area) override;
  // A form of this configuration attaches and is shown as the controller has it; null detaches.
  void Attach(int area, SkinForm* form) override;
  // Ends a discovery that runs, so that none reports to the unit once it is released.
  void Reset() override { controller_.StopDiscovery(); }

  PosProviderConfigController& GetController() { return controller_; }

 private:
  PosProviderConfigController controller_;
};
