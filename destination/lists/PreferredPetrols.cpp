#include "destination/lists/PreferredPetrols.h"

#include <string>

#include "app/SettingsAccess.h"

std::vector<std::uint32_t> LoadPreferredPetrols(SettingsAccess* settings) {
  std::vector<std::uint32_t> codes;
  if (settings == nullptr) return codes;
  std::u16string text;
  if (!settings->ReadString(u"CommonSettings", u"PreferredPetrols", text, u"")) return codes;
  std::uint64_t value = 0;
  bool digits = false;
  bool overflow = false;
  auto take = [&] {
    if (digits && !overflow) codes.push_back(static_cast<std::uint32_t>(value));
    value = 0;
    digits = false;
    overflow = false;
  };
  for (char16_t c : text) {
    if (c == u',') {
      take();
    } else if (c >= u'0' && c <= u'9') {
      // A code is a 32-bit number: a longer run of digits names no brand.
      if (!overflow) value = value * 10 + static_cast<std::uint64_t>(c - u'0');
      if (value > 0xFFFFFFFFull) overflow = true;
      digits = true;
    } else if (c != u' ') {
      overflow = true;
    }
  }
  take();
  return codes;
}
