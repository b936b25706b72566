// The shell's editor of the navigator's registry text file: single values read and rewritten in
// place of the whole file, so that the navigator imports them at its next start. The format is that
// of the settings store (foundation/RegistryTextFile.h): UTF-16 little-endian, sections
// "[HKEY_CURRENT_USER\Software\KORVEX\Velomar\<sub-key>]", value lines "<name>"=<value>, CR LF.
//
// Matching follows the registry's own rules: a section is a whole header line, a value is a line
// beginning with "<name>"= between its header and the next line beginning with "[", and names
// compare without regard to case (as key and value names do once imported).
//
// The text ends at its first zero character (a delete leaves one after the text). A rewrite writes
// the whole new text into a file beside the old one, checks every write and only then moves it over
// the old file, so that a crash or a full disk leaves the old file whole.
#pragma once

#include <cstdint>

#include "foundation/String.h"

class RegFile {
 public:
  // Files larger than this are refused: the navigator's settings file is a few kilobytes, and each
  // operation holds the whole text twice.
  static constexpr std::uint32_t kMaxFileBytes = 16u * 1024 * 1024;
  // Longest key path below HKEY_CURRENT_USER that WriteProductDword writes.
  static constexpr int kMaxKeyPath = 255;

  // The section text of the read and delete operations is either a header without its closing
  // bracket ("[HKEY_CURRENT_USER\Software\KORVEX\Velomar\CommonSettings", a closing bracket is
  // accepted too) or the bare sub-key ("CommonSettings"). A missing file is created empty by every
  // operation; a file that cannot be opened for reading and writing (read-only, in use) fails.

  // The raw text after "<name>"= up to the line end.
  static bool ReadValue(const String& path, const String& section, const String& name, String& value);
  // A value "dword:" followed by one to eight hexadecimal digits (either case).
  static bool ReadDword(const String& path, const String& section, const String& name, std::uint32_t& number);
  // A value in double quotes, without them.
  static bool ReadString(const String& path, const String& section, const String& name, String& text);

  // Replaces the value of the line "<name>"= in the section of the sub-key (keeping the line's
  // name as it is written), inserts the line directly after the section's header, or appends the
  // section after an empty line. An empty file becomes the byte-order mark, the header, CR LF and
  // the value line. Refused: names holding a double quote or a line break, sub-keys holding "]"
  // or a line break, values holding a line break.
  static bool SetValue(const String& path, const String& subKey, const String& name, const String& valueText);
  // "dword:" and eight upper-case hexadecimal digits.
  static bool FormatDword(const String& path, const String& subKey, const String& name, std::uint32_t number);
  // The text in double quotes; a text the format cannot carry (double quote, line break) is refused.
  static bool FormatString(const String& path, const String& subKey, const String& name, const String& text);
  // Removes the value's line with its line end and the line ends after it; the file then ends with
  // one zero character after the text.
  static bool DeleteValue(const String& path, const String& section, const String& name);

  // Writes a REG_DWORD into HKEY_CURRENT_USER\Software\KORVEX\Velomar\<sub-key>, creating the key.
  static bool WriteProductDword(const String& subKey, const String& name, std::uint32_t number);
};
