/*
 * Shows the controller's selected equipment entry, its configured device and the search state on
 * skin elements, each of which may be absent. OnShow looks the elements up, fills the drop-down
 * and calls Refresh(0), and later codes redraw single parts. Nothing is kept here but the element
 * pointers, which are valid from OnShow to OnHide.
 */
#include "settings/HardwareConfigArea.h"

#include <vector>

#include "devices/position/PosEquipment.h"
#include "devices/position/PosEquipmentDescriptor.h"
#include "foundation/SkinManager.h"
#include "settings/SettingsScreens.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/NStateButton.h"
#include "skin/NStateIcon.h"

namespace {

// An empty text counts as missing, so DeviceText moves on to its next fallback and NamesDevice
// answers false.
const char* SkinText(int number) {
  SkinManager* skin = SkinManager::Instance();
  const char* text = skin != nullptr ? skin->GetText(number) : nullptr;
  return text != nullptr && *text != '\0' ? text : nullptr;
}

}  // namespace

bool HardwareConfigArea::NamesDevice(const PosEquipmentDescriptor& descriptor) {
  return !descriptor.name.IsEmpty() || SkinText(descriptor.id) != nullptr;
}

std::string HardwareConfigArea::DeviceText(const PosEquipmentDescriptor& descriptor) {
  if (!descriptor.name.IsEmpty()) {
    const std::string name = PosProviderConfigController::NarrowName(descriptor.name);
    const std::size_t backslash = name.rfind('\\');
    return backslash == std::string::npos ? name : name.substr(backslash + 1);
  }
  if (const char* text = SkinText(descriptor.id)) return text;
  if (const char* text = SkinText(kNoDeviceText)) return text;
  return "?";
}

int HardwareConfigArea::OnShow() {
  const int texts = ScreenForm::OnShow();
  status_ = FindFormElement(this, "StatusText");
  types_ = dynamic_cast<DropDown*>(FindFormElement(this, "HWConfigTypeList"));
  button_ = dynamic_cast<NStateButton*>(FindFormElement(this, "ConcretePosProvider"));
  // Looked up only when there is no button, so at most one of button_ and icon_ is set.
  icon_ = button_ == nullptr ? dynamic_cast<NStateIcon*>(FindFormElement(this, "ConcretePosProviderStateIcon")) : nullptr;
  label_ = FindFormElement(this, "CurrentPosProviderLabel");
  if (types_ != nullptr) {
    types_->Clear();
    for (PosEquipment* entry : controller_.GetListedEntries()) {
      types_->AddText(PosProviderConfigController::GetEntryName(*entry).c_str(), false);
    }
    ShowSelection();
    types_->Refresh(true);
  }
  Refresh(0);
  return texts;
}

// With the pointers cleared, a late Refresh does nothing: ShowSelection finds no list, and
// HasDeviceElement is false.
void HardwareConfigArea::OnHide() {
  status_ = nullptr;
  types_ = nullptr;
  button_ = nullptr;
  icon_ = nullptr;
  label_ = nullptr;
  ScreenForm::OnHide();
  controller_.AttachForm(nullptr);
}

// Code 0 redraws everything, while 1, 2 and 3 redraw the selection, the device or the status. The
// null checks here are needed because ShowDevice uses label_ and ShowStatus uses status_ without
// testing them.
void HardwareConfigArea::Refresh(int code) {
  if (code == 0 || code == 1) ShowSelection();
  if ((code == 0 || code == 2) && HasDeviceElement() && label_ != nullptr) ShowDevice();
  if ((code == 0 || code == 3) && HasDeviceElement() && status_ != nullptr) ShowStatus();
}

void HardwareConfigArea::ShowSelection() {
  ListBox* list = types_ != nullptr ? types_->GetList() : nullptr;
  if (list == nullptr) return;
  const std::vector<PosEquipment*> listed = controller_.GetListedEntries();
  // The index in the listed entries serves as the row number, so OnShow must fill the drop-down
  // from the same list in the same order. If no entry has the selected id, the selection stays as
  // it is.
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (listed[i]->GetEquipmentId() != controller_.GetSelectedId()) continue;
    list->Select(static_cast<int>(i), true);
    types_->UpdateDisplay();
    return;
  }
}

void HardwareConfigArea::ShowDeviceElement(bool show) {
  SkinElement* element = button_ != nullptr ? static_cast<SkinElement*>(button_) : icon_;
  if (element == nullptr) return;
  if (show) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}

void HardwareConfigArea::ShowDevice() {
  PosEquipment* entry = controller_.GetSelectedEntry();
  // An entry without a discovery has no device to search for, so the device element, its label and
  // the busy line all disappear.
  if (entry == nullptr || entry->GetDiscovery() == nullptr) {
    ShowDeviceElement(false);
    label_->Hide(true);
    if (status_ != nullptr) status_->Hide(true);
    return;
  }
  const std::string text = DeviceText(controller_.GetDescriptor());
  // The same text goes into all three states, so the device name stays visible when ShowStatus
  // switches the state.
  for (int state = 0; state < 3; ++state) {
    if (button_ != nullptr) button_->SetStateText(text.c_str(), state);
    if (icon_ != nullptr) icon_->SetStateText(text.c_str(), state);
  }
  ShowDeviceElement(true);
  label_->Show(true);
}

void HardwareConfigArea::ShowStatus() {
  PosEquipment* entry = controller_.GetSelectedEntry();
  const bool idle = controller_.GetState() == PosProviderConfigController::kIdle;
  if (entry != nullptr && entry->GetDiscovery() != nullptr) {
    ShowDeviceElement(true);
    int state = kBusy;
    // While the controller is not idle the state is 1. When idle it is 2 for a descriptor that
    // names a device, else 0, even though DeviceText still supplies a fallback text.
    if (idle) state = NamesDevice(controller_.GetDescriptor()) ? kConfigured : kNotConfigured;
    if (button_ != nullptr) button_->SetState(state, true);
    if (icon_ != nullptr) icon_->SetState(state, true);
    if (idle) {
      status_->Hide(true);
    } else {
      status_->Show(true);
    }
  } else {
    status_->Hide(true);
  }
  // The drop-down is locked while a search or configuration runs, so the user cannot pick another
  // entry in the middle of it.
  if (types_ != nullptr) {
    if (idle) {
      types_->Enable(true);
    } else {
      types_->Disable(true);
    }
  }
}
