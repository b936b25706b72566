// The choice of the position equipment on the hardware and discovery screens: the selected entry,
// the descriptor to configure it with, and a small state machine (0 idle, 1 discovering,
// 2 configuring). While a screen is attached the position manager's device is stopped; it runs
// again once no screen is attached and the controller is idle, so the device chosen on the screens
// is the one that starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/position/PosDeviceDiscovery.h"
#include "devices/position/PosEquipmentDescriptor.h"
#include "devices/position/PosProvider.h"

class PosEquipment;
class PositionManager;
class ProviderStateListener;
class ServiceRegistry;

// What the open screen refreshes: 0 everything, 1 the equipment selection, 2 the device text (the
// discovered list on the discovery screen), 3 the status.
class PosProviderRefresh {
 public:
  virtual ~PosProviderRefresh() = default;
  virtual void Refresh(int code) = 0;
};

class PosProviderConfigController : public PosDiscoveryListener, public PosConfigListener {
 public:
  enum State { kIdle = 0, kDiscovering = 1, kConfiguring = 2 };
  // The discovery screen shows "new search" once a discovery ends.
  static constexpr int kDiscoveryDone = 3;
  static constexpr int kFirstNameText = 7370;

  PosProviderConfigController() = default;
  ~PosProviderConfigController() override;
  PosProviderConfigController(const PosProviderConfigController&) = delete;
  PosProviderConfigController& operator=(const PosProviderConfigController&) = delete;

  void Configure(PositionManager* positions, ServiceRegistry* equipment, ProviderStateListener* listener);
  // A screen attaches when it is created and detaches (null) when it is destroyed.
  void AttachForm(PosProviderRefresh* form);
  // Set before the user moves between the hardware and the discovery screen: the manager stays
  // stopped across the switch.
  void SetSwitchPending() { switchPending_ = true; }
  void StartDiscovery() { SetState(kDiscovering); }
  void StopDiscovery() { SetState(kIdle); }
  // The drop-down's position among the listed entries; -1 chooses nothing.
  void SelectProvider(int position);
  // The discovered device at the index of the discovery's list; false without one.
  bool SelectDiscovered(int index);

  int GetState() const { return state_; }
  bool IsPaused() const { return paused_; }
  std::int32_t GetSelectedId() const { return selectedId_; }
  const PosEquipmentDescriptor& GetDescriptor() const { return descriptor_; }
  // Null when the selected id names no entry.
  PosEquipment* GetSelectedEntry() const;
  // The entries with a non-empty name text, in registry order.
  std::vector<PosEquipment*> GetListedEntries() const;
  // The entry's name text; empty when it has none.
  static std::string GetEntryName(const PosEquipment& entry);
  // A device name in the 8-bit texts of the screens, cut to what a 512-byte buffer holds.
  static std::string NarrowName(const String& name);

  // PosDiscoveryListener: the selected entry's discovery changed its list.
  void OnListChanged() override;
  // PosConfigListener: a Configure finished.
  void OnListChanged(int code) override;

 private:
  void Load();
  void SetState(int state);
  void Resume();
  void RefreshForm(int code);

  PositionManager* positions_ = nullptr;
  ServiceRegistry* equipment_ = nullptr;
  ProviderStateListener* listener_ = nullptr;
  PosProviderRefresh* form_ = nullptr;
  // The discovery that runs, so that it is the one stopped even when the selection moved on.
  PosDeviceDiscovery* discovery_ = nullptr;
  PosEquipmentDescriptor descriptor_;
  std::int32_t selectedId_ = -1;
  int state_ = kIdle;
  bool loaded_ = false;
  bool paused_ = false;
  bool resumePending_ = false;
  bool switchPending_ = false;
};
