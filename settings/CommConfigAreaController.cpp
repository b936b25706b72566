/*
 * Moves the connection choices from the connection settings to the screen and back. CreateForm
 * loads the names and switches before opening the form, the form then edits the switches through
 * the setters, and DestroyForm stores everything while the form is still open. That order matters
 * because the chosen entries exist only as selections in the form's lists until Store reads them.
 */
#include "settings/CommConfigAreaController.h"

#include "app/screen/ISkinHost.h"
#include "foundation/CommSettings.h"
#include "foundation/DeviceUtilities.h"
#include "settings/CommConfigArea.h"
#include "settings/SettingsScreens.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"

namespace {

constexpr char kFormName[] = "CommConfigArea";

// The position the list box selects, when it lies within `count` entries; -1 otherwise.
int SelectedWithin(DropDown* list, std::size_t count) {
  ListBox* box = list != nullptr ? list->GetList() : nullptr;
  if (box == nullptr) return -1;
  const int selected = box->GetSelected();
  // The sign is tested before the cast, since -1 as size_t would be a huge number. With 3 entries,
  // 0 to 2 pass and 3 gives -1.
  return selected >= 0 && static_cast<std::size_t>(selected) < count ? selected : -1;
}

}  // namespace

CommConfigAreaController::~CommConfigAreaController() { delete form_; }

const char* CommConfigAreaController::SkinText(int number) const {
  const char* text = host_ != nullptr ? host_->GetSkinText(number) : nullptr;
  return text != nullptr && *text != '\0' ? text : nullptr;
}

// A negative id means none was set. The leading :: picks the global function; without it the
// member would call itself.
int CommConfigAreaController::GetPlatformId() const { return platformId_ >= 0 ? platformId_ : ::GetPlatformId(); }

SkinForm* CommConfigAreaController::CreateForm(int, const AreaRect& rect) {
  auto* form = new CommConfigArea(*this);
  form_ = form;
  // Loading comes before opening because the form's OnShow fills its lists from these names.
  if (!Load()) {
    delete form;
    form_ = nullptr;
    ForgetNames();
    failed_ = true;
    return nullptr;
  }
  failed_ = false;
  if (host_ != nullptr) host_->OpenForm(kFormName, form, &rect, form, nullptr, nullptr, 1);
  return form;
}

void CommConfigAreaController::DestroyForm(int, SkinForm* form) {
  // After a failed load this controller has no form, so the one passed in is neither read nor
  // deleted here.
  if (!failed_) {
    Store();
    if (host_ != nullptr) host_->CloseForm(kFormName, 0);
    delete form;
    if (form == form_) form_ = nullptr;
  }
  ForgetNames();
}

bool CommConfigAreaController::Load() {
  if (connection_ == nullptr) return false;
  ForgetNames();
  dialUpIndex_ = 0;
  gprsIndex_ = 0;
  // On failure the three switches keep the values they had before.
  if (!connection_->ListConnections(&dialUpNames_, &gprsNames_, &dialUpIndex_, &gprsIndex_)) return false;
  gprsAlwaysOn_ = connection_->GetGprsAlwaysOn();
  autoConfig_ = connection_->GetUseAutoConfig();
  useGprs_ = connection_->GetUseGprs();
  return true;
}

void CommConfigAreaController::Store() {
  if (connection_ == nullptr) return;
  auto* dialUp = dynamic_cast<DropDown*>(FindFormElement(form_, "SkinnedConnectionList"));
  if (dialUp != nullptr) {
    const int chosen = SelectedWithin(dialUp, dialUpNames_.size());
    if (chosen >= 0) {
      const String& name = dialUpNames_[static_cast<std::size_t>(chosen)];
      // The SIM's own connection is set again even unchanged: setting it is what leaves it.
      if (name.Compare(connection_->GetConnectionName()) != 0 || connection_->GetSimConnection() != 0) {
        connection_->SetConnectionName(name);
      }
    }
  }
  auto* gprs = dynamic_cast<DropDown*>(FindFormElement(form_, "SkinnedGPRSConnectionList"));
  if (gprs != nullptr) {
    const int chosen = SelectedWithin(gprs, gprsNames_.size());
    // Without a valid choice the GPRS name is replaced by default-constructed strings, whereas the
    // dial-up name above is left as it was.
    if (chosen < 0) {
      connection_->SetGprsConnectionName(String(), String());
    } else if (const String& name = gprsNames_[static_cast<std::size_t>(chosen)];
               name.Compare(connection_->GetGprsConnectionName()) != 0) {
      connection_->SetGprsConnectionName(name, String());
    }
  }
  connection_->SetUseAutoConfig(autoConfig_);
  connection_->SetUseConnMgr(false);
  connection_->SetGprsAlwaysOn(gprsAlwaysOn_);
  connection_->SetUseGprs(useGprs_);
  ForgetNames();
}

void CommConfigAreaController::ForgetNames() {
  dialUpNames_.clear();
  gprsNames_.clear();
}
