// What the settings unit asks of the position provider configuration (the hardware and discovery
// screens): its state, the switch-pending flag, discoveries and the user's choices, and the forms
// of the two screens. The unit has its own (PosProviderConfiguration); tests hand in doubles.
#pragma once

class PositionManager;
class ScreenForm;
class ServiceRegistry;
class SkinElement;
class SkinForm;

class ProviderStateListener {
 public:
  virtual ~ProviderStateListener() = default;
  virtual void OnProviderStateChanged(int code) = 0;
};

class PosProviderControl {
 public:
  virtual ~PosProviderControl() = default;
  virtual void Configure(PositionManager* positions, ServiceRegistry* equipment, ProviderStateListener* listener) = 0;
  virtual bool IsIdle() = 0;
  virtual void SetSwitchPending() = 0;
  virtual void StartDiscovery() = 0;
  virtual void StopDiscovery() = 0;
  // Takes the device of the list's selected row; false when no row is selected.
  virtual bool TakeSelectedDevice(SkinElement* list) = 0;
  // Selects the provider at the drop-down's selected position (-1 when it has none).
  virtual void SelectProviderAt(SkinElement* dropDown) = 0;
  // The form of the hardware (14) or discovery (26) screen; null: a plain form.
  virtual ScreenForm* CreateForm(int) { return nullptr; }
  // The hardware (14) or discovery (26) form while it is open; null detaches.
  virtual void Attach(int area, SkinForm* form) = 0;
  virtual void Reset() = 0;
};
