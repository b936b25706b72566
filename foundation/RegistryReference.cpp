/*
 * Resolves a textual registry reference to a narrow string. ParseRegistryReference splits the text
 * into root, key, value name and default; ReadRegistryReference then opens the key, reads the
 * value as UTF-16 and converts it. Every way of finding no text leaves the value empty, and that
 * one condition selects the default.
 */
#include "foundation/RegistryReference.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/File.h"
#include "foundation/StringTokenizer.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace {

constexpr int kTokenCapacity = 512;
constexpr ce::DWORD kMaxValueBytes = 4096;

// Always terminates the buffer, so the capacity must be at least 1. With capacity 4, "abcdef"
// becomes "abc"; a null text gives an empty one.
void CopyCut(const char* text, char* buffer, std::size_t capacity) {
  std::size_t n = 0;
  if (text) {
    while (text[n] && n + 1 < capacity) {
      buffer[n] = text[n];
      ++n;
    }
  }
  buffer[n] = 0;
}

}  // namespace

bool ParseRegistryReference(const char* text, ce::HKEY& root, String& key, String& valueName, String& defaultText) {
  root = nullptr;
  key = String(kEncodingNarrow, "");
  valueName = String(kEncodingNarrow, "");
  defaultText = String(kEncodingNarrow, "");
  if (!text) return false;
  StringTokenizer tokens(kTokenCapacity);
  tokens.Split(text);
  // A missing field arrives as null and becomes "", because a std::string must not be built from
  // null.
  auto field = [&](int i) { return tokens.GetToken(i) ? tokens.GetToken(i) : ""; };
  const std::string rootName = field(0);
  if (rootName == "HKCR") {
    root = ce::HKEY_CLASSES_ROOT;
  } else if (rootName == "HKLM") {
    root = ce::HKEY_LOCAL_MACHINE;
  } else if (rootName == "HKCU") {
    root = ce::HKEY_CURRENT_USER;
  }
  key.AssignNarrow(field(1));
  valueName.AssignNarrow(field(2));
  defaultText.AssignNarrow(field(3));
  return true;
}

bool ReadRegistryReference(const char* reference, char* buffer, std::size_t capacity) {
  if (!reference || !buffer || capacity == 0) return false;
  ce::HKEY root = nullptr;
  String key;
  String valueName;
  String defaultText;
  ParseRegistryReference(reference, root, key, valueName, defaultText);

  std::u16string value;
  ce::HKEY opened = nullptr;
  if (root && ce::RegOpenKeyEx(root, WideText(key).c_str(), 0, ce::KEY_READ, &opened) == ce::ERROR_SUCCESS) {
    const std::u16string name = WideText(valueName);
    ce::DWORD type = 0;
    ce::DWORD size = 0;
    // The first query fetches only type and size, so that the buffer can be made to fit.
    if (ce::RegQueryValueEx(opened, name.c_str(), nullptr, &type, nullptr, &size) == ce::ERROR_SUCCESS &&
        type == ce::REG_SZ && size > 0) {
      std::vector<ce::BYTE> data(size + 2, 0);
      if (ce::RegQueryValueEx(opened, name.c_str(), nullptr, &type, data.data(), &size) == ce::ERROR_SUCCESS) {
        const ce::DWORD bytes = std::min(size, kMaxValueBytes);
        // Pairs the bytes low first, so 0x41, 0x00 is 'A'; an odd last byte is ignored. The value
        // ends at its first zero unit, or after 2048 units.
        for (ce::DWORD i = 0; i + 1 < bytes; i += 2) {
          const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
          if (c == 0) break;
          value.push_back(c);
        }
      }
    }
    ce::RegCloseKey(opened);
  }
  // An unknown root, an unopened key and a value of another type all end up here too.
  if (value.empty()) {
    CopyCut(defaultText.GetNarrow(), buffer, capacity);
    return false;
  }
  std::vector<char> narrow(value.size() + 1, 0);
  ce::WideCharToMultiByte(ce::CP_ACP, 0, value.c_str(), static_cast<int>(value.size()), narrow.data(),
                          static_cast<int>(value.size()), nullptr, nullptr);
  CopyCut(narrow.data(), buffer, capacity);
  return true;
}
