/*
 * Builds the warning list from skin texts when the screen opens and selects the stored index in
 * it. On leaving, the selected index goes through the engine host's rule to become engine calls,
 * and the index itself is written back. Both directions work on the bare index, so the order of
 * the entries must match that rule.
 */
#include "settings/SpeedLimitWarningSettingsView.h"

#include <algorithm>

#include "app/NavEngineHost.h"
#include "app/SettingsAccess.h"
#include "app/frame/UnitManager.h"
#include "foundation/SkinManager.h"
#include "navengine/NavEngineApi.h"
#include "settings/SettingsScreens.h"
#include "skin/ListBox.h"
#include "skin/SkinTextFormat.h"

namespace {

constexpr char16_t kCommon[] = u"CommonSettings";
constexpr char16_t kSpeedLimit[] = u"SpeedLimit";
constexpr int kImperial = 1;

// An empty skin text counts as missing, so a blank one still gives a readable entry.
const char* TextOr(int number, const char* fallback) {
  SkinManager* skin = SkinManager::Instance();
  const char* text = skin != nullptr ? skin->GetText(number) : nullptr;
  return text != nullptr && *text != '\0' ? text : fallback;
}

}  // namespace

int SpeedLimitWarningSettingsView::UnitMode() const { return units_ != nullptr ? units_->GetUnitMode() : 0; }

std::vector<std::string> SpeedLimitWarningSettingsView::Entries(int unitMode) {
  const bool imperial = unitMode == kImperial;
  const int step = imperial ? 3 : 5;
  // The format comes from the skin: formatted through the checked formatter, a text whose
  // conversions do not take one text argument is shown as it stands.
  const char* format = TextOr(imperial ? 51403 : 51402, "Warning at %s");
  std::vector<std::string> entries{TextOr(51400, "Do not show"), TextOr(51401, "Show without warning")};
  for (int i = 1; i <= kWarningSteps; ++i) {
    // Entry i + 1 holds step i, after the two fixed ones: index 4 is 3 * 5 = 15 km/h or 3 * 3 = 9
    // mph.
    const std::string number = std::to_string(i * step);
    char line[256];
    FormatSkinText(line, static_cast<int>(sizeof line), format, {number.c_str()});
    entries.emplace_back(line);
  }
  return entries;
}

int SpeedLimitWarningSettingsView::OnShow() {
  const int texts = ScreenForm::OnShow();
  auto* list = dynamic_cast<ListBox*>(FindFormElement(this, "SpeedWarningListBox"));
  if (list == nullptr) return texts;
  list->Clear(false);
  const std::vector<std::string> entries = Entries(UnitMode());
  for (const std::string& entry : entries) list->AddEntry(entry.c_str(), false);
  std::uint32_t stored = 0;
  if (settings_ != nullptr) settings_->ReadDword(kCommon, kSpeedLimit, stored, 0);
  const int last = static_cast<int>(entries.size()) - 1;
  // A stored index past the end selects the last entry: 9 with eight entries gives 7. The
  // comparison is unsigned, so a stored -1 lands there too.
  const int index = stored >= entries.size() ? last : static_cast<int>(stored);
  list->Refresh();
  list->Select(index, true);
  return texts;
}

void SpeedLimitWarningSettingsView::OnHide() {
  auto* list = dynamic_cast<ListBox*>(FindFormElement(this, "SpeedWarningListBox"));
  // No selection gives a negative index, which is raised to 0 before it is cast to unsigned.
  const int index = list != nullptr ? std::max(list->GetSelected(), 0) : 0;
  const NavEngineHost::SpeedWarning warning =
      NavEngineHost::SpeedWarningFor(static_cast<std::uint32_t>(index), UnitMode());
  if (engine_ != nullptr) {
    engine_->EnableSpeedWarning(warning.enabled);
    engine_->SetSpeedWarningTolerance(warning.tolerance);
    engine_->SetSpeedWarningToleranceUnit(warning.unit);
  }
  if (settings_ != nullptr) settings_->WriteDword(kCommon, kSpeedLimit, static_cast<std::uint32_t>(index));
  ScreenForm::OnHide();
}
