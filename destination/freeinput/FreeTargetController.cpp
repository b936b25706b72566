/*
 * Keeps the free destination input's fields between openings of the form and turns them into
 * destination records. Bind settles the starting country against the available ones, CreateForm
 * builds the form over these same fields, and the Build functions copy them into a record, asking
 * the form to store its edits first where needed. Accepted destinations flow back the other way.
 * Position and status events are posted to the main thread, where a change of the driving state
 * swaps the open input for a driving hint and back. The flags for the open form and the open hint
 * decide whether such a change acts on the screen.
 */
#include "destination/freeinput/FreeTargetController.h"

#include <cstdlib>
#include <cstring>

#include "app/screen/FunctionUnit.h"
#include "app/screen/ISkinHost.h"
#include "app/screen/ScreenForm.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/ProvinceAliasTable.h"
#include "destination/freeinput/AvailableCountries.h"
#include "destination/freeinput/FreeTargetArea.h"
#include "destination/freeinput/PoiInputState.h"
#include "foundation/ActionTarget.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "mapview/PoiCategoryTree.h"
#include "platform/Clock.h"
#include "skin/SkinElement.h"
#include "skin/SkinForm.h"
#include "skin/SkinMessage.h"

namespace {

// Four comma-separated numbers x, y, w, h; missing ones are 0, 0, 1, 1.
AreaRect RectFromCoordinates(const char* text) {
  // The defaults give a single-pixel rectangle, which is also the result for null or empty text.
  // "10,20,300,200" gives left 10, right 309, top 20 and bottom 219.
  long values[4] = {0, 0, 1, 1};
  const char* p = text;
  for (int i = 0; p != nullptr && *p != 0 && i < 4; ++i) {
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    // Nothing was converted, so this value and the ones after it keep their defaults: "10,,5" sets
    // only x.
    if (end == p) break;
    values[i] = value;
    p = std::strchr(end, ',');
    if (p != nullptr) ++p;
  }
  AreaRect rect;
  rect.left = static_cast<std::int32_t>(values[0]);
  // The edges are inclusive, hence the minus one: x 0 with width 1 covers column 0 alone.
  rect.right = static_cast<std::int32_t>(values[0] + values[2] - 1);
  rect.top = static_cast<std::int32_t>(values[1]);
  rect.bottom = static_cast<std::int32_t>(values[1] + values[3] - 1);
  return rect;
}

}  // namespace

FreeTargetController::FreeTargetController() = default;

FreeTargetController::~FreeTargetController() {
  // Without a call ever posted the invoker is left alone: at the program's end it is already gone.
  if (posted_) {
    // A queued call holds a pointer to this object and would run on freed memory. The cast must be
    // the same as in Post, so that the invoker compares the same address.
    if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) {
      invoker->CancelForTarget(static_cast<ElementCallback*>(this));
    }
  }
  delete form_;
}

// Returns a copy, because the raw pointer belongs to the local string. Null becomes "", since a
// std::string must not be built from a null pointer.
std::string FreeTargetController::Ansi(const String& text) {
  const String narrow(kEncodingNarrow, text);
  const char* raw = narrow.GetNarrow();
  return raw != nullptr ? raw : "";
}

// The host's texts take precedence over the skin manager's. The result can be null, so callers
// test it before reading.
const char* FreeTargetController::SkinText(int number) const {
  if (host_ != nullptr) return host_->GetSkinText(number);
  SkinManager* skin = SkinManager::Instance();
  return skin ? skin->GetText(number) : nullptr;
}

// A country text may carry a part before "#" that is not displayed: "ABC#Name" gives "Name", and a
// text without "#" is used whole. A missing text gives an empty name.
String FreeTargetController::CountryDisplayName(int number) const {
  const char* text = SkinText(kCountryTextBase + number);
  if (text == nullptr) return String();
  const char* hash = std::strchr(text, '#');
  return String(kEncodingWide, hash != nullptr ? hash + 1 : text);
}

// Without a table the result is -1, which Bind treats as matching no country.
int FreeTargetController::CountryNumber(const String& name) const {
  return countries_ != nullptr ? countries_->FindCountry(name) : -1;
}

// Restores the saved input first, then decides whether its country can stay. It is kept if an
// available country has the same number; otherwise the input is reset to the default country of
// the skin or to the first available one. With no available countries the restored state is left
// alone.
void FreeTargetController::Bind() {
  const char* hint = SkinText(kDrivingHintText);
  hintEnabled_ = hint != nullptr && *hint != 0;
  RestoreInputState();
  CollectAvailableCountries(engine_, available_);

  const String stored = ReadText(u"FreeCountry");
  if (available_.GetSize() == 0) return;
  if (stored.IsEmpty()) {
    const char* fallback = SkinText(kDefaultCountryText);
    // The skin's default counts only if it is among the available countries; otherwise the first
    // available one is taken below.
    if (fallback != nullptr && *fallback != 0 && available_.Find(std::atoi(fallback)) >= 0) {
      if (countries_ != nullptr) countryName = countries_->GetCountryName(static_cast<std::int16_t>(std::atoi(fallback)));
      ResetInputState(countryName);
      return;
    }
    ResetInputState(CountryDisplayName(available_[0]));
    return;
  }
  // An unknown stored name matches no country, also not a country text that names none.
  const int storedNumber = CountryNumber(stored);
  for (int i = 0; storedNumber >= 0 && i < available_.GetSize(); ++i) {
    const char* text = SkinText(kCountryTextBase + available_[i]);
    if (text == nullptr || *text == 0) continue;
    // Numbers are compared rather than names, so a stored name in another spelling still matches
    // if the alias table knows it. Returning here keeps the restored input untouched.
    if (CountryNumber(CountryDisplayName(available_[i])) == storedNumber) return;
  }
  ResetInputState(CountryDisplayName(available_[0]));
}

// Compares by displayed name, ignoring case, and leaves a matching countryName in its own
// spelling. Without a match it becomes the name of the last available country that has a text, or
// empty if there is none.
void FreeTargetController::ValidateCountry() {
  bool matched = false;
  String last;
  for (int i = 0; i < available_.GetSize() && !matched; ++i) {
    const char* text = SkinText(kCountryTextBase + available_[i]);
    if (text == nullptr || *text == 0) continue;
    const char* hash = std::strrchr(text, '#');
    last = String(kEncodingWide, hash != nullptr ? hash + 1 : text);
    matched = last.CompareNoCase(countryName) == 0;
  }
  if (!matched) countryName = last;
}

// Builds a new form on each call and keeps ownership of it; the returned pointer is valid until
// the next CreateForm, DestroyForm or the destructor.
SkinForm* FreeTargetController::CreateForm(int, const AreaRect& rect) {
  ValidateCountry();
  String method;
  if (SettingsStore* store = Store()) store->ReadString(String(u"CommonSettings"), String(u"InputMethod"), method, String());
  assistedMode = method.CompareNoCase(String(u"assistedInput")) == 0;
  if (assistedMode) RestoreInputState();

  delete form_;
  auto* area = new FreeTargetArea(*this, poiCategories_);
  area->SetAliasTables(countries_, provinces_);
  form_ = area;
  // While driving, the same form object is opened under the hint's name with this controller as
  // message handler, so the hint button arrives in HandleMessage. The contacts reader is set only
  // in the other branch.
  if (driving_ != 0 && hintEnabled_) {
    if (host_ != nullptr) host_->OpenForm(kDrivingHintForm, form_, &rect, static_cast<SkinMessageHandler*>(this), nullptr, nullptr, 0);
    hintFormOpen_ = true;
    SkinElement* root = form_->GetRootContainer();
    formRect_ = RectFromCoordinates(root != nullptr ? root->GetProperty("coordinates") : nullptr);
  } else {
    area->SetContactsReader(contacts_);
    if (host_ != nullptr) host_->OpenForm(kFormName, form_, &rect, area, nullptr, nullptr, 1);
    hintFormOpen_ = false;
    if (host_ != nullptr) host_->GetMainAreaRect(formRect_);
  }
  // Set for the hint too, so that SetDriving still sees the input as open when driving ends.
  formOpen_ = true;
  return form_;
}

void FreeTargetController::DestroyForm(int, SkinForm*) {
  if (form_ == nullptr) return;
  // The host closes the form before it is deleted, and hintFormOpen_ must still be unchanged here,
  // as it selects the name the form was opened under.
  if (host_ != nullptr) host_->CloseForm(hintFormOpen_ ? kDrivingHintForm : kFormName, 0);
  // Closing the hint leaves formOpen_ set: the input still counts as open behind it, until the
  // hint button or the closing of the normal form clears it.
  if (!hintFormOpen_) formOpen_ = false;
  hintFormOpen_ = false;
  delete form_;
  form_ = nullptr;
}

void FreeTargetController::FillCityStreetZip(DestinationRecord& record) const {
  record.SetCity(Ansi(city).c_str());
  record.SetStreet(Ansi(street).c_str());
  record.SetZip(Ansi(postcode).c_str());
}

void FreeTargetController::FillCountryAndRegion(DestinationRecord& record) const {
  record.countryCode = static_cast<std::int16_t>(CountryNumber(countryName));
  // These values stand when there is no province table, so a reused record does not keep an
  // earlier region.
  record.regionCode = -1;
  record.SetRegionCodeData("");
  if (provinces_ == nullptr) return;
  // The country code must already be in the record, because the province is looked up within that
  // country. The region data then comes from the table's name for the province found, not from the
  // text in the region field.
  record.regionCode = static_cast<std::int16_t>(provinces_->FindProvince(record.countryCode, region));
  record.SetRegionCodeData(Ansi(provinces_->GetProvinceName(record.regionCode)).c_str());
}

bool FreeTargetController::BuildDestination(DestinationRecord& record) {
  // Pulls pending edits out of the open form, so the fields read below are current. In assisted
  // mode the fields are used as they stand.
  if (form_ != nullptr && !assistedMode) form_->OnStore();
  if (poiNameMode) {
    if (poi_ == nullptr) return true;
    record.poiSearchType = poi_->requestedMode;
    // Searching by name needs the address fields copied over before the POI state builds the
    // record; searching around needs only the category. Any other mode sets just the search type.
    if (poi_->requestedMode == PoiInputState::kByName) {
      poi_->poiAreaCode = postcode;
      poi_->poiCity = city;
      poi_->poiSuburb = suburb;
      poi_->poiCountry = countryName;
      poi_->BuildDestination(record);
    } else if (poi_->requestedMode == PoiInputState::kAround) {
      poi_->aroundCategory = poi_->byNameCategory;
      poi_->BuildDestination(record);
    }
    return true;
  }
  FillCityStreetZip(record);
  // House number and crossing depend on a street; without one the record keeps what it had in
  // both. With one, the category picks which is filled and the other is cleared, so a record never
  // leaves here with both.
  if (!street.IsEmpty()) {
    const PoiCategoryNode* category = poi_ != nullptr ? poi_->byNameCategory : nullptr;
    if (category != nullptr && category->GetId() == kCrossingCategory) {
      record.SetSideStreet(Ansi(sideStreet).c_str());
      if (sideStreet.IsEmpty()) record.forceSideStreet = true;
      record.SetHouseNumber("");
    } else {
      record.SetHouseNumber(Ansi(houseNumber).c_str());
      record.SetSideStreet("");
    }
  }
  if (assistedMode) {
    record.slot = slot_;
    // The cluster id is written in assisted mode only, while slot and admin number are set again
    // below for both modes.
    record.cityClusterId = cityClusterId_;
    record.cityAdminNumber = cityAdminNr_;
  }
  FillCountryAndRegion(record);
  record.poiSearchType = DestinationRecord::kSearchAddress;
  record.SetName("");
  record.latitude = latitude_;
  record.longitude = longitude_;
  record.slot = slot_;
  record.cityAdminNumber = cityAdminNr_;
  return true;
}

void FreeTargetController::BuildStoredDestination(DestinationRecord& record) {
  // Has to come first: the record is filled from the fields as restored, not from the current
  // input.
  RestoreInputState();
  FillCityStreetZip(record);
  FillCountryAndRegion(record);
  record.poiSearchType = DestinationRecord::kSearchAddress;
  record.latitude = latitude_;
  record.longitude = longitude_;
  record.slot = slot_;
  record.cityAdminNumber = cityAdminNr_;
  record.cityClusterId = cityClusterId_;
}

bool FreeTargetController::BuildZipDestination(DestinationRecord& record) {
  record.poiSearchType = DestinationRecord::kSearchAddress;
  // A postcode list entry may carry "x" and a district number after the code itself.
  char zip[DestinationRecord::kZipSize];
  // strncpy adds no terminator when the source fills the buffer, so the last byte is set by hand.
  // Cutting at the first "x" turns "12345x7" into "12345".
  std::strncpy(zip, record.GetZip(), sizeof zip - 1);
  zip[sizeof zip - 1] = 0;
  if (char* x = std::strchr(zip, 'x')) *x = 0;
  record.SetZip(zip);
  record.SetName("");
  record.latitude = 0.0;
  record.longitude = 0.0;
  // Marks the zeros above as absent coordinates rather than a real position at 0, 0.
  record.geocodeType = DestinationRecord::kNoCoordinates;
  record.SetStreet(Ansi(street).c_str());
  return true;
}

// Reduces the record to country and city: postcode, name, street and coordinates are cleared so
// that no narrower detail from earlier use remains.
bool FreeTargetController::BuildCityDestination(DestinationRecord& record) {
  record.countryCode = static_cast<std::int16_t>(CountryNumber(countryName));
  record.poiSearchType = DestinationRecord::kSearchAddress;
  record.SetZip("");
  record.SetName("");
  record.latitude = 0.0;
  record.longitude = 0.0;
  record.geocodeType = DestinationRecord::kNoCoordinates;
  record.SetCity(Ansi(city).c_str());
  record.SetStreet("");
  return true;
}

void FreeTargetController::SetFromDestination(const DestinationRecord& record) {
  city = String(kEncodingWide, record.GetCity());
  street = String(kEncodingWide, record.GetStreet());
  sideStreet = String(kEncodingWide, record.GetSideStreet());
  postcode = String(kEncodingWide, record.GetZip());
  houseNumber = String(kEncodingWide, record.GetHouseNumber());
  region = String();
  suburb = String();
  countryName = countries_ != nullptr ? countries_->GetCountryName(record.countryCode) : String();
  latitude_ = record.latitude;
  longitude_ = record.longitude;
  geocodeType_ = record.geocodeType;
}

// Clears the plain and the assisted copies together, so neither input mode brings back a number or
// crossing of the previous street. The street itself stays.
void FreeTargetController::ForgetStreetDetails() {
  houseNumber = String();
  sideStreet = String();
  assistedHouseNumber = String();
  assistedCrossing = String();
}

void FreeTargetController::KeepAcceptedDestination(const DestinationRecord& record, bool poiInput) {
  if (poiInput) {
    if (poi_ != nullptr) poi_->poiName = String(kEncodingWide, record.GetName());
    // From now on BuildDestination takes its POI branch. The street and the assisted copies are
    // left alone for a POI.
    poiNameMode = true;
  } else {
    street = String(kEncodingWide, record.GetStreet());
    assistedStreet = street;
  }
  const String country = countries_ != nullptr ? countries_->GetCountryName(record.countryCode) : String();
  // An unknown country code keeps the current country instead of emptying it.
  if (!country.IsEmpty()) countryName = country;
  postcode = String(kEncodingWide, record.GetZip());
  city = String(kEncodingWide, record.GetCity());
  houseNumber = String(kEncodingWide, record.GetHouseNumber());
  if (!poiInput) {
    assistedCity = city;
    assistedHouseNumber = houseNumber;
  }
  latitude_ = record.latitude;
  longitude_ = record.longitude;
  geocodeType_ = record.geocodeType;
  slot_ = record.slot;
  cityClusterId_ = record.cityClusterId;
  cityAdminNr_ = record.cityAdminNumber;
}

// The value comes back through OnCallback to SetDriving. Without an invoker it is dropped.
void FreeTargetController::Post(std::int32_t value) {
  // Flagged before the post: the destructor must look for the call even if it comes right after.
  posted_ = true;
  if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) {
    invoker->Post(static_cast<ElementCallback*>(this), 0, value, 0, nullptr);
  }
}

void FreeTargetController::OnPosition(const PositionRecord& record) {
  if (!hintEnabled_) return;
  // States other than 1 and 2 post nothing, so the last driving state stays in force.
  if (record.movingState == 1) {
    Post(1);
  } else if (record.movingState == 2) {
    Post(0);
  }
}

void FreeTargetController::OnSlotChanged(int) {
  if (!hintEnabled_) return;
  PriorityStateTable* table = statusTable_ != nullptr ? statusTable_ : PriorityStateTable::GetInstance();
  // A status change can only end the driving state, never start it; one non-zero entry in slot 0
  // or 2 is enough.
  if (table != nullptr && (table->GetSlot(0) != 0 || table->GetSlot(2) != 0)) Post(0);
}

void FreeTargetController::OnCallback(std::int32_t, std::int32_t value, std::int32_t, void*) { OnDrivingCallback(value); }

void FreeTargetController::OnDrivingCallback(std::int32_t value) {
  if (value == 0 || value == 1) SetDriving(value);
}

void FreeTargetController::SetDriving(int value) {
  // Position records may post the same value again and again; only a change goes further. It is
  // stored before the checks below, so a form opened later still starts in the right variant.
  if (value == driving_) return;
  driving_ = value;
  // The input is open as its form or as the keyboard of one of its fields: the hint replaces both.
  if (unit_ == nullptr) return;
  const int area = unit_->GetAreaType();
  if (!formOpen_ && (area < kFirstKeyboardArea || area > kLastKeyboardArea)) return;
  if (value == 1) {
    // The area is built through this controller again, now as the driving hint.
    unit_->SetMenuAndArea(3, 32);
  } else if (actions_ != nullptr) {
    // Set before the actions run, so IsSettling already holds for whatever they trigger.
    returnedFromHint_ = true;
    returnedAtMs_ = ce::GetTickCount64();
    actions_->OnAction("65", nullptr);
    actions_->OnAction("300", nullptr);
  }
}

bool FreeTargetController::IsSettling() const {
  // The flag is needed because the time means nothing before the first return from the hint. The
  // period ends once exactly kSettleMs have passed.
  return returnedFromHint_ && ce::GetTickCount64() - returnedAtMs_ < kSettleMs;
}

bool FreeTargetController::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr || message->type != SkinMessage::kTapAction ||
      element->GetId() != kHintButton) {
    return false;
  }
  // Cleared before the action, so that the end of driving does not reopen an input the user has
  // left through the hint button.
  formOpen_ = false;
  if (actions_ != nullptr) actions_->OnAction("65", nullptr);
  return true;
}
