/*
 * Turns the map service's flat number pairs into a region list, shows it and passes a changed
 * choice back as the service's preference. The controller owns the regions and the form; the
 * screen reads the regions through it. Entries are added in the order of the controller's vector,
 * so an entry's index is also its region's index. Refresh has to run before the screen opens, and
 * Commit while it is shown.
 */
#include "settings/SelectMapRegions.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"
#include "app/screen/ISkinHost.h"
#include "search/SearchServiceHolder.h"
#include "settings/SettingsScreens.h"
#include "skin/TextListBox.h"

namespace {

constexpr char16_t kCommon[] = u"CommonSettings";
constexpr char16_t kListValue[] = u"NavDataInputList";
constexpr char kMissingText[] = "???";

const char* TextOr(ISkinHost* host, int number) {
  const char* text = host ? host->GetSkinText(number) : nullptr;
  return text ? text : kMissingText;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const MapRegion& region) {
  return os << "(" << region.id << ", " << region.type << ")";
}

// ---- The screen.

std::string SelectMapRegions::EntryText(const char* typeText, const char* nameText) {
  char text[kMaxEntryText];
  std::snprintf(text, sizeof text, "%s, %s", typeText ? typeText : kMissingText, nameText ? nameText : kMissingText);
  return text;
}

int SelectMapRegions::OnShow() {
  list_ = dynamic_cast<TextListBox*>(FindFormElement(this, kListElement));
  if (!list_) return 0;
  const std::vector<MapRegion>& regions = controller_.GetRegions();
  ISkinHost* host = controller_.GetSkinHost();
  list_->ClearEntries(false);
  for (const MapRegion& region : regions) {
    // Both texts are found by offset: id 2 with type 1 reads name text 62102 and type text 62200.
    const std::string text = EntryText(TextOr(host, SelectMapRegionsController::kTypeText + static_cast<int>(region.type)),
                                       TextOr(host, SelectMapRegionsController::kNameText + static_cast<int>(region.id)));
    list_->AddEntry(text.c_str(), false);
  }
  list_->Reload(false);
  // The active region is selected wherever it stands, so that confirming the screen as shown
  // keeps the active region.
  const auto active = std::find(regions.begin(), regions.end(), controller_.GetActiveRegion());
  if (active != regions.end()) list_->Select(static_cast<int>(active - regions.begin()), false);
  return 0;
}

// Once the list pointer is dropped, GetSelectedRegion answers kNoMapRegion, so a Commit after
// hiding changes nothing.
void SelectMapRegions::OnHide() {
  list_ = nullptr;
  ScreenForm::OnHide();
}

MapRegion SelectMapRegions::GetSelectedRegion() {
  const std::vector<MapRegion>& regions = controller_.GetRegions();
  const int selected = list_ ? list_->GetSelectedIndex() : -1;
  if (selected < 0 || selected >= static_cast<int>(regions.size())) return kNoMapRegion;
  return regions[static_cast<std::size_t>(selected)];
}

// ---- The controller.

SelectMapRegionsController::~SelectMapRegionsController() { delete form_; }

std::string SelectMapRegionsController::ListText(const std::vector<MapRegion>& regions) {
  std::string text;
  for (const MapRegion& region : regions) {
    // Regions (1, 2) and (3, 0) give "1,2;3,0;".
    text += std::to_string(region.id) + "," + std::to_string(region.type) + ";";
  }
  return text;
}

void SelectMapRegionsController::Refresh() {
  std::vector<int> pairs;
  if (maps_) maps_->GetRegionVehiclePairs(pairs);
  // Fewer than two numbers make no region; the earlier regions, the active one and the record then
  // stay as they are.
  if (pairs.size() < 2) return;
  regions_.clear();
  // The bound i + 1 leaves out an unpaired last number: five numbers give two regions.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    regions_.push_back({static_cast<std::uint32_t>(pairs[i]), static_cast<std::uint32_t>(pairs[i + 1])});
  }
  // Must come before the sort, which puts the lowest id first and so loses which region was
  // reported first.
  active_ = regions_.front();
  std::sort(regions_.begin(), regions_.end());
  const std::u16string text = WidenAnsi(ListText(regions_));
  if (!settings_) return;
  std::u16string recorded;
  settings_->ReadString(kCommon, kListValue, recorded, u"");
  // With nothing recorded the text read is empty, so a first start counts as a change. A mere
  // change in reporting order does not, as the list is sorted.
  listChanged_ = recorded != text;
  settings_->WriteString(kCommon, kListValue, text);
}

const char* SelectMapRegionsController::FormName(int type) {
  switch (type) {
    case kSettingsArea: return "SelectMapRegions";
    case kStartupArea: return "SelectInitialMapRegions";
    default: return nullptr;
  }
}

SkinForm* SelectMapRegionsController::CreateForm(int type, const AreaRect&) {
  const char* name = FormName(type);
  // One form at a time: a second request gets null until DestroyForm has cleared form_.
  if (!name || !host_ || form_) return nullptr;
  auto* form = new SelectMapRegions(*this);
  if (!host_->OpenForm(name, form, nullptr, nullptr, nullptr, nullptr, 1)) {
    delete form;
    return nullptr;
  }
  form_ = form;
  formType_ = type;
  return form;
}

void SelectMapRegionsController::DestroyForm(int type, SkinForm* form) {
  if (!form || form != form_) return;
  // The name comes from type, so it has to be the type the form was opened with.
  if (host_ && FormName(type)) host_->CloseForm(FormName(type), 0);
  delete form_;
  form_ = nullptr;
  formType_ = 0;
}

bool SelectMapRegionsController::Commit() {
  if (!form_) return choiceChanged_;
  const MapRegion selected = form_->GetSelectedRegion();
  if (selected == kNoMapRegion) return choiceChanged_;
  // With A active, choosing B sends B and returns true; going back to A sends A and returns false.
  if (selected != active_) {
    if (maps_) maps_->SetPreferences(static_cast<int>(selected.id), static_cast<int>(selected.type));
    choiceChanged_ = true;
  } else if (choiceChanged_) {
    // An earlier choice made another region the preference: the active one is wanted again.
    if (maps_) maps_->SetPreferences(static_cast<int>(active_.id), static_cast<int>(active_.type));
    choiceChanged_ = false;
  }
  return choiceChanged_;
}
