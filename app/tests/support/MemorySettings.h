// An in-memory settings store for the host's tests: sections of numbers and texts; writes of the
// value names in `failing` fail.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include "app/SettingsAccess.h"

// Reads and writes refuse an empty section. A read of a missing value returns false but hands back
// the default, whereas a read with an empty section leaves the output untouched.
class MemorySettings : public SettingsAccess {
 public:
  bool ReadDword(const std::u16string& section, const std::u16string& name, std::uint32_t& value,
                 std::uint32_t defaultValue) override {
    if (section.empty()) return false;
    auto it = numbers.find({section, name});
    value = it != numbers.end() ? it->second : defaultValue;
    return it != numbers.end();
  }
  bool WriteDword(const std::u16string& section, const std::u16string& name, std::uint32_t value) override {
    // A listed name fails in every section, and the value stored before stays as it was, since
    // reads do not consult the list.
    if (section.empty() || failing.count(name) != 0) return false;
    numbers[{section, name}] = value;
    return true;
  }
  bool ReadString(const std::u16string& section, const std::u16string& name, std::u16string& text,
                  const std::u16string& defaultText) override {
    if (section.empty()) return false;
    auto it = texts.find({section, name});
    text = it != texts.end() ? it->second : defaultText;
    return it != texts.end();
  }
  bool WriteString(const std::u16string& section, const std::u16string& name, const std::u16string& text) override {
    if (section.empty() || failing.count(name) != 0) return false;
    texts[{section, name}] = text;
    return true;
  }

  // Keyed by section and name. Numbers and texts are kept apart, so one name can hold both; tests
  // may fill or inspect the maps directly.
  std::map<std::pair<std::u16string, std::u16string>, std::uint32_t> numbers;
  std::map<std::pair<std::u16string, std::u16string>, std::u16string> texts;
  std::set<std::u16string> failing;
};
