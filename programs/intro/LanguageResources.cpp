/*
 * Picks the viewer's language from the shared settings and derives the folder its resources come
 * from. Load must run before GetPath or GetRelativeFolder is of use.
 */
#include "programs/intro/LanguageResources.h"

#include "foundation/LanguageTable.h"
#include "foundation/SettingsStore.h"

namespace {

const String kSection(u"CommonSettings");
const String kLangId(u"LangID");

}  // namespace

LanguageResources::LanguageResources(SettingsStore* store, const String& settingsFolder, const String& programFolder)
    : store_(store),
      settingsFolder_(settingsFolder),
      path_("invalid"),
      programFolder_(programFolder),
      relativeFolder_(kEncodingNarrow, "") {}

std::uint32_t LanguageResources::Load() {
  std::uint32_t stored = 0;
  // Without a store, or without a stored value, the choice starts from 0.
  if (store_) store_->ReadDword(kSection, kLangId, stored, 0);
  const std::uint32_t chosen = LanguageTable::ChooseLanguage(programFolder_, settingsFolder_, 0, stored);
  relativeFolder_ = LanguageTable::ResourceFolder(chosen);
  LanguageTable::UseCodePageOf(chosen);
  // Built afresh from the program folder, so a second Load does not append the resource folder
  // twice.
  path_ = String(kEncodingWide, programFolder_);
  path_.Append(relativeFolder_);
  // The navigator starts in the same language.
  if (store_ && chosen != stored) store_->WriteDword(kSection, kLangId, chosen);
  return chosen;
}
