// The engine host's settings access over the program's settings store.
#pragma once

#include "app/SettingsAccess.h"

class SettingsStore;

// Keeps no settings of its own: each call goes straight to the store, so nothing here can become
// stale.
class SettingsStoreAccess : public SettingsAccess {
 public:
  // The store may be null, and every operation then fails. It is borrowed, not owned: it must stay
  // alive for as long as calls are made here.
  explicit SettingsStoreAccess(SettingsStore* store) : store_(store) {}

  bool ReadDword(const std::u16string& section, const std::u16string& name, std::uint32_t& value,
                 std::uint32_t defaultValue) override;
  bool WriteDword(const std::u16string& section, const std::u16string& name, std::uint32_t value) override;
  bool ReadString(const std::u16string& section, const std::u16string& name, std::u16string& text,
                  const std::u16string& defaultText) override;
  bool WriteString(const std::u16string& section, const std::u16string& name, const std::u16string& text) override;

 private:
  SettingsStore* store_;
};
