/*
 * Ties the language table to one pair of folders and the settings store. The lookups and the
 * "Language.reg" methods pass straight to LanguageTable; Apply alone changes the object, choosing
 * an index and deriving the paths from it.
 */
#include "app/frame/LanguageSettings.h"

#include "app/SettingsAccess.h"
#include "foundation/LanguageTable.h"

// The header repeats these indexes without including the table, so the build stops if the two
// drift apart.
static_assert(LanguageSettings::kGb == LanguageTable::kGb && LanguageSettings::kLastIndex == LanguageTable::kLastIndex);

LanguageSettings::LanguageSettings(SettingsAccess& settings, const String& settingsFolder, const String& programFolder)
    : settings_(settings),
      settingsFolder_(settingsFolder),
      resourcePath_("invalid"),
      programFolder_(programFolder),
      resourceFolder_(kEncodingNarrow, "") {}

String LanguageSettings::FolderCode(std::uint32_t index) { return LanguageTable::FolderCode(index); }

std::uint32_t LanguageSettings::IndexOfLanguageId(std::uint16_t languageId) {
  return LanguageTable::IndexOfLanguageId(languageId);
}

std::uint32_t LanguageSettings::DeviceLanguageIndex() { return LanguageTable::DeviceLanguageIndex(); }

bool LanguageSettings::IsLanguageInstalled(std::uint32_t index) const {
  return LanguageTable::IsLanguageAvailable(programFolder_, index);
}

std::uint32_t LanguageSettings::Resolve(std::uint32_t index) const {
  return LanguageTable::ChooseAvailable(programFolder_, index);
}

bool LanguageSettings::ReadLanguageReg(std::uint32_t& value) {
  return LanguageTable::ReadLanguageRegFile(settingsFolder_, value);
}

bool LanguageSettings::WriteLanguageReg(std::uint32_t index) {
  return LanguageTable::WriteLanguageRegFile(settingsFolder_, index);
}

std::uint32_t LanguageSettings::Apply(std::uint32_t explicitIndex) {
  std::uint32_t stored = 0;
  settings_.ReadDword(u"CommonSettings", u"LangID", stored, 0);
  const std::uint32_t active = LanguageTable::ChooseLanguage(programFolder_, settingsFolder_, explicitIndex, stored);
  resourceFolder_ = LanguageTable::ResourceFolder(active);
  LanguageTable::UseCodePageOf(active);
  // The copy is made wide before the 8-bit resource folder is appended. Both parts bring their own
  // backslash: "\Nav\" with index 1 gives "\Nav\res\gb\".
  resourcePath_ = String(kEncodingWide, programFolder_);
  resourcePath_.Append(resourceFolder_);
  // A fallback is stored too: with 5 stored but 1 chosen, 1 replaces it. Equal values cause no
  // write.
  if (active != stored) settings_.WriteDword(u"CommonSettings", u"LangID", active);
  return active;
}
