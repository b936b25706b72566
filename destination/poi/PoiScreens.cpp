/*
 * Runs the three screens of the POI search: the choice of search, the search around the position
 * and the search by name. OnLoad finds the skin elements and fills them from the controller,
 * HandleMessage reacts while the screen is open, OnStore copies the entries back, and OnUnload
 * saves the controller's values and drops the element pointers. The base class shares the category
 * handling: one level of the tree is shown at a time, and choosing a node with children replaces
 * the level by those children. While filling_ is set, the around and by-name screens ignore
 * messages, so their own changes to the elements are not taken for input.
 */
#include "destination/poi/PoiScreens.h"

#include <cstdio>
#include <string>

#include "app/frame/UnitManager.h"
#include "destination/countries/CountryRegionBoxes.h"
#include "destination/poi/PoiController.h"
#include "foundation/LetterFolding.h"
#include "mapview/PoiCategoryTree.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/NStateButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"
#include "skin/SkinEvents.h"
#include "skin/SkinMessage.h"
#include "skin/TextDropDownBox.h"
#include "skin/TextListBox.h"

namespace {

constexpr int kCategoryTitle = 30026;
constexpr int kCategoryListTitle = 30035;
constexpr int kByNameTitle = 30025;
constexpr int kCountryListTitle = 30034;
// The longest state text of the radius button.
constexpr std::size_t kMaxStateText = 100;
// Indexed by the state of the radius button: state 0 is 1 km, state 1 is 10 km, state 2 is 50 km.
// OnLoad, ShowDistances and the radius message rely on this order.
constexpr int kRadiusKm[] = {1, 10, 50};

}  // namespace

void PoiScreenBase::OnUserEvent(SEV_USER* event) {
  if (event != nullptr && event->first == kStoreEvent) OnStore();
}

SkinElement* PoiScreenBase::Element(int id) {
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  return root != nullptr ? root->FindChildById(id) : nullptr;
}

// A missing or empty text leaves the title as it is.
void PoiScreenBase::SetTitle(int textId) {
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  SkinElement* title = root != nullptr ? root->FindChildByName("Title") : nullptr;
  if (title == nullptr) return;
  const char* text = title->GetTextById(textId);
  if (text != nullptr && *text != '\0') title->SetText(text, true);
}

// Adds the named children in display order to whichever of the two elements is given. Unnamed
// children are skipped in the elements and in the result alike, so for a list that was empty
// before, row i belongs to result[i].
std::vector<const PoiCategoryNode*> PoiScreenBase::AddChildren(const PoiCategoryNode* node, DropDown* dropDown,
                                                               TextListBox* list) {
  std::vector<const PoiCategoryNode*> added;
  for (const PoiCategoryNode* child : controller_.GetSortedChildren(node)) {
    const char* text = controller_.CategoryText(child);
    if (text == nullptr || *text == '\0') continue;
    if (dropDown != nullptr) {
      // The node pointer travels as the entry's user data and SelectedNode casts it back, so
      // entries are valid only as long as the category tree they came from.
      dropDown->AddEntry(text, 0, nullptr, 0, false, reinterpret_cast<std::intptr_t>(child));
    }
    if (list != nullptr) list->AddEntry(text, false);
    added.push_back(child);
  }
  return added;
}

// Shows the level the category lies on, which means its siblings and itself. A top-level category
// has no such level: its children are shown instead, and category, which must not be null, is
// moved to its first child for the caller.
std::vector<const PoiCategoryNode*> PoiScreenBase::FillLevel(const PoiCategoryNode*& category, DropDown* dropDown,
                                                             TextListBox* list, int& selected) {
  const PoiCategoryNode* level = category->GetParent();
  if (level == nullptr) {
    level = category;
    // This is the first child in stored order, while the rows are sorted. With named children
    // stored as ids 200, 100, category becomes 200 but the rows run 100, 200, so selected ends as
    // 1.
    if (category->HasChildren()) category = category->GetChild(0);
  }
  const std::vector<const PoiCategoryNode*> added = AddChildren(level, dropDown, list);
  // Row 0 also stands when the category is not among the rows, for example because it has no text.
  selected = 0;
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (added[i] == category) {
      selected = static_cast<int>(i);
      break;
    }
  }
  return added;
}

// Null when there is no drop-down, no list in it or no selected entry; callers take that as
// "nothing chosen".
const PoiCategoryNode* PoiScreenBase::SelectedNode(DropDown* dropDown) {
  ListBox* list = dropDown != nullptr ? dropDown->GetList() : nullptr;
  if (list == nullptr) return nullptr;
  ListEntry* entry = list->GetEntry(list->GetSelected());
  return entry != nullptr ? reinterpret_cast<const PoiCategoryNode*>(entry->userData) : nullptr;
}

// Either element may be null. Returns the nodes behind the rows, which the around screen keeps to
// turn a list row back into a node.
std::vector<const PoiCategoryNode*> PoiScreenBase::ShowCategories(DropDown* dropDown, TextListBox* list) {
  const PoiCategoryNode* category = controller_.GetCurrentCategory();
  if (category == nullptr) return {};
  // Selecting below may send messages; the flag keeps HandleMessage from treating them as a choice
  // and drilling down at once.
  filling_ = true;
  int selected = 0;
  std::vector<const PoiCategoryNode*> added = FillLevel(category, dropDown, list, selected);
  if (dropDown != nullptr) {
    dropDown->Refresh(true);
    if (dropDown->GetList() != nullptr) dropDown->GetList()->Select(selected, true);
    dropDown->UpdateDisplay();
  }
  if (list != nullptr) list->Select(selected, false);
  filling_ = false;
  // FillLevel may have moved from the top-level category to a child, so the controller is told the
  // category that was settled on.
  controller_.SetCategory(category);
  return added;
}

// Takes the selected entry one level further. A leaf becomes the category; for a node with
// children the entries are replaced by those children and the first one shown becomes the
// category.
void PoiScreenBase::DrillDownDropDown(DropDown* dropDown) {
  if (controller_.GetCurrentCategory() == nullptr) return;
  const PoiCategoryNode* node = SelectedNode(dropDown);
  if (node == nullptr) return;
  if (!node->HasChildren()) {
    controller_.SetCategory(node);
    return;
  }
  filling_ = true;
  dropDown->Clear();
  const std::vector<const PoiCategoryNode*> added = AddChildren(node, dropDown, nullptr);
  dropDown->Refresh(true);
  if (dropDown->GetList() != nullptr) dropDown->GetList()->Select(0, true);
  dropDown->UpdateDisplay();
  filling_ = false;
  // When none of the children has a text, the drop-down stays empty and the category remains the
  // earlier one.
  if (!added.empty()) controller_.SetCategory(added.front());
}

// Compares the element's kind before the cast, so an id that the skin gives to another kind of
// element yields null instead of a wrongly typed pointer.
template <typename Kind>
Kind* PoiScreenBase::ElementOf(int id) {
  SkinElement* element = Element(id);
  return element != nullptr && element->GetKind() == Kind::kKind ? static_cast<Kind*>(element) : nullptr;
}

// ---- Start screen ----

void PoiSearchScreen::OnLoad() {
  ScreenForm::OnShow();
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  SkinElement* none = root != nullptr ? root->FindChildByName("NoPOISearch") : nullptr;
  // Hidden first and shown again below only when neither search could be enabled.
  if (none != nullptr) none->Hide(false);
  std::vector<std::int32_t> ids;
  if (PoiCategoryTree* tree = controller_.GetPoiConfiguration()) tree->FillList(ids);
  SkinElement* byName = Element(kByNameButton);
  SkinElement* around = Element(kAroundButton);
  // Both buttons start disabled; the ids listed by the configuration then enable theirs. Without a
  // configuration the list is empty and both stay disabled.
  if (byName != nullptr) byName->Disable(true);
  if (around != nullptr) around->Disable(true);
  bool offered = false;
  for (std::int32_t id : ids) {
    // Ids other than the two search modes have no button here and are passed over.
    SkinElement* button = id == PoiInputState::kByName ? byName : id == PoiInputState::kAround ? around : nullptr;
    if (button == nullptr) continue;
    button->Enable(true);
    offered = true;
  }
  if (!offered && none != nullptr) none->Show(true);
  if (byName != nullptr) {
    controller_.startChoice = PoiInputState::kByName;
    byName->SetFocus();
  } else if (around != nullptr) {
    controller_.startChoice = PoiInputState::kAround;
    around->SetFocus();
  }
}

// The choice follows the focus: whichever button gains it sets startChoice. The result is false in
// every case.
bool PoiSearchScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr || message->type != SkinMessage::kFocusGained) return false;
  if (element->GetId() == kByNameButton) controller_.startChoice = PoiInputState::kByName;
  if (element->GetId() == kAroundButton) controller_.startChoice = PoiInputState::kAround;
  return false;
}

// ---- Around screen ----

void PoiCategoryScreen::ShowDistances(NStateButton* button) {
  // A manager set on the screen goes before the shared instance. With neither, distances are shown
  // in kilometres without a unit.
  UnitManager* units = units_ != nullptr ? units_ : UnitManager::Instance();
  const bool miles = units != nullptr && units->GetUnitMode() == 1;
  const char* symbol = units != nullptr ? units->GetLongUnitSymbol() : nullptr;
  // A button with fewer states gets the texts of the states it has.
  for (int state = 0; state < 3 && state < button->GetStateCount(); ++state) {
    // Adding 0.5 before the cast rounds to the nearest whole mile: 1, 10 and 50 km show as 1, 6
    // and 31. Only the label changes; the controller's radius stays in kilometres.
    const int distance =
        miles ? static_cast<int>(UnitManager::KmToMiles(kRadiusKm[state]) + 0.5) : kRadiusKm[state];
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "^n^%i %s", distance, symbol != nullptr ? symbol : "");
    std::string text = button->GetStateText(state);
    if (text.size() > kMaxStateText) text.resize(kMaxStateText);
    // The suffix is appended to the text the button already has, so a second call on the same
    // button would append it again.
    text += suffix;
    // The limit covers text and suffix together: a text of 95 characters keeps the first five
    // characters of the suffix.
    if (text.size() > kMaxStateText) text.resize(kMaxStateText);
    button->SetStateText(text.c_str(), state);
  }
}

void PoiCategoryScreen::OnLoad() {
  ScreenForm::OnShow();
  SkinElement* radius = Element(kRadiusButton);
  if (radius != nullptr && radius->GetKind() == NStateButton::kKind) {
    auto* button = static_cast<NStateButton*>(radius);
    // The reverse of kRadiusKm: 1 gives state 0, 50 gives state 2, and any other value, such as
    // the 0 of a missing setting, shows the middle state.
    const int state = controller_.radius == 1 ? 0 : controller_.radius == 50 ? 2 : 1;
    button->SetState(state, true);
    if (button->HasProperty("ShowDistances")) ShowDistances(button);
  }
  dropDown_ = ElementOf<DropDown>(kCategoryDropDown);
  list_ = ElementOf<TextListBox>(kCategoryList);
  // Both elements are filled from the same level. The result must be kept in step with the list
  // rows, because DrillDownList uses the row number as its index.
  listNodes_ = ShowCategories(dropDown_, list_);
}

// The list's counterpart of DrillDownDropDown: a leaf is taken as the category, a node with
// children replaces the rows and its first shown child is taken.
void PoiCategoryScreen::DrillDownList() {
  if (controller_.GetCurrentCategory() == nullptr || list_ == nullptr) return;
  const int selected = list_->GetSelected();
  // Covers both no selection and a row without a node in listNodes_.
  if (selected < 0 || selected >= static_cast<int>(listNodes_.size())) return;
  const PoiCategoryNode* node = listNodes_[static_cast<std::size_t>(selected)];
  if (node->HasChildren()) {
    filling_ = true;
    list_->ClearEntries(false);
    listNodes_ = AddChildren(node, nullptr, list_);
    list_->Reload(false);
    if (!listNodes_.empty()) list_->Select(0, false);
    filling_ = false;
    // No child had a text: the list is now empty, and the category and listChoice_ keep their
    // earlier values.
    if (listNodes_.empty()) return;
    node = listNodes_.front();
  }
  controller_.SetCategory(node);
  // Remembered because the drop-down may still show another level that lacks this node. OnStore
  // would otherwise read the old drop-down entry and undo the choice made in the list.
  listChoice_ = node;
  // The drop-down above names the same category where it offers it.
  ListBox* entries = dropDown_ != nullptr ? dropDown_->GetList() : nullptr;
  for (int i = 0; entries != nullptr && i < entries->GetEntryCount(); ++i) {
    const ListEntry* entry = entries->GetEntry(i);
    if (entry == nullptr || reinterpret_cast<const PoiCategoryNode*>(entry->userData) != node) continue;
    // Selecting the entry must not count as input, and the flag makes HandleMessage ignore what it
    // sends.
    filling_ = true;
    entries->Select(i, false);
    dropDown_->UpdateDisplay();
    filling_ = false;
    break;
  }
}

bool PoiCategoryScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr || filling_) return false;
  const int id = element->GetId();
  if (id == kCategoryDropDown && message->type == DropDown::kOpened) {
    SetTitle(kCategoryListTitle);
    return true;
  }
  if (id == kCategoryDropDown && message->type == DropDown::kClosing) {
    // The drop-down was used last, so an earlier choice from the list no longer takes precedence
    // in OnStore.
    listChoice_ = nullptr;
    DrillDownDropDown(dropDown_);
    SetTitle(kCategoryTitle);
    return true;
  }
  if (id == kCategoryList && message->type == SkinMessage::kSelection) {
    DrillDownList();
    return true;
  }
  if (id == kRadiusButton && message->type >= SkinMessage::kFirstStateAction &&
      message->type <= SkinMessage::kFirstStateAction + 2) {
    // Each press moves on to the next radius: 1, 10, 50, and back to 1 km.
    const int left = message->type - SkinMessage::kFirstStateAction;
    // The message tells which state was left: leaving state 0 gives index 1, so 10 km; leaving
    // state 2 gives (2 + 1) % 3 = 0, so 1 km.
    controller_.radius = kRadiusKm[(left + 1) % 3];
    return true;
  }
  return false;
}

// A choice from the list goes before the drop-down's entry. With neither, the controller's
// category is left alone.
void PoiCategoryScreen::OnStore() {
  if (listChoice_ != nullptr) {
    controller_.SetCategory(listChoice_);
  } else if (const PoiCategoryNode* node = SelectedNode(dropDown_)) {
    controller_.SetCategory(node);
  }
}

// The elements may be gone by now: the controller took the screen's values before it closed it.
void PoiCategoryScreen::OnUnload() {
  // Saves from the controller, not from the elements. An around category of null leaves the stored
  // path as it was, since WritePath skips null.
  controller_.WriteText(u"POIName", controller_.poiName);
  controller_.WritePath(u"POIAmbitCategory", controller_.aroundCategory);
  controller_.WriteNumber(u"POIAreaRadius", static_cast<std::uint32_t>(controller_.radius));
  dropDown_ = nullptr;
  list_ = nullptr;
  listNodes_.clear();
  listChoice_ = nullptr;
  ScreenForm::OnHide();
}

// ---- By-name screen ----

void PoiNameScreen::FillCountries() {
  // Also settles countryNumber_, which OnLoad needs for the region list; it must therefore run
  // before FillRegionBox.
  CountryAliasTable* table = controller_.GetCountryAliasTable();
  const int wanted = controller_.CountryNumberOf(controller_.poiCountry);
  if (countries_ == nullptr || table == nullptr) {
    // With no drop-down or no table to fill it from, the stored country's number still serves the
    // regions; it is -1 when the name is unknown.
    countryNumber_ = wanted;
    return;
  }
  const CountryBoxResult result =
      FillCountryBox(countries_, controller_.GetCountryNumbers(), wanted, *table,
                     [this](int number) { return controller_.SkinText(number); }, CompareFoldedNames);
  // A stored country no entry names leaves the first entry selected: its regions are listed.
  countryNumber_ = result.matched >= 0 ? result.matched : result.firstEntry;
}

void PoiNameScreen::OnLoad() {
  ScreenForm::OnShow();
  focusText_.clear();
  // Named locals on purpose: the two arrays below hold pointers to these strings, which have to
  // live until the loops are done.
  const std::string name = PoiController::Ansi(controller_.poiName);
  const std::string city = PoiController::Ansi(controller_.poiCity);
  const std::string postcode = PoiController::Ansi(controller_.poiAreaCode);
  const std::pair<int, const std::string*> fields[] = {
      {kNameField, &name}, {kCityField, &city}, {kPostcodeField, &postcode}};
  for (const auto& [id, text] : fields) {
    if (SkinElement* field = Element(id)) field->SetText(text->c_str(), true);
  }
  const std::pair<int, const std::string*> buttons[] = {
      {kNameButton, &name}, {kCityButton, &city}, {kPostcodeButton, &postcode}};
  for (const auto& [id, text] : buttons) {
    if (SkinElement* button = Element(id)) button->SetText(text->c_str(), false);
  }

  countries_ = ElementOf<DropDown>(kCountryDropDown);
  regions_ = ElementOf<TextDropDownBox>(kRegionDropDown);
  categories_ = ElementOf<DropDown>(kCategoryDropDown);
  // Covers the filling of the country list; ShowCategories sets and clears the flag for itself
  // further down.
  filling_ = true;
  FillCountries();
  filling_ = false;
  if (ProvinceAliasTable* provinces = controller_.GetProvinceAliasTable()) {
    FillRegionBox(regions_, countryNumber_, controller_.poiRegion, *provinces,
                  [this](int number) { return controller_.SkinText(number); });
  }
  ShowCategories(categories_, nullptr);
}

// Keeps postcode and city from contradicting each other. If the city held "Bonn" when it gained
// the focus and holds "Ulm" when it loses it, the postcode is cleared; a changed postcode clears
// the city in the same way.
void PoiNameScreen::FocusRule(SkinElement* field, SkinMessage* message) {
  const char* text = field->GetText();
  if (message->type == SkinMessage::kFocusGained) {
    focusText_ = text != nullptr ? text : "";
    return;
  }
  // A field that was empty on gaining the focus clears nothing, so city and postcode can be filled
  // in one after the other.
  if (message->type != SkinMessage::kFocusLost || focusText_.empty()) return;
  if (focusText_ == (text != nullptr ? text : "")) return;
  const int other = field->GetId() == kPostcodeField ? kCityField : kPostcodeField;
  if (SkinElement* cleared = Element(other)) cleared->SetText("", true);
  focusText_.clear();
}

bool PoiNameScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr || filling_) return false;
  const int id = element->GetId();
  if (id == kPostcodeField || id == kCityField) {
    FocusRule(element, message);
    // The focus is only observed here; false is returned whether or not the other field was
    // cleared.
    return false;
  }
  if (id == kCountryDropDown && message->type == DropDown::kOpened) {
    SetTitle(kCountryListTitle);
    return true;
  }
  // Closing changes just the title. The chosen country is read in OnStore, and the region list is
  // not filled again here.
  if (id == kCountryDropDown && message->type == DropDown::kClosing) {
    SetTitle(kByNameTitle);
    return true;
  }
  if (id == kCategoryDropDown && message->type == DropDown::kOpened) {
    SetTitle(kCategoryListTitle);
    return true;
  }
  if (id == kCategoryDropDown && message->type == DropDown::kClosing) {
    DrillDownDropDown(categories_);
    SetTitle(kByNameTitle);
    return true;
  }
  return false;
}

// Must run while the elements still exist, as it reads straight from them; OnUnload later saves
// what was stored here.
void PoiNameScreen::OnStore() {
  const std::pair<int, String*> fields[] = {{kNameField, &controller_.poiName},
                                            {kCityField, &controller_.poiCity},
                                            {kPostcodeField, &controller_.poiAreaCode},
                                            {kSuburbField, &controller_.poiSuburb}};
  for (const auto& [id, value] : fields) {
    SkinElement* field = Element(id);
    const char* text = field != nullptr ? field->GetText() : nullptr;
    // A field the skin lacks keeps the controller's value, whereas an empty field overwrites it
    // with an empty text.
    if (field != nullptr) *value = String(kEncodingWide, text != nullptr ? text : "");
  }
  if (countries_ != nullptr) {
    // Without a selected entry the country stays the one loaded or stored before.
    if (std::optional<std::string> country = countries_->GetSelectedText(false)) {
      controller_.poiCountry = String(kEncodingWide, country->c_str());
    }
  }
  if (regions_ != nullptr) controller_.poiRegion = String(kEncodingWide, regions_->GetShownText().c_str());
  // SetCategory writes to the slot of the controller's current mode, so the mode must be by name
  // for this to reach byNameCategory.
  if (const PoiCategoryNode* node = SelectedNode(categories_)) controller_.SetCategory(node);
}

// The elements may be gone by now: the controller took the screen's values before it closed it.
void PoiNameScreen::OnUnload() {
  controller_.WriteText(u"POIName", controller_.poiName);
  controller_.WritePath(u"POINameCategory", controller_.byNameCategory);
  controller_.WriteText(u"POICountry", controller_.poiCountry);
  controller_.WriteText(u"POIAreaCode", controller_.poiAreaCode);
  controller_.WriteText(u"POICity", controller_.poiCity);
  controller_.WriteText(u"POIRegion", controller_.poiRegion);
  controller_.WriteText(u"POISuburb", controller_.poiSuburb);
  // Dropped so that no later call reaches elements of a closed screen; OnLoad looks them up anew.
  countries_ = nullptr;
  categories_ = nullptr;
  regions_ = nullptr;
  ScreenForm::OnHide();
}
