#include "programs/shell/RegFile.h"

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/File.h"
#include "foundation/FileReplacement.h"
#include "foundation/RegistryTextFile.h"
#include "foundation/TextFunctions.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Registry.h"

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kProductHeader[] = u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\";
constexpr char16_t kProductKeyPath[] = u"Software\\KORVEX\\Velomar\\";
constexpr char16_t kCrLf[] = u"\r\n";
constexpr char16_t kDwordPrefix[] = u"dword:";

// The file as the editor sees it.
struct LoadedText {
  std::u16string text;         // the whole UTF-16 characters up to the first zero character
  bool textAfterZero = false;  // other than zeros follows the first zero: a rewrite would cut it
  std::uint32_t fileBytes = 0;
  ce::DWORD attributes = ce::INVALID_FILE_ATTRIBUTES;
};

String MakeString(const std::u16string& text) { return String(text.c_str(), static_cast<int>(text.size())); }

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

bool HasLineBreak(const std::u16string& text) { return text.find_first_of(u"\r\n") != std::u16string::npos; }

std::size_t LineEnd(const std::u16string& text, std::size_t from) {
  const std::size_t end = text.find_first_of(u"\r\n", from);
  return end == std::u16string::npos ? text.size() : end;
}

bool SameNoCase(const std::u16string& text, std::size_t at, const std::u16string& expected) {
  if (text.size() - at < expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (ToLowerWide(text[at + i]) != ToLowerWide(expected[i])) return false;
  }
  return true;
}

// Opens as the navigator's file is opened for editing (read and write, no sharing, created when
// missing), so that a read-only or busy file is refused before anything is written.
bool LoadFile(const String& path, LoadedText& loaded) {
  if (path.IsEmpty()) return false;
  File file(path, ce::GENERIC_READ | ce::GENERIC_WRITE, 0, ce::OPEN_ALWAYS, ce::FILE_ATTRIBUTE_NORMAL);
  if (file.Open() != kStreamOk) return false;
  std::uint32_t low = 0, high = 0;
  if (file.GetSize(low, high) != kStreamOk || high != 0 || low > RegFile::kMaxFileBytes) return false;
  std::vector<unsigned char> bytes(low);
  std::uint32_t got = 0;
  while (got < low) {
    std::uint32_t count = 0;
    if (file.Read(bytes.data() + got, low - got, count) != kStreamOk || count == 0) return false;
    got += count;
  }
  file.Close();
  loaded.fileBytes = low;
  // An odd last byte is half a character: the import ignores it, and so does the editor.
  loaded.text.clear();
  loaded.text.reserve(low / 2);
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) break;
    loaded.text.push_back(c);
  }
  loaded.textAfterZero = false;
  for (i += 2; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] != 0 || bytes[i + 1] != 0) {
      loaded.textAfterZero = true;
      break;
    }
  }
  const std::u16string wide = WideText(path);
  loaded.attributes = ce::GetFileAttributes(wide.c_str());
  return true;
}

// The header line a section text names, with its closing bracket.
std::u16string HeaderOfSection(const std::u16string& section) {
  if (!section.empty() && section[0] == u'[') return section.back() == u']' ? section : section + u"]";
  return kProductHeader + section + u"]";
}

std::size_t FirstLineStart(const std::u16string& text) { return !text.empty() && text[0] == kByteOrderMark ? 1 : 0; }

// The start of the line that is exactly the header (ignoring case), or npos.
std::size_t FindHeaderLine(const std::u16string& text, const std::u16string& header) {
  for (std::size_t start = FirstLineStart(text); start <= text.size();) {
    const std::size_t end = LineEnd(text, start);
    if (end - start == header.size() && SameNoCase(text, start, header)) return start;
    if (end == text.size()) break;
    start = end + 1;
  }
  return std::u16string::npos;
}

// The start of the first line of the section whose header line begins at headerStart that begins
// with the prefix (ignoring case); the section ends at the next line beginning with "[".
std::size_t FindValueLine(const std::u16string& text, std::size_t headerStart, const std::u16string& prefix) {
  std::size_t end = LineEnd(text, headerStart);
  while (end < text.size()) {
    const std::size_t start = end + 1;
    end = LineEnd(text, start);
    if (start < text.size() && text[start] == u'[') break;
    if (SameNoCase(text, start, prefix)) return start;
  }
  return std::u16string::npos;
}

std::u16string ValuePrefix(const std::u16string& name) { return u"\"" + name + u"\"="; }

// The value line of name in the section, located in the loaded text; npos when absent.
std::size_t LocateValue(const LoadedText& loaded, const String& section, const String& name) {
  const std::size_t header = FindHeaderLine(loaded.text, HeaderOfSection(WideText(section)));
  if (header == std::u16string::npos) return std::u16string::npos;
  return FindValueLine(loaded.text, header, ValuePrefix(WideText(name)));
}

// Replaces the whole file in one step, keeping the old file's attributes. Any failure leaves the
// old file as it was. The file beside it ("<file>.new") never meets the settings store's own
// ("_bak.reg") while the navigator saves.
bool ReplaceFile(const String& path, const std::u16string& text, ce::DWORD attributes) {
  std::vector<unsigned char> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  return FileReplacement::Replace(path, bytes.data(), static_cast<std::uint32_t>(bytes.size()), attributes);
}

bool ParseHexDword(const std::u16string& digits, std::uint32_t& number) {
  if (digits.empty() || digits.size() > 8) return false;
  std::uint32_t value = 0;
  for (char16_t c : digits) {
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) return false;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  number = value;
  return true;
}

}  // namespace

bool RegFile::ReadValue(const String& path, const String& section, const String& name, String& value) {
  LoadedText loaded;
  if (!LoadFile(path, loaded) || loaded.fileBytes == 0) return false;
  const std::size_t line = LocateValue(loaded, section, name);
  if (line == std::u16string::npos) return false;
  const std::size_t start = line + ValuePrefix(WideText(name)).size();
  value = MakeString(loaded.text.substr(start, LineEnd(loaded.text, start) - start));
  return true;
}

bool RegFile::ReadDword(const String& path, const String& section, const String& name, std::uint32_t& number) {
  String raw;
  if (!ReadValue(path, section, name, raw)) return false;
  const std::u16string value = WideText(raw);
  const std::u16string prefix = kDwordPrefix;
  if (value.compare(0, prefix.size(), prefix) != 0) return false;
  return ParseHexDword(value.substr(prefix.size()), number);
}

bool RegFile::ReadString(const String& path, const String& section, const String& name, String& text) {
  String raw;
  if (!ReadValue(path, section, name, raw)) return false;
  const std::u16string value = WideText(raw);
  if (value.size() < 2 || value.front() != u'"' || value.back() != u'"') return false;
  text = MakeString(value.substr(1, value.size() - 2));
  return true;
}

bool RegFile::SetValue(const String& path, const String& subKey, const String& name, const String& valueText) {
  const std::u16string key = WideText(subKey);
  const std::u16string valueName = WideText(name);
  const std::u16string value = WideText(valueText);
  // What the import would read differently from what was meant.
  if (!IsRegistryTextSafe(valueName) || key.find_first_of(u"]\r\n") != std::u16string::npos || HasLineBreak(value)) {
    return false;
  }
  LoadedText loaded;
  if (!LoadFile(path, loaded) || loaded.textAfterZero) return false;
  const std::u16string header = kProductHeader + key + u"]";
  const std::u16string prefix = ValuePrefix(valueName);
  const std::u16string& old = loaded.text;
  std::u16string text;
  if (old.empty()) {
    text = kByteOrderMark + header + kCrLf + prefix + value;
  } else if (const std::size_t headerStart = FindHeaderLine(old, header); headerStart == std::u16string::npos) {
    text = old + kCrLf + kCrLf + header + kCrLf + prefix + value;
  } else if (const std::size_t line = FindValueLine(old, headerStart, prefix); line == std::u16string::npos) {
    const std::size_t afterHeader = headerStart + header.size();
    text = old.substr(0, afterHeader) + kCrLf + prefix + value + old.substr(afterHeader);
  } else {
    // The line keeps its name as written; only the value up to the line end changes.
    const std::size_t valueStart = line + prefix.size();
    text = old.substr(0, valueStart) + value + old.substr(LineEnd(old, valueStart));
  }
  return ReplaceFile(path, text, loaded.attributes);
}

bool RegFile::FormatDword(const String& path, const String& subKey, const String& name, std::uint32_t number) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%08X", static_cast<unsigned>(number));
  std::u16string value = kDwordPrefix;
  for (const char* p = digits; *p; ++p) value.push_back(static_cast<char16_t>(*p));
  return SetValue(path, subKey, name, MakeString(value));
}

bool RegFile::FormatString(const String& path, const String& subKey, const String& name, const String& text) {
  const std::u16string value = WideText(text);
  // A quote would end the text early and a line break split its line when the navigator imports it.
  if (!IsRegistryTextSafe(value)) return false;
  return SetValue(path, subKey, name, MakeString(u"\"" + value + u"\""));
}

bool RegFile::DeleteValue(const String& path, const String& section, const String& name) {
  LoadedText loaded;
  if (!LoadFile(path, loaded) || loaded.fileBytes == 0 || loaded.textAfterZero) return false;
  const std::size_t line = LocateValue(loaded, section, name);
  if (line == std::u16string::npos) return false;
  const std::u16string& old = loaded.text;
  std::size_t rest = LineEnd(old, line);
  while (rest < old.size() && IsLineBreak(old[rest])) ++rest;
  // The zero character marks where the text ends, as the device's editor leaves it.
  std::u16string text = old.substr(0, line) + old.substr(rest);
  text.push_back(u'\0');
  return ReplaceFile(path, text, loaded.attributes);
}

bool RegFile::WriteProductDword(const String& subKey, const String& name, std::uint32_t number) {
  const std::u16string keyPath = kProductKeyPath + WideText(subKey);
  if (keyPath.size() > static_cast<std::size_t>(kMaxKeyPath)) return false;
  ce::HKEY key = nullptr;
  if (ce::RegCreateKeyEx(ce::HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, ce::KEY_ALL_ACCESS, nullptr, &key,
                         nullptr) != ce::ERROR_SUCCESS) {
    return false;
  }
  const std::u16string valueName = WideText(name);
  const ce::BYTE data[4] = {static_cast<ce::BYTE>(number), static_cast<ce::BYTE>(number >> 8),
                            static_cast<ce::BYTE>(number >> 16), static_cast<ce::BYTE>(number >> 24)};
  const bool written = ce::RegSetValueEx(key, valueName.c_str(), 0, ce::REG_DWORD, data, 4) == ce::ERROR_SUCCESS;
  ce::RegCloseKey(key);
  return written;
}
