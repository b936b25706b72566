/*
 * Connects the offboard route options screen with the skin host and the stored settings.
 * CreateForm and DestroyForm open and close the screen, which calls Load when it is shown and Save
 * when it is hidden, and edits the option fields in between. Seven options are stored; ferries,
 * roadClass0 and tollRoads are neither read nor written here.
 */
#include "settings/AbroadConfigAreaController.h"

#include "app/SettingsAccess.h"
#include "app/screen/ISkinHost.h"
#include "settings/AbroadConfigArea.h"

namespace {

constexpr char kFormName[] = "AbroadConfigArea";

// Without settings the fallback is the result, so Load still gives each stored option a defined
// value.
std::uint32_t Read(SettingsAccess* settings, const char16_t* name, std::uint32_t fallback) {
  std::uint32_t value = fallback;
  if (settings != nullptr) settings->ReadDword(AbroadConfigAreaController::kSection, name, value, fallback);
  return value;
}

}  // namespace

// Gives null without a host, so the caller must be ready for that.
const char* AbroadConfigAreaController::SkinText(int number) const {
  return host_ != nullptr ? host_->GetSkinText(number) : nullptr;
}

// The form is passed twice because it is also the handler of its own messages. Without a host it
// is created but not opened.
SkinForm* AbroadConfigAreaController::CreateForm(int, const AreaRect& rect) {
  auto* form = new AbroadConfigArea(*this);
  if (host_ != nullptr) host_->OpenForm(kFormName, form, &rect, form, nullptr, nullptr, 1);
  return form;
}

void AbroadConfigAreaController::DestroyForm(int, SkinForm* form) {
  // The host closes the form before the delete, while the object still exists.
  if (host_ != nullptr) host_->CloseForm(kFormName, 0);
  delete form;
}

void AbroadConfigAreaController::Load() {
  // The 8-bit options keep the low byte of the stored number.
  const auto low = [this](const char16_t* name, std::uint32_t fallback) {
    // A stored 0x101 gives 1, and 0x100 gives 0.
    return static_cast<std::uint8_t>(Read(settings_, name, fallback) & 0xFF);
  };
  // Kept in full width, since this option has more states than on and off.
  autoSwitch_.store(static_cast<std::int32_t>(Read(settings_, u"AutoSwitchToRasterMap", kPreferMap)));
  requestOverviewMap = low(u"RequestOverviewMap", 0);
  requestDestinationRegionMap = low(u"RequestDestinationRegionMap", 0);
  requestStartRegionMap = low(u"RequestStartRegionMap", 0);
  useCorridorAbroad = low(u"UseCorridorAbroad", 0);
  useCorridor = low(u"UseCorridor", 1);
  requestPois = low(u"RequestPOIs", 0);
}

// The names must match those in Load, or an option would return to its fallback the next time the
// screen opens.
void AbroadConfigAreaController::Save() {
  if (settings_ == nullptr) return;
  settings_->WriteDword(kSection, u"UseCorridor", useCorridor);
  settings_->WriteDword(kSection, u"UseCorridorAbroad", useCorridorAbroad);
  settings_->WriteDword(kSection, u"RequestStartRegionMap", requestStartRegionMap);
  settings_->WriteDword(kSection, u"RequestDestinationRegionMap", requestDestinationRegionMap);
  settings_->WriteDword(kSection, u"RequestOverviewMap", requestOverviewMap);
  settings_->WriteDword(kSection, u"AutoSwitchToRasterMap", static_cast<std::uint32_t>(autoSwitch_.load()));
  settings_->WriteDword(kSection, u"RequestPOIs", requestPois);
}
