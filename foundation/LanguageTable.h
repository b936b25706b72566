// The device's interface languages, shared by the navigator, the start-screen shell and the
// getting-started viewer: each language has an index (1 "gb" to 17 "us"; 0 is "default") and a
// folder code, whose folder below "res\" of the program folder holds the language's texts and
// voice. "Language.reg" is the registry text file through which the shell hands its choice on; it
// lies in the settings folder or one folder above it and is only ever rewritten, never created.
// Folders are device paths that end with a backslash.
#pragma once

#include <cstdint>

#include "foundation/String.h"

class LanguageTable {
 public:
  static constexpr std::uint32_t kGb = 1;
  static constexpr std::uint32_t kLastIndex = 17;  // "us"

  // "default", "gb", "fr", ... "us"; empty for an index without a language.
  static String FolderCode(std::uint32_t index);
  // The index of a Windows language id: its primary language, English by sub-language (United
  // States 17, else 1); 0 for a language without an index.
  static std::uint32_t IndexOfLanguageId(std::uint16_t languageId);
  // The index of the device's user-interface language.
  static std::uint32_t DeviceLanguageIndex();

  // A folder named by the index's folder code (without regard to case) in the program's "res\".
  static bool IsLanguageAvailable(const String& programFolder, std::uint32_t index);
  // The index itself when available, else "gb", else the first available one, else "us".
  static std::uint32_t ChooseAvailable(const String& programFolder, std::uint32_t index);

  // The language to use: the explicit index when not 0, else the one of "Language.reg", else the
  // stored `LangID`; 0 there means the device's language; the result is the available one
  // nearest to it (ChooseAvailable). An existing "Language.reg" that names another index is
  // rewritten with the result. The caller stores the result as `LangID` when it differs.
  static std::uint32_t ChooseLanguage(const String& programFolder, const String& settingsFolder,
                                      std::uint32_t explicitIndex, std::uint32_t stored);
  // "res\<code>\" (8-bit text), the resource folder relative to the program folder.
  static String ResourceFolder(std::uint32_t index);
  // The 8-bit code page in which the language's texts are written: 1250 Central European (Czech,
  // Polish), 1251 Cyrillic, 1253 Greek, 1254 Turkish, 1252 for the others.
  static unsigned CodePage(std::uint32_t index);
  // Makes the language's code page the device's active one, so that its skin texts, keyboards and
  // fonts show its own letters; called once the language is settled, before any text is loaded.
  static void UseCodePageOf(std::uint32_t index);

  // The device path of the existing "Language.reg" in the settings folder or its parent; empty
  // when there is none.
  static String LocateLanguageRegFile(const String& settingsFolder);
  // The `LangID` of "Language.reg"; false when the file or the value is missing.
  static bool ReadLanguageRegFile(const String& settingsFolder, std::uint32_t& value);
  // Rewrites an existing "Language.reg" with the index (UTF-16 with a byte order mark, the key line
  // and the value as eight hexadecimal digits); false when there is none or it cannot be written.
  static bool WriteLanguageRegFile(const String& settingsFolder, std::uint32_t index);
};
