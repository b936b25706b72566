// Which language the program shows and speaks: its texts and voice come from a folder below
// "res\" in the program folder (the table of foundation/LanguageTable.h). The active language
// comes from an explicit choice, the registry text file "Language.reg" that the start-screen shell
// shares with the program, the setting `LangID` of `CommonSettings`, or the device's
// user-interface language, and falls back to an installed language when the wanted one has no
// folder.
//
// "Language.reg" lies beside the settings registry text file or one folder above it; it is only
// ever rewritten, never created.
#pragma once

#include <cstdint>

#include "foundation/String.h"

class SettingsAccess;

class LanguageSettings {
 public:
  static constexpr std::uint32_t kGb = 1;
  static constexpr std::uint32_t kLastIndex = 17;  // "us"

  // The settings folder holds the settings registry text file; both folders end with a
  // backslash (device paths).
  LanguageSettings(SettingsAccess& settings, const String& settingsFolder, const String& programFolder);

  // The index now active (explicit: 0 for none); fills the paths and keeps `LangID` and an
  // existing "Language.reg" in step with it.
  std::uint32_t Apply(std::uint32_t explicitIndex);
  // Rewrites an existing "Language.reg" with the index; false when there is none.
  bool WriteLanguageReg(std::uint32_t index);
  // The `LangID` of "Language.reg"; false when the file or the value is missing.
  bool ReadLanguageReg(std::uint32_t& value);
  // A folder named by the index's folder code (without regard to case) in the program's "res\".
  bool IsLanguageInstalled(std::uint32_t index) const;
  // The index itself when installed, else "gb", else the first installed one, else "us".
  std::uint32_t Resolve(std::uint32_t index) const;

  // "default", "gb", "fr", ... "us"; empty for an index without a language.
  static String FolderCode(std::uint32_t index);
  // The index of the device's user-interface language, 0 for one without an index.
  static std::uint32_t DeviceLanguageIndex();
  static std::uint32_t IndexOfLanguageId(std::uint16_t languageId);

  // "invalid" until the first Apply, then the program folder and the resource folder.
  const String& GetResourcePath() const { return resourcePath_; }
  const String& GetProgramFolder() const { return programFolder_; }
  // "res\<code>\" (8-bit text).
  const String& GetResourceFolder() const { return resourceFolder_; }

 private:
  SettingsAccess& settings_;
  String settingsFolder_;
  String resourcePath_;
  String programFolder_;
  String resourceFolder_;
};
