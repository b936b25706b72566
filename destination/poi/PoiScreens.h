// The screens of the POI input. The start screen offers the two searches the POI categories hold
// (by name under top-level category 1, around the position under 2); the around screen chooses a
// category in a drop-down or a list, drilling down into groups, and a radius of 1, 10 or 50 km;
// the by-name screen shows the name, city, postcode, country, region, suburb and category.
// Each screen stores what it shows into the POI input controller when asked (user event 32781)
// and when it closes, and the controller's values into the settings. A screen is the message
// handler its form is opened with: the form gives it to every element.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/screen/ScreenForm.h"
#include "skin/SkinMessageHandler.h"

class DropDown;
class NStateButton;
class TextDropDownBox;
class PoiCategoryNode;
class PoiController;
class SkinElement;
class TextListBox;
class UnitManager;

class PoiScreenBase : public ScreenForm, public SkinMessageHandler {
 public:
  static constexpr std::int32_t kStoreEvent = 32781;

  explicit PoiScreenBase(PoiController& controller) : controller_(controller) {}
  void OnUserEvent(SEV_USER* event) override;
  // The text of the id on the element "Title", when the skin has a non-empty one.
  void SetTitle(int textId);

 protected:
  SkinElement* Element(int id);
  // The element of the id when it is of the kind; null otherwise.
  template <typename Kind>
  Kind* ElementOf(int id);
  // The level of the current category into the drop-down and the list (either may be null), its
  // entry selected and the category set: the nodes added.
  std::vector<const PoiCategoryNode*> ShowCategories(DropDown* dropDown, TextListBox* list);
  // The children of the category's level (its parent's, or its own for a top-level category,
  // which then gives way to its first child) in display order into the drop-down and the list
  // (either may be null): the nodes added, and in selected the position of the category's entry.
  std::vector<const PoiCategoryNode*> FillLevel(const PoiCategoryNode*& category, DropDown* dropDown, TextListBox* list,
                                                int& selected);
  // Adds the named children of the node in display order; the nodes added.
  std::vector<const PoiCategoryNode*> AddChildren(const PoiCategoryNode* node, DropDown* dropDown, TextListBox* list);
  // After the drop-down's list closed: a group picked opens its children, a leaf becomes the
  // category.
  void DrillDownDropDown(DropDown* dropDown);
  // The node of the drop-down's selected entry; null when none.
  static const PoiCategoryNode* SelectedNode(DropDown* dropDown);

  PoiController& controller_;
  // Set while the screen changes its own lists, whose selection messages it then ignores.
  bool filling_ = false;
};

class PoiSearchScreen : public PoiScreenBase {
 public:
  static constexpr int kByNameButton = 310;
  static constexpr int kAroundButton = 311;

  explicit PoiSearchScreen(PoiController& controller) : PoiScreenBase(controller) {}
  void OnLoad() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
};

class PoiCategoryScreen : public PoiScreenBase {
 public:
  static constexpr int kCategoryDropDown = 71;
  static constexpr int kRadiusButton = 72;
  static constexpr int kCategoryList = 10172;

  explicit PoiCategoryScreen(PoiController& controller) : PoiScreenBase(controller) {}
  // The application's unit manager unless set.
  void SetUnitManager(UnitManager* units) { units_ = units; }
  void OnLoad() override;
  void OnUnload() override;
  void OnStore() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

 private:
  void ShowDistances(NStateButton* button);
  void DrillDownList();

  UnitManager* units_ = nullptr;
  DropDown* dropDown_ = nullptr;
  TextListBox* list_ = nullptr;
  std::vector<const PoiCategoryNode*> listNodes_;
  // The category tapped in the list since the drop-down was last closed: the search takes the
  // category chosen last, whichever of the two chose it.
  const PoiCategoryNode* listChoice_ = nullptr;
};

class PoiNameScreen : public PoiScreenBase {
 public:
  static constexpr int kCountryDropDown = 68;
  static constexpr int kCategoryDropDown = 71;
  static constexpr int kNameField = 70;
  static constexpr int kPostcodeField = 650;
  static constexpr int kCityField = 651;
  static constexpr int kSuburbField = 553;
  static constexpr int kRegionDropDown = 551;
  static constexpr int kCityButton = 610;
  static constexpr int kPostcodeButton = 612;
  static constexpr int kNameButton = 615;

  explicit PoiNameScreen(PoiController& controller) : PoiScreenBase(controller) {}
  void OnLoad() override;
  void OnUnload() override;
  void OnStore() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

  // The country whose regions are listed.
  int GetCountryNumber() const { return countryNumber_; }

 private:
  void FillCountries();
  // The postcode and the city belong together: changing one that was filled in empties the other.
  void FocusRule(SkinElement* field, SkinMessage* message);

  DropDown* countries_ = nullptr;
  DropDown* categories_ = nullptr;
  TextDropDownBox* regions_ = nullptr;
  int countryNumber_ = -1;
  // The text of the postcode or city field when it gained the focus, whole: a text cut short would
  // miss a change behind the cut.
  std::string focusText_;
};
