/*
 * Shows the stored receiver mode, selection policy and traffic policy in three drop-downs and
 * writes the choices back. OnShow fills or preselects them; HandleMessage stores the first two
 * when their lists close, while the traffic policy waits for OnStore. Mode and selection are
 * matched by text: the value behind an entry is found again by comparing the displayed text with
 * the skin texts. Settings, route options and guidance come from the controller, and each may be
 * null.
 */
#include "settings/SelectRdsTmc.h"

#include <cstdlib>

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"
#include "engine/ScopedLock.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceInfo.h"
#include "routing/RouteOptions.h"
#include "routing/request/RouteRequestManager.h"
#include "settings/SelectRdsTmcController.h"
#include "settings/SettingsScreens.h"
#include "settings/TmcChoiceTexts.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

namespace {

constexpr char16_t kCommon[] = u"CommonSettings";
constexpr char16_t kRouteOptions[] = u"RouteOptions";
constexpr int kModeTexts[] = {20195, 20196, 20197};
constexpr int kSelectionTexts[] = {20410, 20411, 20412};
constexpr std::uint32_t kDefaultSelection = 2;

// The policies of the dynamic drop-down's entries: whether traffic information is used and the
// traffic-jam mode (0: traffic information without rerouting around jams).
struct TrafficPolicy {
  bool useTrafficInfo;
  std::int32_t jamMode;
};
constexpr TrafficPolicy kPolicyOff{false, 1};
// Indexed by the drop-down entry, so the order must match the entry computed in OnShow: 0 is off,
// 1 uses traffic information with jam mode 1, 2 uses it with jam mode 0.
constexpr TrafficPolicy kPolicies[] = {kPolicyOff, {true, 1}, {true, 0}};

void ShowElement(SkinElement* element, bool show) {
  if (element == nullptr) return;
  if (show) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}

// Adds the choices one by one, selecting after each the entry of `matches` (the first when none
// matches) and showing it.
template <typename Match>
void FillChoices(DropDown* dropDown, const int (&texts)[3], Match matches) {
  ListBox* list = dropDown->GetList();
  if (list == nullptr) return;
  int selected = -1;
  for (int id : texts) {
    const std::optional<TmcChoice> choice = TmcChoiceText(id);
    if (!choice) continue;
    dropDown->AddEntry(choice->display.c_str(), -1, nullptr, -1, false, 0);
    // The index comes from the list itself, because a missing text is skipped and the loop
    // position would then be too high. After the first match later ones are ignored.
    if (selected < 0 && matches(choice->value)) selected = list->GetEntryCount() - 1;
    // Runs after each entry: if the third of three matches in a list that was empty, index 0 is
    // selected twice and then index 2.
    list->Select(selected < 0 ? 0 : selected, true);
    dropDown->UpdateDisplay();
  }
}

// The value of the first choice whose display text is the drop-down's selected text.
std::optional<std::string> ChosenValue(SkinElement* element, const int (&texts)[3]) {
  auto* dropDown = dynamic_cast<DropDown*>(element);
  // A wrong element type, no selected text and a text that fits no choice all end in nullopt,
  // which the callers take as nothing to store.
  const std::optional<std::string> shown = dropDown != nullptr ? dropDown->GetSelectedText(true) : std::nullopt;
  if (!shown) return std::nullopt;
  for (int id : texts) {
    const std::optional<TmcChoice> choice = TmcChoiceText(id);
    if (choice && SameTmcText(choice->display, *shown)) return choice->value;
  }
  return std::nullopt;
}

}  // namespace

std::string SelectRdsTmc::StoredMode() {
  // The preset covers a controller without settings; the default passed to ReadString covers a
  // mode not yet stored.
  std::u16string mode = u"auto";
  if (SettingsAccess* settings = controller_.GetSettings()) settings->ReadString(kCommon, u"RdsTmcMode", mode, u"auto");
  return NarrowAnsi(mode);
}

void SelectRdsTmc::ShowTuning(const std::string& mode) {
  // Only auto hides the buttons; any other stored text counts as manual.
  const bool manual = !SameTmcText(mode, "auto");
  ShowElement(FindFormElement(this, kTuneUpButton), manual);
  ShowElement(FindFormElement(this, kTuneDownButton), manual);
}

int SelectRdsTmc::OnShow() {
  const std::string mode = StoredMode();
  ShowTuning(mode);
  if (auto* modes = dynamic_cast<DropDown*>(FindFormElement(this, kModeDropDown))) {
    FillChoices(modes, kModeTexts, [&mode](const std::string& value) { return SameTmcText(value, mode); });
  }
  ShowElement(FindFormElement(this, kUnusedDropDown), false);

  SkinElement* dynamic = FindFormElement(this, kDynamicDropDown);
  if (const RouteOptions* options = controller_.GetRouteOptions()) {
    auto* dropDown = dynamic_cast<DropDown*>(dynamic);
    ListBox* list = dropDown != nullptr ? dropDown->GetList() : nullptr;
    // The entries are the skin's (the texts the drop-down's properties name).
    if (list != nullptr) {
      // The reverse of kPolicies: traffic information off gives 0, on with a jam mode other than 0
      // gives 1, on with jam mode 0 gives 2.
      const int entry = !options->useTrafficInfo ? 0 : options->trafficJamAvoidanceMode != 0 ? 1 : 2;
      list->Select(entry, true);
      dropDown->Refresh(true);
    }
  } else {
    ShowElement(dynamic, false);
  }

  if (auto* selections = dynamic_cast<DropDown*>(FindFormElement(this, kSelectionDropDown))) {
    std::uint32_t stored = kDefaultSelection;
    if (SettingsAccess* settings = controller_.GetSettings()) {
      settings->ReadDword(kCommon, u"RdsTmcSelection", stored, kDefaultSelection);
    }
    FillChoices(selections, kSelectionTexts, [stored](const std::string& value) {
      // Compared as numbers, so "2" and "02" both match a stored 2.
      return std::strtol(value.c_str(), nullptr, 10) == static_cast<long>(stored);
    });
  }
  return 0;
}

bool SelectRdsTmc::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr || message->type != kListClosed) return false;
  switch (element->GetId()) {
    case kModeDropDown: ModeChosen(element); return true;
    case kSelectionDropDown: SelectionChosen(element); return true;
    default: return false;
  }
}

void SelectRdsTmc::ModeChosen(SkinElement* dropDown) {
  const std::optional<std::string> mode = ChosenValue(dropDown, kModeTexts);
  SettingsAccess* settings = controller_.GetSettings();
  // Closing the list with the mode unchanged stops here, so nothing is written and no action runs.
  if (!mode || SameTmcText(*mode, StoredMode())) return;
  // Written before the action below, so that its handler can read the new mode from the settings.
  if (settings != nullptr) settings->WriteString(kCommon, u"RdsTmcMode", WidenAnsi(*mode));
  ShowTuning(*mode);
  // The settings unit has the TMC service apply the new mode.
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("SettingSC", "10181", nullptr);
}

void SelectRdsTmc::SelectionChosen(SkinElement* dropDown) {
  const std::optional<std::string> selection = ChosenValue(dropDown, kSelectionTexts);
  SettingsAccess* settings = controller_.GetSettings();
  if (!selection || settings == nullptr) return;
  settings->WriteDword(kCommon, u"RdsTmcSelection",
                       static_cast<std::uint32_t>(std::strtol(selection->c_str(), nullptr, 10)));
}

void SelectRdsTmc::OnStore() {
  auto* dynamic = dynamic_cast<DropDown*>(FindFormElement(this, kDynamicDropDown));
  RouteOptions* options = controller_.GetRouteOptions();
  if (dynamic == nullptr || !dynamic->IsVisible() || options == nullptr) return;
  const int entry = dynamic->GetList() != nullptr ? dynamic->GetList()->GetSelected() : -1;
  // Entry 0, no selection (-1) and an index beyond 2 all become the off policy, which also keeps
  // the array access in range.
  const TrafficPolicy policy = entry == 1 || entry == 2 ? kPolicies[entry] : kPolicyOff;
  options->useTrafficInfo = policy.useTrafficInfo;
  options->trafficJamAvoidanceMode = policy.jamMode;

  GuidanceInfo* guidance = controller_.GetGuidance();
  if (guidance == nullptr) return;
  RouteRequestManager* request = nullptr;
  {
    ScopedLock hold(guidance->lock);
    // With no active request, the last successful one receives the policy.
    request = guidance->activeRequest != nullptr ? guidance->activeRequest : guidance->lastSuccessfulRequest;
  }
  if (SettingsAccess* settings = controller_.GetSettings()) {
    // In the order of these calls, entry 0 writes 0, 1, 0, entry 1 writes 1, 1, 1 and entry 2
    // writes 1, 0, 0; the alert is on only for entry 1.
    settings->WriteDword(kRouteOptions, u"UseDynamicInfo", policy.useTrafficInfo ? 1 : 0);
    settings->WriteDword(kRouteOptions, u"DynamicMode", static_cast<std::uint32_t>(policy.jamMode));
    settings->WriteDword(kCommon, u"ShowTrafficAlert", policy.useTrafficInfo && policy.jamMode != 0 ? 1 : 0);
  }
  // A running route takes the new policy at once.
  if (request != nullptr) request->UpdateTrafficOptions(*options);
}
