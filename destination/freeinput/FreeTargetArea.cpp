/*
 * Moves an address and a place category between the controllers and the elements of a form. OnLoad
 * copies the held values into fields, boxes and buttons, then hides what the category or the
 * missing parts of the address rule out. While the form is shown, HandleMessage reacts to focus,
 * text and box messages; OnStore reads fields and boxes back, on a store event and on unloading.
 * The box pointers hold from OnLoad to OnUnload. filling_ is set while the code itself changes a
 * list, so that category and completion messages caused by this are not taken for the user's.
 */
#include "destination/freeinput/FreeTargetArea.h"

#include <cstring>
#include <optional>

#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/CountryRegionBoxes.h"
#include "destination/countries/ProvinceAliasTable.h"
#include "destination/freeinput/FreeTargetController.h"
#include "destination/poi/PoiController.h"
#include "destination/stores/ContactsDatabase.h"
#include "foundation/LetterFolding.h"
#include "foundation/TextFunctions.h"
#include "mapview/PoiCategoryTree.h"
#include "routing/DestinationRecord.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"
#include "skin/SkinMessage.h"
#include "skin/TextDropDownBox.h"
#include "skin/TextListBox.h"

namespace {

constexpr char16_t kSection[] = u"DestinationSubsystem";
constexpr const char* kRecentButtons[] = {"RecentOneButton", "RecentTwoButton", "RecentThreeButton"};
// The POI name button's text is built in a buffer of this size.
constexpr std::size_t kPoiNameTextBytes = 128;
// Contacts completion: what happened to the searching field.
constexpr int kSearchGained = 0, kSearchLost = 1, kSearchChanged = 2;

bool NoCaseEquals(const char* a, const char* b) { return CompareTextsNoCase(a, b) == 0; }

unsigned char UpperWithSharpS(char c) {
  // Two bytes hold one character and the terminator, so whatever the upper-casing yields, one
  // character is compared.
  char buffer[2] = {c, 0};
  UpperCaseExpandSharpS(buffer, sizeof buffer);
  return static_cast<unsigned char>(buffer[0]);
}

// A character of a country name as the country order weighs it.
int CountryOrderWeight(unsigned char c) {
  // Indexed by letter group, so the order has to match the groups of GetLetterGroup. Group 1
  // weighs as 'A', 65; a character outside the groups weighs as its own code.
  static constexpr unsigned char kBases[kLetterGroupCount] = {' ', 'A', 'E', 'I', 'O', 'U', 'N', 'Y', 'D', 'C', 'S'};
  const int group = GetLetterGroup(c, -1);
  return group < 0 ? c : kBases[group];
}

// The text from its first '#' on, the sign included: "ab#Austria" gives "#Austria". A text without
// one gives its empty end, not null.
const char* FromHash(const char* text) {
  const char* hash = std::strchr(text, '#');
  return hash != nullptr ? hash : text + std::strlen(text);
}

// The position of the node's entry in the box; -1 when it has none.
int EntryOf(DropDown* box, const PoiCategoryNode* node) {
  ListBox* list = box->GetList();
  for (int i = 0; list != nullptr && i < list->GetEntryCount(); ++i) {
    ListEntry* entry = list->GetEntry(i);
    // AddSortedChildren stores the node's address as the entry's user data, so comparing pointers
    // finds the node whatever its text.
    if (entry != nullptr && reinterpret_cast<const PoiCategoryNode*>(entry->userData) == node) return i;
  }
  return -1;
}

}  // namespace

FreeTargetArea::FreeTargetArea(FreeTargetController& controller, PoiController* poi)
    : controller_(controller), poi_(poi), recent_(nullptr) {}

SkinElement* FreeTargetArea::Element(int id) {
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  return root != nullptr ? root->FindChildById(id) : nullptr;
}

SkinElement* FreeTargetArea::Named(const char* name) {
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  return root != nullptr ? root->FindChildByName(name) : nullptr;
}

std::string FreeTargetArea::Ansi(const String& text) { return PoiController::Ansi(text); }

const char* FreeTargetArea::SkinText(int number) const { return controller_.GetSkinText(number); }

void FreeTargetArea::SetElementText(int id, const String& text, bool redraw) {
  if (SkinElement* element = Element(id)) element->SetText(Ansi(text).c_str(), redraw);
}

// An unknown or empty skin text leaves the title that is shown.
void FreeTargetArea::SetTitle(int textId) {
  SkinElement* title = Named("Title");
  const char* text = title != nullptr ? SkinText(textId) : nullptr;
  if (text != nullptr && *text != '\0') title->SetText(text, true);
}

void FreeTargetArea::ShowElement(int id, bool shown) {
  SkinElement* element = Element(id);
  if (element == nullptr) return;
  if (shown) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}

void FreeTargetArea::EnableElement(int id, bool enabled) {
  SkinElement* element = Element(id);
  if (element == nullptr) return;
  if (enabled) {
    element->Enable(true);
  } else {
    element->Disable(true);
  }
}

// ---- Loading ----

void FreeTargetArea::OnLoad() {
  SkinForm::OnLoad();
  SkinElement* root = GetRootContainer();
  // Without the property both the mode and controller_.assistedMode stay as they were.
  if (const char* mode = root != nullptr ? root->GetProperty("InputMode") : nullptr) {
    inputMode_ = mode;
    controller_.assistedMode = NoCaseEquals(mode, "assisted");
  }
  if (Named("Title") != nullptr) {
    // Only kRememberedTitle is kept here. With -1, later changes of the title fall back to
    // kAddressTitle.
    titleTextId_ = controller_.titleTextId == kRememberedTitle ? kRememberedTitle : -1;
    if (controller_.titleTextId != 0) SetTitle(controller_.titleTextId);
  }
  // A text left from an earlier showing could otherwise make the first lost focus empty the house
  // number.
  focusText_.clear();
  if (SkinElement* none = Named("FreeTargetAreaNoContactsSubForm")) none->Show(false);
  if (SkinElement* contacts = Named("FreeTargetAreaContactsSubForm")) contacts->Hide(false);
  // The contacts' completions are searched only where the device holds contacts with an address.
  const bool withContacts = contacts_ != nullptr && contacts_->Load() && contacts_->GetContactCount() > 0;
  // The completions come from the index the load filled; the store need not stay open.
  if (contacts_ != nullptr) contacts_->Close();

  const std::pair<int, const String*> fields[] = {
      {kSuburbField, &controller_.suburb}, {kStreetField, &controller_.street},
      {kCrossingField, &controller_.sideStreet}, {kCityField, &controller_.city},
      {kPostcodeField, &controller_.postcode}, {kHouseNumberField, &controller_.houseNumber}};
  for (const auto& [id, text] : fields) SetElementText(id, *text, true);
  // Tapping these opens their keyboards.
  SkinMessageHandler* keyboards = controller_.GetKeyboardAreaListener();
  // An element missing from the skin, or one of another kind, leaves its pointer null, and the
  // code that uses it is skipped.
  countryBox_ = nullptr;
  regionBox_ = nullptr;
  categoryBox_ = nullptr;
  if (SkinElement* box = Element(kCountryBox); box != nullptr && box->GetKind() == DropDown::kKind) {
    countryBox_ = static_cast<DropDown*>(box);
  }
  if (SkinElement* box = Element(kRegionBox); box != nullptr && box->GetKind() == TextDropDownBox::kKind) {
    regionBox_ = static_cast<TextDropDownBox*>(box);
  }
  if (SkinElement* box = Element(kCategoryBox); box != nullptr && box->GetKind() == DropDown::kKind) {
    categoryBox_ = static_cast<DropDown*>(box);
  }
  contactsList_ = nullptr;
  if (SkinElement* list = Element(kContactsList); list != nullptr && list->GetKind() == TextListBox::kKind) {
    contactsList_ = static_cast<TextListBox*>(list);
    // The list lies over the recent destinations: it shows while a search has found completions,
    // not before, where it would be an empty box in their place.
    contactsList_->Hide(false);
    // The list is hidden before its pointer is dropped. With the pointer null, SearchContacts
    // returns at once and no keyboard handler is added to it.
    if (!withContacts) contactsList_ = nullptr;
  }
  if (keyboards != nullptr) {
    for (int id : {kSuburbField, kCityField, kPostcodeField, kHouseNumberField}) {
      if (SkinElement* element = Element(id)) element->AddHandler(keyboards);
    }
    for (SkinElement* element : {static_cast<SkinElement*>(contactsList_), static_cast<SkinElement*>(countryBox_),
                                 static_cast<SkinElement*>(regionBox_), static_cast<SkinElement*>(categoryBox_)}) {
      if (element != nullptr) element->AddHandler(keyboards);
    }
  }

  // The country box, and the regions of its country.
  const int wanted = countries_ != nullptr ? countries_->FindCountry(controller_.countryName) : -1;
  if (countryBox_ != nullptr && countries_ != nullptr) {
    filling_ = true;
    const CountryBoxResult result =
        FillCountryBox(countryBox_, controller_.GetAvailableCountries(), wanted, *countries_,
                       [this](int number) { return SkinText(number); }, CompareCountryNames);
    filling_ = false;
    // The matched country wins, then the first entry if its text was listed, else 0. With no match
    // and a listed first entry 43, the regions of 43 are loaded.
    countryNumber_ = result.matched >= 0 ? result.matched : result.firstTextListed ? result.firstEntry : 0;
  } else {
    countryNumber_ = wanted;
  }
  FillRegionList(countryNumber_);

  // The order matters: LoadButtons sets texts and enabled states, and LoadCategories then shows or
  // hides the same buttons and may replace the text of the POI name button.
  LoadButtons();
  LoadCategories();
  LoadRecentDestinations();
}

void FreeTargetArea::LoadButtons() {
  const bool assisted = controller_.assistedMode;
  // Sets a button's text and keeps a copy in the matching member.
  auto show = [this](int id, const String& text, String& remembered) {
    remembered = text;
    SetElementText(id, text, false);
  };
  // For an empty value the button keeps the text the skin gave it, and that text is what the
  // member holds.
  auto remember = [this](int id, String& remembered) {
    SkinElement* button = Element(id);
    const char* own = button != nullptr ? button->GetText() : nullptr;
    remembered = String(kEncodingWide, own != nullptr ? own : "");
  };
  const bool hasPostcodeButton = Element(kPostcodeButton) != nullptr;
  if (Element(kCityButton) != nullptr) {
    if (assisted) {
      // The assisted input opens up step by step: a chosen city enables the street button, a
      // chosen street the house number button. Each step disables the later ones first, so a
      // missing choice leaves them disabled.
      EnableElement(kStreetButton, false);
      EnableElement(kCrossingButton, false);
      EnableElement(kHouseNumberButton, false);
      if (!controller_.assistedCity.IsEmpty()) {
        show(kCityButton, controller_.assistedCity, cityText_);
        EnableElement(kStreetButton, true);
      }
    } else if (controller_.city.IsEmpty()) {
      remember(kCityButton, cityText_);
    } else if (hasPostcodeButton) {
      show(kCityButton, controller_.city, cityText_);
    } else {
      // Without a postcode button the city button shows the postcode too.
      std::string text = Ansi(controller_.postcode);
      // Postcode "20095" and city "Hamburg" give "20095 Hamburg"; without a postcode there is no
      // leading space.
      if (!text.empty()) text += ' ';
      text += Ansi(controller_.city);
      show(kCityButton, String(kEncodingWide, text.c_str()), cityText_);
    }
  }
  if (Element(kStreetButton) != nullptr) {
    if (assisted) {
      EnableElement(kHouseNumberButton, false);
      EnableElement(kCrossingButton, false);
      if (!controller_.assistedStreet.IsEmpty()) {
        show(kStreetButton, controller_.assistedStreet, streetText_);
        EnableElement(kHouseNumberButton, true);
      }
    } else if (controller_.street.IsEmpty()) {
      remember(kStreetButton, streetText_);
    } else if (hasPostcodeButton) {
      show(kStreetButton, controller_.street, streetText_);
    } else {
      std::string text = Ansi(controller_.street);
      // The same skins get the house number here: street "Ring" and number "12" show as "Ring 12".
      if (!controller_.houseNumber.IsEmpty()) text += ' ' + Ansi(controller_.houseNumber);
      show(kStreetButton, String(kEncodingWide, text.c_str()), streetText_);
    }
  }
  if (Element(kPoiNameButton) != nullptr && !assisted && poi_ != nullptr) {
    if (!poi_->poiName.IsEmpty()) {
      show(kPoiNameButton, poi_->poiName, poiNameText_);
    } else {
      remember(kPoiNameButton, poiNameText_);
    }
  }
  if (Element(kPostcodeButton) != nullptr && !assisted) {
    if (!controller_.postcode.IsEmpty()) {
      show(kPostcodeButton, controller_.postcode, postcodeText_);
    } else {
      remember(kPostcodeButton, postcodeText_);
    }
  }
  if (Element(kHouseNumberButton) != nullptr) {
    // An empty number in the assisted input changes neither the button nor houseNumberText_.
    const String& number = assisted ? controller_.assistedHouseNumber : controller_.houseNumber;
    if (!number.IsEmpty()) {
      show(kHouseNumberButton, number, houseNumberText_);
    } else if (!assisted) {
      remember(kHouseNumberButton, houseNumberText_);
    }
  }
  if (Element(kCrossingButton) != nullptr) {
    if (assisted) {
      if (!controller_.assistedCrossing.IsEmpty()) show(kCrossingButton, controller_.assistedCrossing, crossingText_);
    } else if (!controller_.street.IsEmpty()) {
      show(kCrossingButton, controller_.sideStreet, crossingText_);
    } else {
      remember(kCrossingButton, crossingText_);
    }
  }
}

// Appends without clearing, and needs categoryBox_ and poi_, which both callers have checked. Each
// entry carries its node's address, so the nodes have to outlive the entries. A child without text
// gets no entry, and EntryOf then answers -1 for it.
void FreeTargetArea::AddSortedChildren(const PoiCategoryNode* level) {
  for (const PoiCategoryNode* child : poi_->GetSortedChildren(level)) {
    const char* text = poi_->CategoryText(child);
    if (text == nullptr || *text == '\0') continue;
    categoryBox_->AddEntry(text, 0, nullptr, 0, false, reinterpret_cast<std::intptr_t>(child));
  }
}

void FreeTargetArea::LoadCategories() {
  const PoiCategoryNode* current = nullptr;
  if (categoryBox_ != nullptr && poi_ != nullptr) {
    poi_->SetMode(PoiInputState::kByName);
    current = poi_->GetCurrentCategory();
  }
  if (current != nullptr) {
    // The box lists the current category together with its siblings. A category without a parent
    // has none, so its children are listed instead and the first of them becomes the current one.
    const PoiCategoryNode* level = current->GetParent();
    if (level == nullptr) {
      level = current;
      if (current->HasChildren()) current = current->GetChild(0);
    }
    filling_ = true;
    AddSortedChildren(level);
    categoryBox_->Refresh(true);
    const std::int32_t id = current->GetId();
    // The house-number kind, the crossing kind and id -1 mean an address; any other category is
    // searched by the name of a place.
    controller_.poiNameMode = !(id == kHouseNumberKind || id == kCrossingKind || id == -1);
    const PoiCategoryNode* chosen = nullptr;
    if (controller_.poiNameMode || id == kCrossingKind) {
      chosen = current;
    } else {
      // An address: the house-number kind heads the level when it has one.
      for (std::int32_t i = 0; i < level->GetChildCount(); ++i) {
        if (level->GetChild(i)->GetId() == kHouseNumberKind) chosen = level->GetChild(i);
      }
    }
    // A category that got no entry is not selected, and then poi_ and current stay as they were.
    const int entry = chosen != nullptr ? EntryOf(categoryBox_, chosen) : -1;
    if (entry >= 0 && categoryBox_->GetList() != nullptr) {
      categoryBox_->GetList()->Select(entry, true);
      categoryBox_->UpdateDisplay();
      poi_->SetCategory(chosen);
      current = chosen;
    }
    filling_ = false;
    ApplyCategoryKind(current, true);
  }
  // Runs without a category box too, because the address buttons depend on it. It follows
  // ApplyCategoryKind since it hides elements that method has just shown.
  ApplyStreetSearchRule(false);
}

// Switches the form between an address and the name of a place, going by controller_.poiNameMode,
// which the caller has to set first. For an address the id then decides between house number and
// crossing. While loading, titles and the enabled states of those two buttons are left as OnLoad
// and LoadButtons set them.
void FreeTargetArea::ApplyCategoryKind(const PoiCategoryNode* category, bool loading) {
  // No category counts as an address with a house number.
  std::int32_t id = category != nullptr ? category->GetId() : kHouseNumberKind;
  const bool poiName = controller_.poiNameMode;
  // While loading, an address that is not a crossing shows the house number, for instance with id
  // -1.
  if (loading && !poiName && id != kCrossingKind) id = kHouseNumberKind;
  if (!poiName) {
    const bool crossing = id == kCrossingKind;
    EnableElement(kPoiOnlyButton, false);
    ShowElement(kStreetLabel, true);
    ShowElement(kPoiNameLabel, false);
    ShowElement(kHouseNumberLabel, !crossing);
    ShowElement(kHouseNumberButton, !crossing);
    ShowElement(kCrossingLabel, crossing);
    ShowElement(kCrossingButton, crossing);
    if (!loading) {
      EnableElement(kHouseNumberButton, !crossing);
      EnableElement(kCrossingButton, crossing);
    }
    ShowElement(kPoiNameButton, false);
    ShowElement(kStreetButton, true);
    if (!loading) SetTitle(titleTextId_ > 0 ? titleTextId_ : kAddressTitle);
    return;
  }
  EnableElement(kPoiOnlyButton, true);
  ShowElement(kStreetLabel, false);
  ShowElement(kPoiNameLabel, true);
  ShowElement(kHouseNumberLabel, false);
  ShowElement(kHouseNumberButton, false);
  ShowElement(kCrossingLabel, false);
  ShowElement(kCrossingButton, false);
  // The stored name is shown only on loading; after a change of category the null name brings back
  // the button's own text. The temporary string lives until the call has returned, so its pointer
  // may be passed on.
  SetPoiNameText(category, loading && poi_ != nullptr ? Ansi(poi_->poiName).c_str() : nullptr);
  ShowElement(kPoiNameButton, true);
  ShowElement(kStreetButton, false);
  if (!loading) SetTitle(kPoiTitle);
}

// Hides the parts of the address that cannot be entered yet and shows none, so the visibility has
// to be set before the call. Without a possible street search the street and the number go;
// otherwise a missing city hides what follows it, and a missing street hides the number and the
// crossing.
void FreeTargetArea::ApplyStreetSearchRule(bool afterClosing) {
  const bool assistedWithoutPlace =
      controller_.assistedMode && controller_.GetGeocodeType() == DestinationRecord::kNoCoordinates;
  if (assistedWithoutPlace || !controller_.IsStreetSearchPossible()) {
    if (assistedWithoutPlace) {
      ShowElement(kPoiNameLabel, false);
      ShowElement(kPoiNameButton, false);
    }
    for (int id : {kStreetButton, kStreetLabel, kHouseNumberButton, kHouseNumberLabel}) ShowElement(id, false);
    return;
  }
  // The assisted input shows the place and street chosen on its keyboards, the stored ones only
  // once they are taken as the destination.
  const bool assisted = controller_.assistedMode;
  // Not applied after the category box has closed, so that the POI name button of a category just
  // chosen stays visible without a city.
  if (!afterClosing && (assisted ? controller_.assistedCity : controller_.city).IsEmpty()) {
    for (int id : {kPoiNameLabel, kPoiNameButton, kHouseNumberButton, kHouseNumberLabel, kCrossingButton, kCrossingLabel}) {
      ShowElement(id, false);
    }
  }
  if ((assisted ? controller_.assistedStreet : controller_.street).IsEmpty()) {
    for (int id : {kHouseNumberButton, kHouseNumberLabel, kCrossingButton, kCrossingLabel}) ShowElement(id, false);
  }
}

void FreeTargetArea::SetPoiNameText(const PoiCategoryNode* category, const char* name) {
  SkinElement* button = Element(kPoiNameButton);
  if (button == nullptr) return;
  const char* textId = button->GetProperty("TextId");
  std::string text;
  // A button whose TextId is missing or -1 gets an empty text, whatever the name.
  if (textId != nullptr && std::atoi(textId) != -1) {
    const char* categoryText = poi_ != nullptr ? poi_->CategoryText(category) : nullptr;
    const char* hash = categoryText != nullptr ? std::strchr(categoryText, '#') : nullptr;
    // The category's text up to and including its '#' is put before the name: "x1#Hotels" with the
    // name "Adler" gives "x1#Adler". Without a '#' the name stands alone.
    if (hash != nullptr) text.assign(categoryText, hash + 1);
    if (name != nullptr && *name != '\0') {
      text += name;
    } else if (const char* own = SkinText(std::atoi(textId))) {
      text += own;
    }
    if (text.size() > kPoiNameTextBytes - 1) text.resize(kPoiNameTextBytes - 1);
  }
  button->SetText(text.c_str(), true);
}

void FreeTargetArea::LoadRecentDestinations() {
  // When the store cannot be opened, the buttons and the background stay as the skin has them.
  if (!recent_.Open()) return;
  recent_.SetCursor(0);
  int count = 0;
  DestinationRecord record;
  while (count < 3 && recent_.ReadNext(record)) {
    const std::string name = record.GetName();
    // Name "Home" in "Bonn" gives "Home^N^Bonn"; without a name, city and street are joined in the
    // same way.
    const std::string text =
        !name.empty() ? name + "^N^" + record.GetCity() : std::string(record.GetCity()) + "^N^" + record.GetStreet();
    if (SkinElement* button = Named(kRecentButtons[count])) {
      button->SetText(text.c_str(), false);
      button->Show(false);
    }
    // Counted even when the skin lacks the button, so the second record still belongs to the
    // second button. The limit of 3 keeps the index within kRecentButtons.
    ++count;
  }
  if (count > 0) {
    if (SkinElement* all = Named("AllRecentsButton")) all->Show(false);
    if (SkinElement* background = Named("BackgroundSubform")) background->Hide(false);
  }
  recent_.Close();
}

void FreeTargetArea::FillRegionList(int country) {
  if (provinces_ == nullptr) return;
  FillRegionBox(regionBox_, country, controller_.region, *provinces_, [this](int number) { return SkinText(number); });
}

// Called with pointers to the text pointers, as a sort of an array of texts does. The comparison
// starts at the '#' of each text, so whatever stands before it has no influence on the order. A
// negative result puts a first.
int FreeTargetArea::CompareCountryNames(const void* a, const void* b) {
  const char* pa = FromHash(*static_cast<const char* const*>(a));
  const char* pb = FromHash(*static_cast<const char* const*>(b));
  unsigned char ca = 0;
  unsigned char cb = 0;
  for (;; ++pa, ++pb) {
    ca = UpperWithSharpS(*pa);
    cb = UpperWithSharpS(*pb);
    if (ca == 0 || cb == 0) break;
    if (GetLetterGroup(ca, -1) != GetLetterGroup(cb, -1) || ca != cb) break;
  }
  return CountryOrderWeight(ca) - CountryOrderWeight(cb);
}

// ---- Unloading and storing ----

void FreeTargetArea::OnUnload() {
  // Leaving the form drops the kind of coordinates found so far. ApplyStreetSearchRule reads this
  // value on the next load, where the assisted input then counts as having no place.
  controller_.SetGeocodeType(DestinationRecord::kNoCoordinates);
  // Stored before the pointers are cleared and the base unloads: with countryBox_ and regionBox_
  // null, OnStore would pass over the country and the region.
  OnStore();
  if (poi_ != nullptr) poi_->WritePath(u"POINameCategory", poi_->byNameCategory);
  countryBox_ = nullptr;
  regionBox_ = nullptr;
  categoryBox_ = nullptr;
  contactsList_ = nullptr;
  SkinForm::OnUnload();
}

void FreeTargetArea::OnUserEvent(SEV_USER* event) {
  if (event != nullptr && event->first == kStoreEvent) OnStore();
}

void FreeTargetArea::OnStore() {
  // Copies a field into the value and tells whether that changed it. A missing field keeps the
  // value, while an empty field empties it.
  auto take = [this](int id, String& value) {
    SkinElement* field = Element(id);
    if (field == nullptr) return false;
    const char* text = field->GetText();
    const String edited(kEncodingWide, text != nullptr ? text : "");
    if (edited.Compare(value) == 0) return false;
    value = edited;
    return true;
  };
  const PoiCategoryNode* category = poi_ != nullptr ? poi_->GetCurrentCategory() : nullptr;
  // With a POI category the street stays as it was.
  if (category == nullptr || category->GetId() == kHouseNumberKind || category->GetId() == kCrossingKind) {
    take(kStreetField, controller_.street);
  }
  take(kPostcodeField, controller_.postcode);
  take(kCityField, controller_.city);
  // A new crossing empties the house number and a new house number the crossing; both new, the
  // house number stays. Each is compared with what the controller held before either was taken, so
  // that the number field's old text does not count as a new number once the crossing emptied it.
  String crossing = controller_.sideStreet;
  String number = controller_.houseNumber;
  const bool crossingChanged = take(kCrossingField, crossing);
  const bool numberChanged = take(kHouseNumberField, number);
  // With number "12" stored, a new crossing "Ring" and the field still showing "12", only the
  // crossing counts as changed: "Ring" is stored and the number emptied.
  if (crossingChanged) {
    controller_.sideStreet = crossing;
    controller_.houseNumber = String();
  }
  // Comes second, so that with both changed the number is put back and the crossing emptied.
  if (numberChanged) {
    controller_.houseNumber = number;
    controller_.sideStreet = String();
  }
  if (countryBox_ != nullptr && countries_ != nullptr) {
    if (std::optional<std::string> name = countryBox_->GetSelectedText(false)) {
      const String chosen(kEncodingWide, name->c_str());
      // The numbers are compared, not the texts, so another spelling of the same country does not
      // replace the stored one.
      if (countries_->FindCountry(chosen) != countries_->FindCountry(controller_.countryName)) {
        controller_.countryName = chosen;
      }
    }
  }
  if (regionBox_ != nullptr && provinces_ != nullptr && countries_ != nullptr) {
    // Looked up after the country has been stored, because both region names have to be judged
    // within the country now chosen.
    const auto country = static_cast<std::int16_t>(countries_->FindCountry(controller_.countryName));
    const String chosen(kEncodingWide, regionBox_->GetShownText().c_str());
    if (provinces_->FindProvince(country, chosen) != provinces_->FindProvince(country, controller_.region)) {
      controller_.region = chosen;
    }
  }
  take(kSuburbField, controller_.suburb);
}

// ---- Messages ----

void FreeTargetArea::CategoryBoxClosed() {
  const PoiCategoryNode* current = poi_ != nullptr ? poi_->GetCurrentCategory() : nullptr;
  ListBox* list = categoryBox_ != nullptr ? categoryBox_->GetList() : nullptr;
  ListEntry* entry = list != nullptr ? list->GetEntry(list->GetSelected()) : nullptr;
  if (current == nullptr || entry == nullptr) return;
  const auto* node = reinterpret_cast<const PoiCategoryNode*>(entry->userData);
  if (node == nullptr) return;
  if (node->HasChildren()) {
    // Keeps a closing message sent during the refill from entering this method again.
    filling_ = true;
    categoryBox_->Clear();
    AddSortedChildren(node);
    categoryBox_->Refresh(true);
    ListEntry* first = nullptr;
    if (list->GetEntryCount() > 0) {
      list->Select(0, true);
      categoryBox_->UpdateDisplay();
      first = list->GetEntry(0);
    }
    filling_ = false;
    // When no child has a text the box stays empty and the category is not changed.
    if (first != nullptr) poi_->SetCategory(reinterpret_cast<const PoiCategoryNode*>(first->userData));
    return;
  }
  poi_->SetCategory(node);
  // The name belonged to the former category. Clearing it does not touch the button;
  // ApplyCategoryKind sets that text below.
  controller_.ClearPoiName();
  const std::int32_t id = node->GetId();
  controller_.poiNameMode = !(id == kHouseNumberKind || id == kCrossingKind);
  ApplyCategoryKind(node, false);
  ApplyStreetSearchRule(true);
}

// Refills the list of completions from the contacts while a search element has the focus. Gaining
// the focus starts the search, each change of text repeats it, and losing the focus empties and
// hides the list. It works on the index alone, so the contacts store may be closed.
void FreeTargetArea::SearchContacts(int kind, int elementId) {
  if (contactsList_ == nullptr || contacts_ == nullptr) return;
  if (kind == kSearchLost) {
    searchActive_ = false;
    contactsList_->SetEntries({}, true);
    contactsList_->Hide(true);
    return;
  }
  if (kind == kSearchGained) {
    // The search runs only when the form has the field it completes; otherwise later text changes
    // are ignored too.
    searchActive_ = elementId == kCitySearch ? Element(kCityField) != nullptr : Element(kStreetField) != nullptr;
  }
  if (!searchActive_) return;
  filling_ = true;
  contactsList_->SetEntries({}, false);
  auto fieldText = [this](int id) {
    SkinElement* field = Element(id);
    const char* text = field != nullptr ? field->GetText() : nullptr;
    return String(kEncodingWide, text != nullptr ? text : "");
  };
  ContactsIndex& index = contacts_->GetIndex();
  const bool cities = elementId == kCitySearch;
  if (cities) {
    // The count call sets the search texts that the Next calls then step through, so it has to
    // come first. The other field's text is passed along as the second criterion.
    index.CountCities(fieldText(kCityField), fieldText(kStreetField));
  } else {
    index.CountStreets(fieldText(kStreetField), fieldText(kCityField));
  }
  bool any = false;
  for (;;) {
    const String next = cities ? index.NextCity() : index.NextStreet();
    // An empty text marks the end of the completions.
    if (next.IsEmpty()) break;
    contactsList_->AddEntry(Ansi(next).c_str(), false);
    any = true;
  }
  if (any) {
    contactsList_->Show(true);
  } else {
    contactsList_->Hide(true);
  }
  // Remembered for the moment an entry is selected, when HandleMessage has to know which field to
  // fill.
  fillsCity_ = cities;
  // Selected while filling_ is still set, so that a selection message from this call does not
  // overwrite what the user is typing.
  contactsList_->Select(0, false);
  filling_ = false;
}

bool FreeTargetArea::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr) return false;
  const int id = element->GetId();
  const int type = message->type;
  switch (id) {
    case kStreetField:
    case kCrossingField: {
      const char* text = element->GetText();
      const std::string now = text != nullptr ? text : "";
      if (type == SkinMessage::kFocusGained) focusText_ = now;
      // Only a replaced text empties the house number: "Ring" changed to "Weg" does, a first entry
      // into an empty field does not. Clearing focusText_ keeps a repeated loss of focus from
      // doing it again.
      if (type == SkinMessage::kFocusLost && !focusText_.empty() && focusText_ != now) {
        if (SkinElement* number = Element(kHouseNumberField)) number->SetText("", true);
        focusText_.clear();
      }
      return false;
    }
    case kCityField:
    case kPostcodeField:
      if (type == SkinMessage::kFocusGained) {
        // The text is shared with the street and crossing fields, whose own gain of focus
        // overwrites it before they compare.
        const char* text = element->GetText();
        focusText_ = text != nullptr ? text : "";
      }
      return false;
    case kCitySearch:
    case kStreetSearch:
      if (type == SkinMessage::kFocusGained) SearchContacts(kSearchGained, id);
      if (type == SkinMessage::kFocusLost) SearchContacts(kSearchLost, id);
      if (type == SkinMessage::kTextChanged) SearchContacts(kSearchChanged, id);
      return false;
    case kContactsList:
      if (type == SkinMessage::kSelection && !filling_ && contactsList_ != nullptr) {
        const std::string text = contactsList_->GetSelectedText();
        SkinElement* city = Element(kCityField);
        // A city completion goes to the city field when there is one, any other to the street
        // field.
        SkinElement* target = city != nullptr && fillsCity_ ? city : Element(kStreetField);
        if (target != nullptr) target->SetText(text.c_str(), true);
      }
      return false;
    case kCountryBox:
      if (type == DropDown::kOpened) {
        // While the box is open the completions cannot take the focus from it; closing allows it
        // again.
        if (contactsList_ != nullptr) contactsList_->SetCanTakeFocus(false);
        SetTitle(kCountryListTitle);
        return true;
      }
      if (type == DropDown::kClosing) {
        if (contactsList_ != nullptr) contactsList_->SetCanTakeFocus(true);
        SetTitle(titleTextId_ > 0 ? titleTextId_ : kAddressTitle);
        return true;
      }
      return false;
    case kRegionBox:
      if (type == DropDown::kOpened || type == DropDown::kClosing) {
        if (contactsList_ != nullptr) contactsList_->SetCanTakeFocus(type == DropDown::kClosing);
        return true;
      }
      return false;
    case kCategoryBox:
      // Without the check of filling_, a box being refilled by the code would be handled as a
      // choice of the user.
      if (type == DropDown::kClosing && !filling_) {
        CategoryBoxClosed();
        return true;
      }
      return false;
    default:
      return false;
  }
}
