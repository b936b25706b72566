// The discovery screen (area 26): the devices the selected equipment's discovery found, as they
// come. Rows already shown stay; new ones are appended, and the device the equipment is
// configured with is selected when it shows up. A search that finds nothing says so.
#pragma once

#include <string>

#include "app/screen/ScreenForm.h"
#include "settings/PosProviderConfigController.h"

class ListBox;
class PosEquipmentDescriptor;

class HWConfigDiscoverArea : public ScreenForm, public PosProviderRefresh {
 public:
  // The text shown once a search has ended without finding a device.
  static constexpr const char* kNothingFound = "HWNothingFound";

  explicit HWConfigDiscoverArea(PosProviderConfigController& controller) : controller_(controller) {}

  int OnShow() override;
  void OnHide() override;
  // Any code brings the list in line with the discovery's.
  void Refresh(int code) override;

  // A row: "<name after the last backslash> (<name up to and with the last backslash>)", a
  // single backslash in the parentheses when the name has none; without a name the skin text
  // under the id, else "?".
  static std::string RowText(const PosEquipmentDescriptor& descriptor);

 private:
  PosProviderConfigController& controller_;
  ListBox* list_ = nullptr;
};
