/*
 * Keeps a phone book in the registry, one key per entry under HKEY_CURRENT_USER. An entry's
 * properties are stored as one raw RASENTRY in the value Entry, with optional device bytes in
 * DevCfg, while user name, domain and password are separate values of the same key.
 * RasSetEntryProperties creates the key, and dial parameters can be saved or read only once it
 * exists. Names and the callers' size fields are checked before a key is opened, and the phone
 * book argument is ignored.
 */
#include "platform/RasService.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Registry.h"

namespace ce {
namespace {

constexpr DWORD kFramingPpp = 1;
constexpr DWORD kNetProtocolIp = 4;

std::u16string BookKey(const WCHAR* entryName) { return std::u16string(u"Comm\\RasBook\\") + entryName; }

DWORD TextLength(const WCHAR* text, DWORD capacity) {
  DWORD length = 0;
  while (length < capacity && text[length] != 0) ++length;
  return length;
}

// Copies a text into a fixed field, cut to fit and terminated.
template <std::size_t N>
void CopyText(WCHAR (&field)[N], const std::u16string& text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.data(), length, field);
  std::fill(field + length, field + N, u'\0');
}

void DefaultEntry(RASENTRY& entry) {
  std::memset(&entry, 0, sizeof entry);
  entry.dwSize = sizeof(RASENTRY);
  entry.dwfOptions = kRasDefaultOptions;
  entry.dwfNetProtocols = kNetProtocolIp;
  entry.dwFramingProtocol = kFramingPpp;
  CopyText(entry.szDeviceType, u"modem");
}

// The search runs one unit past the longest name, so a name that is too long or has no terminator
// yields RAS_MaxEntryName + 1 and is refused.
bool ValidName(const WCHAR* name) {
  if (name == nullptr) return false;
  const DWORD length = TextLength(name, RAS_MaxEntryName + 1);
  return length > 0 && length <= RAS_MaxEntryName;
}

// Reads a value of the entry's key into bytes; false when the key or the value is missing.
bool ReadValue(HKEY key, const WCHAR* name, std::vector<BYTE>& data) {
  DWORD size = 0;
  if (RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
  data.assign(size, 0);
  // An empty value counts as present, and there is nothing left to fetch.
  if (size == 0) return true;
  return RegQueryValueEx(key, name, nullptr, nullptr, data.data(), &size) == ERROR_SUCCESS;
}

// A missing value and an empty text both give an empty string; callers that must tell them apart
// use ReadValue. An odd last byte is dropped, so 5 bytes give 2 units, and the text ends at the
// first zero.
std::u16string ReadText(HKEY key, const WCHAR* name) {
  std::vector<BYTE> data;
  if (!ReadValue(key, name, data)) return std::u16string();
  std::u16string text(data.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
  const std::size_t end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  return text;
}

// At most capacity - 1 units are taken, and the terminator is stored with them: "abc" is written
// as 8 bytes.
bool WriteText(HKEY key, const WCHAR* name, DWORD type, const WCHAR* field, DWORD capacity) {
  const DWORD length = TextLength(field, capacity - 1);
  std::u16string text(field, length);
  return RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()), (length + 1) * 2) ==
         ERROR_SUCCESS;
}

bool DialParamsSize(DWORD size) { return size == sizeof(RASDIALPARAMS) || size == kRasDialParamsShortSize; }

}  // namespace

DWORD RasGetEntryProperties(const WCHAR*, const WCHAR* entryName, RASENTRY* entry, DWORD* entrySize, BYTE* devInfo,
                            DWORD* devInfoSize) {
  if (entrySize == nullptr) return ERROR_INVALID_PARAMETER;
  if (entry == nullptr || *entrySize < sizeof(RASENTRY)) {
    *entrySize = sizeof(RASENTRY);
    return ERROR_BUFFER_TOO_SMALL;
  }
  if (entry->dwSize != sizeof(RASENTRY)) return ERROR_INVALID_SIZE;
  // An empty name is not looked up: it asks for the default settings of a new entry.
  if (entryName == nullptr || entryName[0] == 0) {
    DefaultEntry(*entry);
    if (devInfoSize) *devInfoSize = 0;
    return ERROR_SUCCESS;
  }
  if (!ValidName(entryName)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, BookKey(entryName).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  }
  std::vector<BYTE> record;
  std::vector<BYTE> config;
  // A record of another length is treated as no entry at all, since it is copied whole into the
  // caller's RASENTRY below.
  const bool found = ReadValue(key, u"Entry", record) && record.size() == sizeof(RASENTRY);
  const bool hasConfig = ReadValue(key, u"DevCfg", config);
  RegCloseKey(key);
  if (!found) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  if (devInfoSize) {
    // The caller's capacity is saved first, because the same variable then returns the size
    // needed. If the device bytes do not fit, the call ends here with *entry still unchanged;
    // without stored bytes, a null devInfo is accepted.
    const DWORD capacity = *devInfoSize;
    *devInfoSize = hasConfig ? static_cast<DWORD>(config.size()) : 0;
    if (devInfo == nullptr || capacity < *devInfoSize) {
      if (*devInfoSize > 0) return ERROR_BUFFER_TOO_SMALL;
    } else if (*devInfoSize > 0) {
      std::memcpy(devInfo, config.data(), config.size());
    }
  }
  std::memcpy(entry, record.data(), sizeof(RASENTRY));
  entry->dwSize = sizeof(RASENTRY);
  return ERROR_SUCCESS;
}

DWORD RasSetEntryProperties(const WCHAR*, const WCHAR* entryName, const RASENTRY* entry, DWORD entrySize,
                            const BYTE* devInfo, DWORD devInfoSize) {
  if (entry == nullptr || !ValidName(entryName)) return ERROR_INVALID_PARAMETER;
  if (entrySize != sizeof(RASENTRY) || entry->dwSize != sizeof(RASENTRY)) return ERROR_INVALID_SIZE;
  HKEY key = nullptr;
  // Opens the key if it exists, so saving an entry again keeps its user, domain and password. A
  // stored DevCfg also stays when no device bytes are given.
  if (RegCreateKeyEx(HKEY_CURRENT_USER, BookKey(entryName).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                     KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return ERROR_CANNOT_OPEN_PHONEBOOK;
  }
  bool written =
      RegSetValueEx(key, u"Entry", 0, REG_BINARY, reinterpret_cast<const BYTE*>(entry), sizeof(RASENTRY)) ==
      ERROR_SUCCESS;
  if (written && devInfo != nullptr && devInfoSize > 0) {
    written = RegSetValueEx(key, u"DevCfg", 0, REG_BINARY, devInfo, devInfoSize) == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return written ? ERROR_SUCCESS : ERROR_CANNOT_WRITE_PHONEBOOK;
}

DWORD RasGetEntryDialParams(const WCHAR*, RASDIALPARAMS* params, BOOL* passwordKept) {
  if (params == nullptr) return ERROR_INVALID_PARAMETER;
  if (!DialParamsSize(params->dwSize)) return ERROR_INVALID_SIZE;
  const DWORD size = params->dwSize;
  WCHAR name[RAS_MaxEntryName + 1];
  // A name without a terminator is cut to RAS_MaxEntryName units here, which leaves only an empty
  // name for ValidName to refuse.
  CopyText(name, std::u16string(params->szEntryName, TextLength(params->szEntryName, RAS_MaxEntryName + 1)));
  if (!ValidName(name)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, BookKey(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  }
  RASDIALPARAMS full{};
  full.dwSize = size;
  CopyText(full.szEntryName, name);
  CopyText(full.szUserName, ReadText(key, u"User"));
  std::vector<BYTE> password;
  // Tested with ReadValue so that a stored empty password is still reported as kept.
  const bool kept = ReadValue(key, u"Password", password);
  if (kept) CopyText(full.szPassword, ReadText(key, u"Password"));
  std::u16string domain = ReadText(key, u"Domain");
  RegCloseKey(key);
  // The short record ends inside the domain field: keep what fits with its terminator.
  const std::size_t domainRoom = (size - offsetof(RASDIALPARAMS, szDomain)) / sizeof(WCHAR);
  // The 1456-byte record has room for four units fewer than the 1464-byte one, and the last unit
  // is reserved for the terminator.
  if (domain.size() + 1 > domainRoom) domain.resize(domainRoom - 1);
  CopyText(full.szDomain, domain);
  // Only the size the caller declared is written, so memory behind a short record is not touched.
  std::memcpy(params, &full, size);
  if (passwordKept) *passwordKept = kept ? 1 : 0;
  return ERROR_SUCCESS;
}

DWORD RasSetEntryDialParams(const WCHAR*, const RASDIALPARAMS* params, BOOL removePassword) {
  if (params == nullptr) return ERROR_INVALID_PARAMETER;
  if (!DialParamsSize(params->dwSize)) return ERROR_INVALID_SIZE;
  // Only the caller's dwSize bytes are read.
  RASDIALPARAMS full{};
  std::memcpy(&full, params, params->dwSize);
  if (!ValidName(full.szEntryName)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, BookKey(full.szEntryName).c_str(), 0, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS) {
    return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  }
  const DWORD domainCapacity =
      static_cast<DWORD>((full.dwSize - offsetof(RASDIALPARAMS, szDomain)) / sizeof(WCHAR));
  bool written = WriteText(key, u"User", REG_SZ, full.szUserName, UNLEN + 1) &&
                 WriteText(key, u"Domain", REG_SZ, full.szDomain, std::min(domainCapacity, DNLEN + 1));
  if (written) {
    if (removePassword) {
      // The result is not checked, so removing a password that was never stored still succeeds.
      RegDeleteValue(key, u"Password");
    } else {
      written = WriteText(key, u"Password", REG_BINARY, full.szPassword, PWLEN + 1);
    }
  }
  RegCloseKey(key);
  return written ? ERROR_SUCCESS : ERROR_CANNOT_WRITE_PHONEBOOK;
}

}  // namespace ce
