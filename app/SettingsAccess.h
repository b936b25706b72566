// What the engine host reads and writes of the settings store: numbers and texts by section
// (key path) and value name. The settings store implements it; an empty section makes every
// operation fail without touching its outputs.
#pragma once

#include <cstdint>
#include <string>

class SettingsAccess {
 public:
  virtual ~SettingsAccess() = default;
  // True when the value exists as a number; otherwise value receives the default.
  virtual bool ReadDword(const std::u16string& section, const std::u16string& name, std::uint32_t& value,
                         std::uint32_t defaultValue) = 0;
  virtual bool WriteDword(const std::u16string& section, const std::u16string& name, std::uint32_t value) = 0;
  // True when the value exists as text; otherwise text receives the default.
  virtual bool ReadString(const std::u16string& section, const std::u16string& name, std::u16string& text,
                          const std::u16string& defaultText) = 0;
  virtual bool WriteString(const std::u16string& section, const std::u16string& name, const std::u16string& text) = 0;
};
