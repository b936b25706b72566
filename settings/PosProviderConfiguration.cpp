/*
 * Translates between the skin's elements and the controller: selected rows become indices, area
 * numbers become forms, and opened or closed forms become attach and detach calls. It keeps no
 * state besides the controller, which the forms it creates share by reference.
 */
#include "settings/PosProviderConfiguration.h"

#include "settings/HWConfigDiscoverArea.h"
#include "settings/HardwareConfigArea.h"
#include "settings/SettingSC.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"

void PosProviderConfiguration::Configure(PositionManager* positions, ServiceRegistry* equipment,
                                         ProviderStateListener* listener) {
  controller_.Configure(positions, equipment, listener);
}

bool PosProviderConfiguration::TakeSelectedDevice(SkinElement* list) {
  auto* rows = dynamic_cast<ListBoxBase*>(list);
  if (rows == nullptr || rows->GetEntryCount() == 0 || rows->GetSelected() < 0) return false;
  // The controller's result is dropped: true means that a row was selected, not that the device
  // could be configured.
  controller_.SelectDiscovered(rows->GetSelected());
  return true;
}

void PosProviderConfiguration::SelectProviderAt(SkinElement* dropDown) {
  auto* box = dynamic_cast<DropDown*>(dropDown);
  ListBox* list = box != nullptr ? box->GetList() : nullptr;
  // An element of another type, a missing list and an empty list all end as -1, which
  // SelectProvider ignores.
  controller_.SelectProvider(list != nullptr && list->GetEntryCount() > 0 ? list->GetSelected() : -1);
}

ScreenForm* PosProviderConfiguration::CreateForm(int area) {
  switch (area) {
    case SettingSC::kHardwareArea: return new HardwareConfigArea(controller_);
    case SettingSC::kDiscoveryArea: return new HWConfigDiscoverArea(controller_);
    default: return nullptr;
  }
}

void PosProviderConfiguration::Attach(int, SkinForm* form) {
  if (form == nullptr) {
    controller_.AttachForm(nullptr);
    return;
  }
  // Only the forms this configuration made can show its state.
  auto* screen = dynamic_cast<PosProviderRefresh*>(form);
  // A foreign form leaves the attached screen as it is.
  if (screen == nullptr) return;
  controller_.AttachForm(screen);
  screen->Refresh(0);
}
