/*
 * Passes settings calls on to the program's store, converting UTF-16 strings to the foundation's
 * String and back. Without a store each operation returns false and leaves its outputs alone, so
 * not even the default is filled in. Strings go in as zero-terminated pointers: anything after an
 * embedded zero character is lost.
 */
#include "app/SettingsStoreAccess.h"

#include "foundation/SettingsStore.h"
#include "foundation/String.h"

bool SettingsStoreAccess::ReadDword(const std::u16string& section, const std::u16string& name, std::uint32_t& value,
                                    std::uint32_t defaultValue) {
  if (store_ == nullptr) return false;
  return store_->ReadDword(String(section.c_str()), String(name.c_str()), value, defaultValue);
}

bool SettingsStoreAccess::WriteDword(const std::u16string& section, const std::u16string& name,
                                     std::uint32_t value) {
  if (store_ == nullptr) return false;
  return store_->WriteDword(String(section.c_str()), String(name.c_str()), value);
}

bool SettingsStoreAccess::ReadString(const std::u16string& section, const std::u16string& name,
                                     std::u16string& text, const std::u16string& defaultText) {
  if (store_ == nullptr) return false;
  String value;
  const bool found =
      store_->ReadString(String(section.c_str()), String(name.c_str()), value, String(defaultText.c_str()));
  // A missing value still copies out what the store left in value, which is how the default
  // reaches the caller. Only an empty section with nothing found leaves text untouched, as the
  // interface promises.
  if (found || !section.empty()) {
    const char16_t* wide = value.GetWide();
    text.assign(wide != nullptr ? wide : u"", static_cast<std::size_t>(value.GetLength()));
  }
  return found;
}

bool SettingsStoreAccess::WriteString(const std::u16string& section, const std::u16string& name,
                                      const std::u16string& text) {
  if (store_ == nullptr) return false;
  return store_->WriteString(String(section.c_str()), String(name.c_str()), String(text.c_str()));
}
