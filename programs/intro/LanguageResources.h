// The getting-started viewer's language: the navigator's (the same "Language.reg", the same
// `LangID`), so that the viewer shows its pages in the language the navigator runs in, from the
// navigator's "res\<code>\" folder beside the viewer.
#pragma once

#include <cstdint>

#include "foundation/String.h"

class SettingsStore;

class LanguageResources {
 public:
  // The store may be null (then nothing is read or stored); folders are device paths ending with
  // a backslash.
  LanguageResources(SettingsStore* store, const String& settingsFolder, const String& programFolder);

  // Chooses the language, sets the folder texts, stores a changed index as `LangID` and keeps an
  // existing "Language.reg" in step; the chosen index.
  std::uint32_t Load();

  // The program folder and the resource folder ("invalid" before Load).
  const String& GetPath() const { return path_; }
  const String& GetProgramFolder() const { return programFolder_; }
  // "res\<code>\".
  const String& GetRelativeFolder() const { return relativeFolder_; }

 private:
  SettingsStore* store_;
  String settingsFolder_;
  String path_;
  String programFolder_;
  String relativeFolder_;
};
