// The free destination input form: country, region and address kind (house number, crossing or a
// POI category), the address field by field as the free input controller holds it, and the three
// most recent destinations to take directly. The form keeps the controller up to date while the
// user edits and copies the edited texts back when asked (user event 32781) or when it closes.
// Every element is optional: a skin without one simply lacks what it does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/screen/ScreenForm.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "foundation/String.h"
#include "skin/SkinMessageHandler.h"

class ContactsDatabase;
class CountryAliasTable;
class DropDown;
class FreeTargetController;
class PoiCategoryNode;
class PoiController;
class ProvinceAliasTable;
class TextDropDownBox;
class TextListBox;

class FreeTargetArea : public ScreenForm, public SkinMessageHandler {
 public:
  static constexpr std::int32_t kStoreEvent = 32781;
  // The address kinds of the category box; every other id is a POI category.
  static constexpr std::int32_t kHouseNumberKind = 100;
  static constexpr std::int32_t kCrossingKind = 101;
  static constexpr int kRememberedTitle = 30050;
  static constexpr int kAddressTitle = 30001;
  static constexpr int kPoiTitle = 30025;
  static constexpr int kCountryListTitle = 30034;
  enum ElementId {
    kStreetLabel = 58,
    kHouseNumberLabel = 60,
    kStreetSearch = 62,
    kCitySearch = 63,
    kContactsList = 66,
    kCountryBox = 68,
    kCategoryBox = 71,
    kSuburbField = 553,
    kRegionBox = 551,
    kCityButton = 610,
    kStreetButton = 611,
    kPostcodeButton = 612,
    kHouseNumberButton = 613,
    kPostcodeField = 650,
    kCityField = 651,
    kStreetField = 652,
    kHouseNumberField = 653,
    kCrossingField = 654,
    kPoiOnlyButton = 10170,
    kPoiNameButton = 10171,
    kPoiNameLabel = 10254,
    kCrossingLabel = 10269,
    kCrossingButton = 10270,
  };

  // poi (not owned) chooses the category of the box; the tables come from the controller.
  FreeTargetArea(FreeTargetController& controller, PoiController* poi);

  void SetAliasTables(const CountryAliasTable* countries, const ProvinceAliasTable* provinces) {
    countries_ = countries;
    provinces_ = provinces;
  }
  // Set for the standard opening only.
  void SetContactsReader(ContactsDatabase* contacts) { contacts_ = contacts; }

  void OnLoad() override;
  void OnUnload() override;
  void OnUserEvent(SEV_USER* event) override;
  // Copies each changed text into the controller.
  void OnStore() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

  // The regions of the country into the region box, the controller's region selected.
  void FillRegionList(int country);
  // The order of the country box: from the first "#", upper-cased and folded to the base letters.
  static int CompareCountryNames(const void* a, const void* b);
  // The POI name button's text: the category's text up to its "#", then the name (or the button's
  // own text id when the name is empty); empty without a text id.
  void SetPoiNameText(const PoiCategoryNode* category, const char* name);

  // The country whose regions are listed.
  int GetCountryNumber() const { return countryNumber_; }
  const std::string& GetInputMode() const { return inputMode_; }

 private:
  SkinElement* Element(int id);
  SkinElement* Named(const char* name);
  void SetElementText(int id, const String& text, bool redraw);
  static std::string Ansi(const String& text);
  const char* SkinText(int number) const;
  void SetTitle(int textId);
  void ShowElement(int id, bool shown);
  void EnableElement(int id, bool enabled);
  void LoadButtons();
  void LoadCategories();
  void LoadRecentDestinations();
  // Shows and hides by the kind of the category (its id); loading keeps the title and, for an
  // address, the enabled states of the house-number and crossing buttons.
  void ApplyCategoryKind(const PoiCategoryNode* category, bool loading);
  // Hides what the street search cannot serve; afterClosing tests only the street.
  void ApplyStreetSearchRule(bool afterClosing);
  void AddSortedChildren(const PoiCategoryNode* level);
  void CategoryBoxClosed();
  void SearchContacts(int kind, int elementId);

  FreeTargetController& controller_;
  PoiController* poi_;
  const CountryAliasTable* countries_ = nullptr;
  const ProvinceAliasTable* provinces_ = nullptr;
  ContactsDatabase* contacts_ = nullptr;
  bool fillsCity_ = true;
  bool searchActive_ = false;
  bool filling_ = false;
  String streetText_, cityText_, postcodeText_, houseNumberText_, crossingText_, poiNameText_;
  // The text of the focused edit field when it gained the focus, whole: a text cut short would
  // miss a change behind the cut.
  std::string focusText_;
  std::string inputMode_ = "standard";
  int titleTextId_ = -1;
  int countryNumber_ = 0;
  DropDown* countryBox_ = nullptr;
  TextDropDownBox* regionBox_ = nullptr;
  DropDown* categoryBox_ = nullptr;
  TextListBox* contactsList_ = nullptr;
  RecentDestinationsDatabase recent_;
};
