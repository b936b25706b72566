/*
 * Lists the time zones of the current continent and the daylight modes, and writes the user's
 * choice to the time zone manager. The zones can stand in a drop-down or in a list; OnShow fills
 * both and OnStore reads both. The controller holds one form at a time, and its DestroyForm stores
 * the choice before closing the form.
 */
#include "settings/SelectTimeZone.h"

#include "app/screen/ISkinHost.h"
#include "settings/SettingsScreens.h"
#include "settings/TimeZoneManager.h"
#include "settings/ValueList.h"

namespace {

struct ZoneRange {
  const char* first;
  const char* last;
};
// Indexed by continent: 0, 1 and 2 have a range, and for any other number both property functions
// return null, which leaves the zone list empty.
constexpr ZoneRange kZoneRanges[] = {{"FirstTextIDEurope", "LastTextIDEurope"},
                                     {"FirstTextIDNorthAmerica", "LastTextIDNorthAmerica"},
                                     {"FirstTextIDOceania", "LastTextIDOceania"}};

}  // namespace

// ---- The screen.

const char* SelectTimeZone::FirstZoneProperty(int continent) {
  return continent >= 0 && continent < static_cast<int>(std::size(kZoneRanges)) ? kZoneRanges[continent].first : nullptr;
}

const char* SelectTimeZone::LastZoneProperty(int continent) {
  return continent >= 0 && continent < static_cast<int>(std::size(kZoneRanges)) ? kZoneRanges[continent].last : nullptr;
}

void SelectTimeZone::FillZones(SkinElement* element) {
  const int continent = controller_.GetContinent();
  const char* first = FirstZoneProperty(continent);
  const std::vector<NumberedText> zones =
      first ? ReadNumberedTexts(element, first, LastZoneProperty(continent), controller_.GetTexts())
            : std::vector<NumberedText>();
  TimeZoneManager* manager = controller_.GetTimeZones();
  FillValueList(element, zones, manager ? manager->GetTimeZone() : 0);
}

int SelectTimeZone::OnShow() {
  const int texts = ScreenForm::OnShow();
  FillZones(FindFormElement(this, kZoneDropDown));
  FillZones(FindFormElement(this, kZoneList));
  if (SkinElement* modes = FindFormElement(this, kDaylightDropDown)) {
    TimeZoneManager* manager = controller_.GetTimeZones();
    FillValueList(modes, ReadNumberedTexts(modes, "FirstDayLightTextID", "LastDayLightTextID", controller_.GetTexts()),
                  manager ? manager->GetDstMode() : 0);
  }
  return texts;
}

void SelectTimeZone::OnStore() {
  TimeZoneManager* manager = controller_.GetTimeZones();
  if (!manager) return;
  int zone = -1;
  // Set to -1 again, so that a failed read cannot leave another value behind.
  if (!SelectedValue(FindFormElement(this, kZoneDropDown), zone)) zone = -1;
  int listed = -1;
  // A selection in the list wins over the drop-down: 5 in the drop-down and 7 in the list give 7,
  // and with no list selection 5 stays. With neither, zone is -1 and the manager keeps its zone.
  if (SelectedValue(FindFormElement(this, kZoneList), listed)) zone = listed;
  if (zone >= 0 && zone != manager->GetTimeZone()) manager->SetTimeZone(zone);
  int mode = 0;
  if (!SelectedValue(FindFormElement(this, kDaylightDropDown), mode)) mode = 0;
  if (mode != manager->GetDstMode()) manager->SetDstMode(mode);
}

// ---- The controller.

SelectTimeZoneController::~SelectTimeZoneController() { delete form_; }

int SelectTimeZoneController::GetContinent() const {
  return continent_ ? continent_() : 0;
}

const char* SelectTimeZoneController::FormName() const {
  return GetContinent() != 0 ? "SelectTimeZoneAndDayLight" : "SelectTimeZone";
}

SkinForm* SelectTimeZoneController::CreateForm(int type, const AreaRect& rect) {
  if (type != kArea || !host_ || form_) return nullptr;
  auto* form = new SelectTimeZone(*this);
  const char* name = FormName();
  if (!host_->OpenForm(name, form, &rect, nullptr, nullptr, nullptr, 1)) {
    delete form;
    return nullptr;
  }
  form_ = form;
  openName_ = name;
  return form;
}

void SelectTimeZoneController::DestroyForm(int, SkinForm* form) {
  if (!form || form != form_) return;
  // Has to come before closing, as it reads the selections from the form's elements.
  form_->OnStore();
  // Closed under the name it was opened with: the continent may have changed since, and FormName
  // could then give the other name.
  if (host_ && openName_) host_->CloseForm(openName_, 0);
  delete form_;
  form_ = nullptr;
  openName_ = nullptr;
}
