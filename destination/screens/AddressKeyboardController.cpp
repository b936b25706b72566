/*
 * Connects the on-screen keyboard with the field it edits. SetBlockMode reads from a text which
 * field is meant and loads its content, OpenKeyboardArea shows the form, and AcceptText passes the
 * result to the destination input, the POI input or the favourites. CancelInput puts the opening
 * text back and blocks the text that still arrives on closing. The chosen field and the cancelled
 * flag carry over between these calls, so SetBlockMode has to run first for each opening. While
 * the user types, ContactMatches supplies city and street completions from the contacts.
 */
#include "destination/screens/AddressKeyboardController.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/screen/ISkinHost.h"
#include "destination/freeinput/FreeTargetController.h"
#include "destination/freeinput/PoiInputState.h"
#include "destination/keyboard/KeyboardBase.h"
#include "destination/screens/ListMaintenanceAccess.h"
#include "destination/stores/ContactsDatabase.h"
#include "foundation/String.h"
#include "foundation/StringTokenizer.h"
#include "foundation/TextFunctions.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

namespace {

struct FieldName {
  AddressKeyboardController::Field field;
  const char* name;
};

// Maps the second token of the block text to its field; the comparison ignores case. A name
// missing here leaves the controller at kNoField, whose text is then stored nowhere.
constexpr FieldName kFields[] = {
    {AddressKeyboardController::kCity, "city"},
    {AddressKeyboardController::kStreet, "street"},
    {AddressKeyboardController::kZipCode, "zipcode"},
    {AddressKeyboardController::kHouseNumber, "hnr"},
    {AddressKeyboardController::kSideStreet, "sidestreet"},
    {AddressKeyboardController::kPoiCity, "poicity"},
    {AddressKeyboardController::kPoiArea, "poiarea"},
    {AddressKeyboardController::kPoiName, "poiname"},
    {AddressKeyboardController::kSaveDest, "saveDest"},
    {AddressKeyboardController::kSavePos, "savePos"},
    {AddressKeyboardController::kRetrySaveDest, "retrySaveDest"},
    {AddressKeyboardController::kRetrySavePos, "retrySavePos"},
};

// The keyboard form whose result list the fields without completions hide.
constexpr const char* kKeyboardForm = "VLMKeyboard";

// Works by range, so the four save fields must stay next to each other in the enumeration, with
// kSaveDest first and kRetrySavePos last.
bool IsFavouriteField(AddressKeyboardController::Field field) {
  return field >= AddressKeyboardController::kSaveDest && field <= AddressKeyboardController::kRetrySavePos;
}

// Postcodes, house numbers and the POI postcode and name have no completions to list.
bool HidesResultList(AddressKeyboardController::Field field) {
  return field == AddressKeyboardController::kZipCode || field == AddressKeyboardController::kHouseNumber ||
         field == AddressKeyboardController::kPoiArea || field == AddressKeyboardController::kPoiName;
}

std::string Narrow(const String& text) {
  // The converted string needs a name of its own: raw points into it and must stay valid until the
  // result is built.
  const String narrow(kEncodingNarrow, text);
  const char* raw = narrow.GetNarrow();
  return raw != nullptr ? raw : "";
}

}  // namespace

AddressKeyboardController::AddressKeyboardController() = default;

void AddressKeyboardController::SetCountry(int value, const String& name) {
  countryValue_ = value;
  SetCountryName(std::make_unique<String>(name));
}

void AddressKeyboardController::Init() {
  KeyboardInputBase::Init();
  if (keyboard_ != nullptr) keyboard_->SetResultSource(&matches_);
  if (freeTarget_ != nullptr) freeTarget_->SetKeyboardAreaListener(&openKeyboardListener_);
}

// Returns a pointer into the live input record, so writing through it changes the user's entry at
// once. The result is null for the save fields, for no field and when the record concerned is not
// set; callers have to test it.
String* AddressKeyboardController::FieldText(Field field) const {
  if (field >= kCity && field <= kSideStreet) {
    if (freeTarget_ == nullptr) return nullptr;
    switch (field) {
      case kCity: return &freeTarget_->city;
      case kStreet: return &freeTarget_->street;
      case kZipCode: return &freeTarget_->postcode;
      case kHouseNumber: return &freeTarget_->houseNumber;
      default: return &freeTarget_->sideStreet;
    }
  }
  if (poi_ == nullptr) return nullptr;
  switch (field) {
    case kPoiCity: return &poi_->poiCity;
    case kPoiArea: return &poi_->poiAreaCode;
    case kPoiName: return &poi_->poiName;
    default: return nullptr;
  }
}

void AddressKeyboardController::SetBlockMode(const char* blockSpec) {
  KeyboardInputBase::SetBlockMode(blockSpec);
  // The keyboard attached for this opening asks this controller for its completions.
  if (keyboard_ != nullptr) keyboard_->SetResultSource(&matches_);
  // Token 1 names the field and token 2 is the number of the hint text. Both are optional: a text
  // with one token selects no field, and one with two sets no hint.
  StringTokenizer tokens(kMaxSpecTokens + 1);
  const int count = blockSpec != nullptr ? tokens.Split(blockSpec) : 0;
  field_ = kNoField;
  if (count > 1) {
    for (const FieldName& entry : kFields) {
      if (CompareTextsNoCase(tokens.GetToken(1), entry.name) == 0) {
        field_ = entry.field;
        break;
      }
    }
  }
  if (count > 2 && keyboard_ != nullptr && skinHost_ != nullptr) {
    const int hint = std::atoi(tokens.GetToken(2));
    // atoi gives 0 for a token that is not a number, so such a token leaves the hint as it is.
    if (hint > 0) keyboard_->SetHintText(skinHost_->GetSkinText(hint));
  }
  // Lifts the block a cancelled opening left behind; otherwise AcceptText would drop the text of
  // this one too.
  cancelled_ = false;
  String* model = FieldText(field_);
  // Must be taken before clearOnOpen_ empties the model: DiscardInput restores the field from this
  // copy. If "Main" is cleared on opening and the user cancels, "Main" comes back.
  openedText_ = model != nullptr ? Narrow(*model) : std::string();
  // The save fields end here, as they have no model; OpenKeyboardArea supplies the name for
  // kSaveDest and kSavePos.
  if (model == nullptr) return;
  if (clearOnOpen_) *model = String();
  const std::string text = Narrow(*model);
  // A lone blank stands for a field the user has not filled.
  SetText(text == " " ? "" : text.c_str());
}

SkinForm* AddressKeyboardController::OpenKeyboardArea(const KeyboardRequest& request, const AreaRect& rect) {
  // The two retry fields are left out, so a second attempt does not have its text replaced by the
  // record's name.
  if (freeTarget_ != nullptr && (field_ == kSaveDest || field_ == kSavePos)) {
    // The name offered is that of the record the save will store: the current destination's
    // name would be wrong for a saved position, and one OK would store it under that name.
    const DestinationRecord* pending = lists_ != nullptr ? lists_->GetPendingRecord() : nullptr;
    SetText(pending != nullptr ? pending->GetName() : "");
  }
  // The name has to be set before this call opens the area, while the result list is looked up
  // after it, in the form then open.
  SkinForm* form = KeyboardInputBase::OpenKeyboardArea(request, rect);
  if (HidesResultList(field_) && skinHost_ != nullptr) {
    if (SkinElement* list = skinHost_->FindElement(kKeyboardForm, GetResultListId())) list->Hide(true);
  }
  return form;
}

void AddressKeyboardController::AcceptText(const char* text) {
  // The keyboard area hands its text over as it closes, a cancelled one too.
  if (cancelled_) return;
  KeyboardInputBase::AcceptText(text);
  // Route dereferences freeTarget_ without a test of its own, so this check guards the POI fields
  // and favourites as well.
  if (freeTarget_ != nullptr) Route(text);
}

// Discarding comes first so that cancelled_ is already set when closing hands the text to
// AcceptText. A listener that returns true takes over the ending; without one, or when it returns
// false, the input is finished here.
void AddressKeyboardController::CancelInput() {
  DiscardInput();
  if (!cancelListener_ || !cancelListener_()) FinishInput();
}

// Resets the text in three places: the model, this controller and the keyboard. The keyboard is
// given GetText(), so SetText must run before it. A save field has no model and an empty opening
// text, so its text becomes empty.
void AddressKeyboardController::DiscardInput() {
  if (String* model = FieldText(field_)) *model = String(kEncodingWide, openedText_.c_str());
  SetText(openedText_ == " " ? "" : openedText_.c_str());
  if (keyboard_ != nullptr) keyboard_->SetText(GetText());
  cancelled_ = true;
}

// Favourites branch off before the conversion because SaveFavourite does nothing on null, whereas
// the other fields take null as an empty text and are cleared by it.
void AddressKeyboardController::Route(const char* text) {
  if (IsFavouriteField(field_)) {
    SaveFavourite(text);
    return;
  }
  const String value(kEncodingWide, text != nullptr ? text : "");
  FreeTargetController& input = *freeTarget_;
  // In assisted mode city, street, house number and crossing go to separate fields, and
  // lastEditedField keeps its value. The postcode has no assisted counterpart and is written the
  // same way in both modes.
  const bool assisted = input.assistedMode;
  switch (field_) {
    case kCity:
      if (assisted) {
        input.assistedCity = value;
      } else {
        input.city = value;
        input.lastEditedField = FreeTargetController::kCityField;
      }
      break;
    case kStreet:
      if (assisted) {
        input.assistedStreet = value;
      } else {
        input.street = value;
        input.lastEditedField = FreeTargetController::kStreetField;
      }
      break;
    case kZipCode:
      input.postcode = value;
      input.lastEditedField = FreeTargetController::kPostcodeField;
      break;
    case kHouseNumber:
      if (assisted) {
        input.assistedHouseNumber = value;
      } else {
        input.houseNumber = value;
        input.lastEditedField = FreeTargetController::kHouseNumberField;
      }
      break;
    case kSideStreet:
      if (assisted) {
        input.assistedCrossing = value;
      } else {
        input.sideStreet = value;
        input.lastEditedField = FreeTargetController::kCrossingField;
      }
      break;
    case kPoiCity:
      if (poi_ != nullptr) poi_->poiCity = value;
      break;
    case kPoiArea:
      if (poi_ != nullptr) poi_->poiAreaCode = value;
      break;
    case kPoiName:
      if (poi_ != nullptr) poi_->poiName = value;
      input.lastEditedField = FreeTargetController::kStreetField;
      break;
    default:
      break;
  }
}

void AddressKeyboardController::SaveFavourite(const char* text) {
  if (text == nullptr || lists_ == nullptr) return;
  // Only a name that is taken leads to the question; a favourite not written is not one to overwrite.
  if (lists_->SaveWithName(text, false) != ListMaintenanceAccess::SaveResult::kNameTaken) return;
  // The name is taken: the user is asked whether to overwrite that favourite.
  lists_->SetPendingName(text);
  // The pending name is set before the question is asked, so it is in place whenever the answer
  // arrives.
  lists_->AskOverwrite();
}

// Only notes, on each tap, whether the key was the second OK key; a tap on another key resets the
// note. It returns false on every path, so the tap is not reported as handled.
bool AddressKeyboardController::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr || message->type != SkinMessage::kTapAction) return false;
  if (freeTarget_ != nullptr) freeTarget_->element10166 = element->GetId() == GetOkKey2Id();
  return false;
}

// A missing keyboard counts as empty, as does a null text.
bool AddressKeyboardController::KeyboardTextEmpty() const {
  const char* text = keyboard_ != nullptr ? keyboard_->GetText() : nullptr;
  return text == nullptr || *text == '\0';
}

void AddressKeyboardController::HideMatchButtons() {
  if (keyboard_ != nullptr) keyboard_->ShowStreetCenterOnly();
}

void AddressKeyboardController::ShowCityMatches(const char* a, const char* b, const char* c) {
  if (keyboard_ == nullptr) return;
  // With nothing typed the suggestions are dropped. For a city all match buttons go, while
  // ShowStreetMatches falls back to the city centre button.
  if (KeyboardTextEmpty()) {
    keyboard_->HideMatchButtons();
  } else {
    keyboard_->ShowCityMatches(a, b, c);
  }
}

void AddressKeyboardController::ShowStreetMatches(const char* a, const char* b, const char* c) {
  if (keyboard_ == nullptr) return;
  if (KeyboardTextEmpty()) {
    keyboard_->ShowCityCenterOnly();
  } else {
    keyboard_->ShowStreetMatches(a, b, c);
  }
}

void AddressKeyboardController::ShowMoreHouseNumberMatches() {
  if (keyboard_ != nullptr) keyboard_->ShowMoreHouseNumberMatches();
}

void AddressKeyboardController::ShowCityCenterAndPoiMatches() {
  if (keyboard_ != nullptr) keyboard_->ShowCityCenterAndPoiMatches();
}

// Empties the controller's text together with the keyboard's so that the two agree. The field's
// model is not touched, and without a keyboard nothing changes.
void AddressKeyboardController::ClearText() {
  if (keyboard_ == nullptr) return;
  SetText("");
  keyboard_->SetText("");
}

void AddressKeyboardController::NoMatchesWithoutCityCenter() {
  if (keyboard_ == nullptr) return;
  // The permission is withdrawn before the display call, so that call already runs with the city
  // centre disallowed. Nothing here grants it again.
  keyboard_->SetCityCenterAllowed(false);
  keyboard_->ShowCityCenterOnly();
}

// The other half of the address narrows the search: cities are counted together with the street
// entered so far, streets together with the city. Other fields have no completions and give 0.
int AddressKeyboardController::ContactMatches::CountMatches(const char* prefix) {
  FreeTargetController* input = owner_.freeTarget_;
  ContactsDatabase* contacts = input != nullptr ? input->GetContactsReader() : nullptr;
  if (contacts == nullptr) return 0;
  const String typed(kEncodingWide, prefix != nullptr ? prefix : "");
  switch (owner_.field_) {
    case kCity: return contacts->GetIndex().CountCities(typed, input->street);
    case kStreet: return contacts->GetIndex().CountStreets(typed, input->city);
    default: return 0;
  }
}

int AddressKeyboardController::ContactMatches::GetMatches(const char* prefix, int first, int count,
                                                         std::vector<std::string>& out) {
  FreeTargetController* input = owner_.freeTarget_;
  ContactsDatabase* contacts = input != nullptr ? input->GetContactsReader() : nullptr;
  if (contacts == nullptr || count <= 0 || first < 0) return 0;
  const Field field = owner_.field_;
  if (field != kCity && field != kStreet) return 0;
  // Called for its effect on the index, not for the count: NextCity and NextStreet take no prefix,
  // so the search has to be set up anew before they are read.
  CountMatches(prefix);
  ContactsIndex& index = contacts->GetIndex();
  int appended = 0;
  // The index can only step forward, so names before first are read and skipped. With first 2 and
  // count 3, positions 0 and 1 are passed over and 2 to 4 are appended. An empty name marks the
  // end, so fewer than count may come back; entries already in out stay.
  for (int position = 0; appended < count; ++position) {
    const String name = field == kCity ? index.NextCity() : index.NextStreet();
    if (name.IsEmpty()) break;
    if (position < first) continue;
    out.push_back(Narrow(name));
    ++appended;
  }
  return appended;
}
