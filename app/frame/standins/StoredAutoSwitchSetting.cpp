/*
 * Copies the stored value into an atomic, so that getting it later needs no settings access.
 */
#include "app/frame/standins/StoredAutoSwitchSetting.h"

#include "app/SettingsAccess.h"

void StoredAutoSwitchSetting::Load(SettingsAccess* settings) {
  if (settings == nullptr) return;
  std::uint32_t value = kPreferMap;
  settings->ReadDword(kSection, kName, value, kPreferMap);
  value_ = static_cast<std::int32_t>(value);
}
