// An open registry key of the connection entries' trees, closed when it goes, with the value
// reads and writes the connection code needs.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/String.h"
#include "platform/Errors.h"
#include "platform/RasService.h"
#include "platform/Registry.h"

// An open registry key, closed when it goes.
class ConnRegKey {
 public:
  ConnRegKey() = default;
  ~ConnRegKey() {
    if (handle_ != nullptr) ce::RegCloseKey(handle_);
  }
  ConnRegKey(const ConnRegKey&) = delete;
  ConnRegKey& operator=(const ConnRegKey&) = delete;

  bool Open(ce::HKEY root, const std::u16string& path) {
    return ce::RegOpenKeyEx(root, path.c_str(), 0, ce::KEY_ALL_ACCESS, &handle_) == ce::ERROR_SUCCESS;
  }
  bool Create(ce::HKEY root, const std::u16string& path) {
    return ce::RegCreateKeyEx(root, path.c_str(), 0, nullptr, ce::REG_OPTION_NON_VOLATILE, ce::KEY_ALL_ACCESS,
                              nullptr, &handle_, nullptr) == ce::ERROR_SUCCESS;
  }
  bool SetNumber(const char16_t* name, ce::DWORD value) {
    return ce::RegSetValueEx(handle_, name, 0, ce::REG_DWORD, reinterpret_cast<const ce::BYTE*>(&value),
                             sizeof value) == ce::ERROR_SUCCESS;
  }
  bool SetText(const char16_t* name, const std::u16string& text) {
    return ce::RegSetValueEx(handle_, name, 0, ce::REG_SZ, reinterpret_cast<const ce::BYTE*>(text.c_str()),
                             static_cast<ce::DWORD>((text.size() + 1) * sizeof(char16_t))) == ce::ERROR_SUCCESS;
  }
  bool SetBytes(const char16_t* name, ce::DWORD type, const void* data, ce::DWORD size) {
    return ce::RegSetValueEx(handle_, name, 0, type, static_cast<const ce::BYTE*>(data), size) == ce::ERROR_SUCCESS;
  }
  // The value's bytes; false when it is missing.
  bool Read(const char16_t* name, std::vector<ce::BYTE>& data) const {
    ce::DWORD size = 0;
    if (ce::RegQueryValueEx(handle_, name, nullptr, nullptr, nullptr, &size) != ce::ERROR_SUCCESS) return false;
    data.assign(size, 0);
    return size == 0 || ce::RegQueryValueEx(handle_, name, nullptr, nullptr, data.data(), &size) == ce::ERROR_SUCCESS;
  }
  bool ReadText(const char16_t* name, std::u16string& text) const {
    std::vector<ce::BYTE> data;
    if (!Read(name, data)) return false;
    text.assign(data.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
    text.resize(std::min(text.size(), text.find(u'\0')));
    return true;
  }
  // The names of the sub-keys, skipping those longer than maxLength characters.
  std::vector<std::u16string> SubKeys(ce::DWORD maxLength) const {
    std::vector<std::u16string> names;
    std::vector<char16_t> buffer(maxLength + 1);
    for (ce::DWORD index = 0;; ++index) {
      ce::DWORD length = maxLength + 1;
      const ce::LONG rc =
          ce::RegEnumKeyEx(handle_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
      if (rc == ce::ERROR_NO_MORE_ITEMS) break;
      if (rc == ce::ERROR_SUCCESS) names.emplace_back(buffer.data(), length);
      if (rc != ce::ERROR_SUCCESS && rc != ce::ERROR_MORE_DATA) break;
    }
    return names;
  }
  // A 4-byte number; false when it is missing or of another size.
  bool ReadNumber(const char16_t* name, ce::DWORD& value) const {
    std::vector<ce::BYTE> data;
    if (!Read(name, data) || data.size() != sizeof value) return false;
    std::memcpy(&value, data.data(), sizeof value);
    return true;
  }
  void DeleteValue(const char16_t* name) { ce::RegDeleteValue(handle_, name); }
  ce::HKEY Handle() const { return handle_; }

 private:
  ce::HKEY handle_ = nullptr;
};

// The phone-book record of a named entry; false for an empty name or an entry that is missing.
inline bool ReadRasEntry(const String& entryName, ce::RASENTRY& entry) {
  entry = ce::RASENTRY{};
  entry.dwSize = sizeof entry;
  ce::DWORD size = sizeof entry;
  return !entryName.IsEmpty() &&
         ce::RasGetEntryProperties(nullptr, entryName.GetWide(), &entry, &size, nullptr, nullptr) == ce::ERROR_SUCCESS;
}
