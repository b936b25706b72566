#include "destination/stores/PreferredPetrols.h"

#include <cstdlib>
#include <string>

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"
#include "foundation/FieldTokenizer.h"

namespace {

constexpr char16_t kCommon[] = u"CommonSettings";
constexpr char16_t kValue[] = u"PreferredPetrols";

}  // namespace

void LoadPreferredPetrols(PairArray& list, SettingsAccess* settings) {
  list.SetSize(0);
  if (!settings) return;
  std::u16string stored;
  settings->ReadString(kCommon, kValue, stored, u"");
  if (stored.empty()) return;
  FieldTokenizer fields;
  const int count = fields.SplitCopy(NarrowAnsi(stored).c_str());
  for (int i = 0; i < count; ++i) {
    const std::uint32_t code = static_cast<std::uint32_t>(std::strtoul(fields.GetToken(i), nullptr, 10));
    list.Add(WordPair{(code & kBrandCodeMask) | kBrandIdentifier, 0});
  }
}

void SavePreferredPetrols(const PairArray& list, SettingsAccess* settings) {
  if (!settings) return;
  std::string text;
  for (int i = 0; i < list.GetSize(); ++i) {
    const std::string code = std::to_string(list[i].first & kBrandCodeMask);
    if (static_cast<int>(text.size() + code.size() + (i ? 1 : 0)) > kPreferredPetrolsChars) break;
    if (i) text += ',';
    text += code;
  }
  settings->WriteString(kCommon, kValue, WidenAnsi(text));
}
