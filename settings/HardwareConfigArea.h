// The position hardware screen (area 14): a drop-down of the position equipment entries that have
// a name, the device the selected entry is configured with on a button that starts a search (or
// on an icon), and a busy line while a search or configuration runs. The choice is the
// controller's; the screen only shows it and is refreshed by the controller's codes.
#pragma once

#include <string>

#include "app/screen/ScreenForm.h"
#include "settings/PosProviderConfigController.h"

class DropDown;
class NStateButton;
class NStateIcon;
class PosEquipmentDescriptor;
class SkinElement;

class HardwareConfigArea : public ScreenForm, public PosProviderRefresh {
 public:
  // Shown for a descriptor that has neither a name nor a text under its id.
  static constexpr int kNoDeviceText = 20143;
  // The device button's (or icon's) states.
  static constexpr int kNotConfigured = 0, kBusy = 1, kConfigured = 2;

  explicit HardwareConfigArea(PosProviderConfigController& controller) : controller_(controller) {}

  int OnShow() override;
  void OnHide() override;
  void Refresh(int code) override;

  // The device as the screen names it: the part of the name after its last backslash, else the
  // skin text under the descriptor's id, else text kNoDeviceText, else "?".
  static std::string DeviceText(const PosEquipmentDescriptor& descriptor);
  // Whether the descriptor names a device: a name, or a skin text under its id.
  static bool NamesDevice(const PosEquipmentDescriptor& descriptor);

 private:
  void ShowSelection();
  void ShowDevice();
  void ShowStatus();
  bool HasDeviceElement() const { return button_ != nullptr || icon_ != nullptr; }
  void ShowDeviceElement(bool show);

  PosProviderConfigController& controller_;
  SkinElement* status_ = nullptr;
  DropDown* types_ = nullptr;
  NStateButton* button_ = nullptr;
  NStateIcon* icon_ = nullptr;
  SkinElement* label_ = nullptr;
};
