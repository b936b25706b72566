/*
 * Runs a dialer wrapper for the lifetime of the component and keeps the settings in step with it.
 * Create clears both dialer values, starts the wrapper and publishes its presence; started_ then
 * decides whether Destroy has anything to undo and whether a dial interface can be handed out.
 */
#include "app/frame/DialerComponent.h"

#include <cstdint>

#include "app/frame/DialerWrapper.h"
#include "foundation/AppServices.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "foundation/String.h"

namespace {
const String kCommonSettings("CommonSettings");
}  // namespace

DialerComponent::DialerComponent(std::unique_ptr<DialerWrapper> wrapper, SettingsStore* settings)
    : wrapper_(std::move(wrapper)), settings_(settings) {}

DialerComponent::~DialerComponent() = default;

SettingsStore* DialerComponent::Settings() const {
  // A store given to the constructor wins; otherwise the services are asked at each call, so they
  // need not exist yet when the component is built.
  if (settings_ != nullptr) return settings_;
  AppServices* services = AppServices::Get();
  return services != nullptr ? services->GetSettingsStore() : nullptr;
}

bool DialerComponent::Create(AppCore&) {
  SettingsStore* settings = Settings();
  if (settings != nullptr) {
    // Cleared before the wrapper starts, so a start that fails leaves neither value behind.
    settings->DeleteValue(kCommonSettings, String("Dialer"));
    settings->DeleteValue(kCommonSettings, String("DialerActive"));
  }
  if (wrapper_ == nullptr || !wrapper_->Start()) return true;  // created, without a dialer
  started_ = true;
  if (SkinManager* skin = SkinManager::Instance()) skin->RegisterActionTarget(kActionTarget, wrapper_->GetActionTarget());
  // Written after the action target is registered, so whoever sees the value 1 can already reach
  // the target.
  if (settings != nullptr) settings->WriteDword(kCommonSettings, String("Dialer"), 1);
  return true;
}

void DialerComponent::Destroy(AppCore&) {
  // Covers a Destroy without a started wrapper and a second Destroy.
  if (!started_) return;
  wrapper_->Stop();
  if (SkinManager* skin = SkinManager::Instance()) skin->UnregisterActionTarget(kActionTarget);
  started_ = false;
}

PhoneDialer* DialerComponent::GetActiveDialer() {
  SettingsStore* settings = Settings();
  std::uint32_t active = 0;
  // The wrapper must have started and DialerActive must read exactly 1; a missing store, a failed
  // read or a value such as 0 gives null.
  if (!started_ || settings == nullptr ||
      !settings->ReadDword(kCommonSettings, String("DialerActive"), active, static_cast<std::uint32_t>(-1)) ||
      active != 1) {
    return nullptr;
  }
  return wrapper_->GetDialInterface();
}
