/*
 * Keeps four display settings in step between the stored values, its own fields and the attached
 * map controller. The setters change only the fields; Save stores and applies them, while Load
 * overwrites them, so unsaved changes are lost on a reload or on attaching a controller.
 */
#include "mapview/MapConfigStore.h"

#include "app/SettingsAccess.h"
#include "app/frame/UnitManager.h"
#include "mapview/DayNightSwitch.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewState.h"

namespace {

constexpr char16_t kMapSection[] = u"MapConfig";
constexpr char16_t kCommonSection[] = u"CommonSettings";

}  // namespace

void MapConfigStore::Load() {
  std::uint32_t value = 0;
  settings_.ReadDword(kMapSection, u"Rotate", value, kDefaultRotation);
  rotation_ = static_cast<std::int32_t>(value);
  settings_.ReadDword(kMapSection, u"Design", value, kDefaultDesign);
  // The cast keeps the low byte: a stored 257 gives design 1.
  design_ = static_cast<std::uint8_t>(value);
  settings_.ReadDword(kMapSection, u"SmartCenter", value, kDefaultSmartCenter);
  smartCenter_ = static_cast<std::uint8_t>(value);
  settings_.ReadDword(kCommonSection, u"PowerSave", value, kDefaultPowerSave);
  powerSave_ = static_cast<std::uint8_t>(value);
  Apply();
}

void MapConfigStore::Save() {
  settings_.WriteDword(kMapSection, u"Rotate", static_cast<std::uint32_t>(rotation_));
  settings_.WriteDword(kMapSection, u"SmartCenter", smartCenter_);
  settings_.WriteDword(kMapSection, u"Design", design_);
  settings_.WriteDword(kCommonSection, u"PowerSave", powerSave_);
  Apply();
  if (units_) units_->Save();
}

void MapConfigStore::Apply() {
  if (!controller_) return;
  if (MapViewState* state = controller_->GetState()) {
    if (DayNightSwitch* dayNight = state->GetDayNightSwitch()) dayNight->SetMode(design_);
    state->SetLookAhead(smartCenter_ != 0);
  }
  // The rotation mode reaches the controller even when it has no state.
  controller_->SetMode(rotation_);
}

void MapConfigStore::SaveAndDetach() {
  // Saving comes first because it applies the settings through the controller.
  Save();
  controller_ = nullptr;
}

void MapConfigStore::Attach(MapViewController* controller) {
  controller_ = controller;
  if (controller_) Reload();
}

void MapConfigStore::Detach(const MapViewController* controller) {
  // A screen detaching late cannot remove a controller attached after its own.
  if (controller_ == controller) controller_ = nullptr;
}
