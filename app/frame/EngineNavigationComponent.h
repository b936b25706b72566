// The navigation component of the program: hosts the navigation engine (NavEngineHost) over the
// program's settings, creates it with the components, starts it with them and ends it when the
// components go. It also keeps the status table of six slots.
#pragma once

#include <memory>

#include "app/frame/AppComponents.h"
#include "skin/PriorityStateTable.h"

class NavEngineHost;
class SettingsStoreAccess;

class EngineNavigationComponent : public NavigationComponent {
 public:
  EngineNavigationComponent();
  ~EngineNavigationComponent() override;

  bool Create(AppCore& core) override;
  void Destroy(AppCore& core) override;
  bool Start(AppCore& core) override;

  SoundManager* GetSoundManager() override;
  PriorityStateTable* GetStatusTable() override { return &statusTable_; }
  // The host keeps no icon registry yet: nothing to empty.
  void ClearIconRegistry() override {}

  // Null before Create.
  NavEngineHost* GetEngineHost() { return host_.get(); }

 private:
  std::unique_ptr<SettingsStoreAccess> settings_;
  std::unique_ptr<NavEngineHost> host_;
  PriorityStateTable statusTable_{6};
};
