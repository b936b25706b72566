/*
 * Fills a list box with the devices that the discovery of the controller's selected equipment
 * entry has found so far. OnShow looks up the list, and each Refresh fetches the whole result
 * again and adds only the rows beyond those already shown. OnHide drops the list pointer and
 * detaches the form from the controller.
 */
#include "settings/HWConfigDiscoverArea.h"

#include <vector>

#include "devices/position/PosDeviceDiscovery.h"
#include "devices/position/PosEquipment.h"
#include "devices/position/PosEquipmentDescriptor.h"
#include "foundation/SkinManager.h"
#include "settings/SettingsScreens.h"
#include "skin/ListBox.h"
#include "skin/SkinElement.h"

std::string HWConfigDiscoverArea::RowText(const PosEquipmentDescriptor& descriptor) {
  if (descriptor.name.IsEmpty()) {
    SkinManager* skin = SkinManager::Instance();
    const char* text = skin != nullptr ? skin->GetText(descriptor.id) : nullptr;
    return text != nullptr ? text : "?";
  }
  const std::string name = PosProviderConfigController::NarrowName(descriptor.name);
  const std::size_t backslash = name.rfind('\\');
  // "Ports\COM3" becomes "COM3 (Ports\)". Without this case npos + 1 would wrap to 0 and leave the
  // parentheses empty.
  if (backslash == std::string::npos) return name + " (\\)";
  return name.substr(backslash + 1) + " (" + name.substr(0, backslash + 1) + ")";
}

int HWConfigDiscoverArea::OnShow() {
  const int texts = ScreenForm::OnShow();
  list_ = dynamic_cast<ListBox*>(FindFormElement(this, "PosProviderListBox"));
  if (list_ != nullptr) list_->Enable(true);
  return texts;
}

void HWConfigDiscoverArea::OnHide() {
  // Cleared first, so that a Refresh arriving from here on returns at its null check.
  list_ = nullptr;
  ScreenForm::OnHide();
  controller_.AttachForm(nullptr);
}

void HWConfigDiscoverArea::Refresh(int) {
  if (list_ == nullptr) return;
  PosEquipment* entry = controller_.GetSelectedEntry();
  PosDeviceDiscovery* discovery = entry != nullptr ? entry->GetDiscovery() : nullptr;
  // Stays false without a discovery, which keeps the nothing-found text hidden.
  bool done = false;
  const std::vector<PosEquipmentDescriptor> found =
      discovery != nullptr ? discovery->GetList(done) : std::vector<PosEquipmentDescriptor>();
  // A search that ended without a device says so instead of leaving an empty list.
  if (SkinElement* none = FindFormElement(this, kNothingFound)) {
    if (done && found.empty()) {
      none->Show(true);
    } else {
      none->Hide(true);
    }
  }
  if (found.empty()) {
    list_->Clear(true);
    return;
  }
  // Rows are matched to devices by index alone: with 2 rows shown and 5 devices found, indexes 2
  // to 4 are added.
  const int shown = list_->GetEntryCount();
  int current = -1;
  for (int i = shown; i < static_cast<int>(found.size()); ++i) {
    const PosEquipmentDescriptor& item = found[static_cast<std::size_t>(i)];
    list_->AddEntry(RowText(item).c_str(), false);
    if (item.name.IsEmpty() && item.id == controller_.GetDescriptor().id) current = i;
  }
  list_->Refresh();
  if (list_->GetSelected() < 0 && shown > 0) list_->Select(0, true);
  if (current >= 0) list_->Select(current, true);
}
