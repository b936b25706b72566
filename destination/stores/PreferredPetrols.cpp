/*
 * Turns the comma-separated setting text into a pair list and back. Loading and the plain code
 * list share one parser, and loading marks each code with the brand byte. Saving masks that byte
 * off again, so codes of up to 24 bits survive a round trip as long as the text fits its limit.
 */
#include "destination/stores/PreferredPetrols.h"

#include <string>

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"

namespace {

constexpr char16_t kCommon[] = u"CommonSettings";
constexpr char16_t kValue[] = u"PreferredPetrols";

}  // namespace

std::vector<std::uint32_t> ReadPreferredPetrolCodes(SettingsAccess* settings) {
  std::vector<std::uint32_t> codes;
  if (settings == nullptr) return codes;
  std::u16string text;
  if (!settings->ReadString(kCommon, kValue, text, u"")) return codes;
  std::uint64_t value = 0;
  bool digits = false;
  bool broken = false;  // a character other than digits and blanks, or too many digits
  auto take = [&] {
    if (digits && !broken) codes.push_back(static_cast<std::uint32_t>(value));
    value = 0;
    digits = false;
    broken = false;
  };
  for (const char16_t c : text) {
    if (c == u',') {
      take();
    } else if (c >= u'0' && c <= u'9') {
      if (!broken) value = value * 10 + static_cast<std::uint64_t>(c - u'0');
      // Checked after each digit, so the 64-bit value cannot wrap: 4294967295 passes, 4294967296
      // breaks the field.
      if (value > 0xFFFFFFFFull) broken = true;
      digits = true;
    } else if (c != u' ') {
      broken = true;
    }
  }
  // The last field has no comma behind it and is taken here.
  take();
  return codes;
}

void LoadPreferredPetrols(PairArray& list, SettingsAccess* settings) {
  list.SetSize(0);
  for (const std::uint32_t code : ReadPreferredPetrolCodes(settings)) {
    list.Add(WordPair{(code & kBrandCodeMask) | kBrandIdentifier, 0});
  }
}

void SavePreferredPetrols(const PairArray& list, SettingsAccess* settings) {
  if (!settings) return;
  std::string text;
  for (int i = 0; i < list.GetSize(); ++i) {
    const std::string code = std::to_string(list[i].first & kBrandCodeMask);
    // Stops before the first code that would not fit with its comma, so no number is cut short.
    if (static_cast<int>(text.size() + code.size() + (i ? 1 : 0)) > kPreferredPetrolsChars) break;
    if (i) text += ',';
    text += code;
  }
  settings->WriteString(kCommon, kValue, WidenAnsi(text));
}
