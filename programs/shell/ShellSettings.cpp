/*
 * Moves the language and time zone between the shell's settings object and its store; the restart
 * flag and the chosen map path last only for the run.
 */
#include "programs/shell/ShellSettings.h"

#include <cstdint>

#include "foundation/SettingsStore.h"

namespace {

const char16_t kSection[] = u"CommonSettings";

}  // namespace

void ShellSettings::Load(SettingsStore* store) {
  if (!store) return;
  std::uint32_t value = 0;
  store->ReadDword(String(kSection), String(u"LangID"), value, 0);
  langId_ = static_cast<int>(value);
  // The default -1 passes through the unsigned store as 0xFFFFFFFF and becomes -1 again in the
  // cast below.
  store->ReadDword(String(kSection), String(u"TimeZone"), value, static_cast<std::uint32_t>(kNoTimeZone));
  timeZone_ = static_cast<int>(value);
}

void ShellSettings::Save(SettingsStore* store) const {
  if (!store) return;
  // Skipping 0 keeps a language stored earlier from being overwritten by "none".
  if (langId_ != 0) store->WriteDword(String(kSection), String(u"LangID"), static_cast<std::uint32_t>(langId_));
  store->WriteDword(String(kSection), String(u"TimeZone"), static_cast<std::uint32_t>(timeZone_));
}
