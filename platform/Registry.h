// The device registry: keys below the four roots, values of type text, binary and number.
// One SQLite database in the device root holds the whole tree, so every program of one device
// sees the same registry and a crash never leaves a write half done.
#pragma once

#include <string>

#include "platform/Errors.h"
#include "platform/Types.h"

namespace ce {

struct FILETIME;

using REGSAM = DWORD;

// Root keys (predefined handles; never closed).
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u));

// Value types the registry stores. Other type numbers are stored and returned unchanged.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
// Several texts, each terminated, with one more terminator after the last (sizes in bytes).
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights and options: accepted and ignored (every handle may read and write).
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

// Dispositions reported by RegCreateKeyEx.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results are the codes of platform/Errors.h: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (key or value
// missing), ERROR_ACCESS_DENIED (deleting a root), ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER
// (null argument, name or path too long), ERROR_MORE_DATA (buffer too small), ERROR_NO_MORE_ITEMS
// (enumeration past the end), ERROR_CANTWRITE (database refused the write), ERROR_KEY_DELETED.

// Limits: a key path of at most 1023 characters, each key name and value name at most 255.
constexpr DWORD kRegMaxKeyPath = 1023;
constexpr DWORD kRegMaxName = 255;

// Names are compared without regard to case; key paths use backslashes.
LONG RegCreateKeyEx(HKEY key, const WCHAR* subKey, DWORD reserved, WCHAR* keyClass, DWORD options,
                    REGSAM access, void* security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyEx(HKEY key, const WCHAR* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);

// Null or empty value names address the key's unnamed value.
// With data null and dataSize given, answers the stored size. A buffer too small answers
// ERROR_MORE_DATA with the needed size.
LONG RegQueryValueEx(HKEY key, const WCHAR* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* dataSize);
LONG RegSetValueEx(HKEY key, const WCHAR* valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD dataSize);
LONG RegDeleteValue(HKEY key, const WCHAR* valueName);
// Deletes the sub-key with every key and value below it.
LONG RegDeleteKey(HKEY key, const WCHAR* subKey);

// Enumeration in creation order. nameLength: in, the buffer's capacity in characters with the
// terminator; out, the name's length without it.
LONG RegEnumValue(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD* reserved,
                  DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegEnumKeyEx(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD* reserved,
                  WCHAR* keyClass, DWORD* classLength, FILETIME* lastWrite);
// Counts and longest lengths (characters without terminator, data in bytes) of a key's
// sub-keys and values. Every output may be null.
LONG RegQueryInfoKey(HKEY key, WCHAR* keyClass, DWORD* classLength, DWORD* reserved,
                     DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength,
                     DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
                     DWORD* securityDescriptor, FILETIME* lastWrite);
// Every write is committed when it returns (in a RegistryTransaction: with it); flushing only confirms the handle.
LONG RegFlushKey(HKEY key);

// Host file of the registry database. By default the file ".registry.db" in the device root;
// SetRegistryDatabase overrides it (an empty path returns to the default). Tests use this to get
// a private registry; the next registry call opens the new file.
void SetRegistryDatabase(const std::string& hostPath);
std::string GetRegistryDatabase();

}  // namespace ce
