// The POI start screen, the nearby search screen and the search by name on the default skin as the
// skin generator makes it, at 320 x 240, over a category tree built here: the searches the start
// screen offers, the radius button's states and distances, drilling down into a group in the
// drop-down and in the list, the countries and regions of the search by name, the postcode and
// city that belong together, and what the screens leave in the settings. The pictures are compared with the
// reviewed ones in destination/tests/data (VELOMAR_UPDATE_GOLDEN writes them anew) and kept beside
// the test program (poi-screens/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/UnitManager.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/ProvinceAliasTable.h"
#include "destination/poi/PoiController.h"
#include "destination/poi/PoiScreens.h"
#include "foundation/FileSystem.h"
#include "foundation/SettingsStore.h"
#include "mapview/PoiCategoryTree.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/NStateButton.h"
#include "skin/TextDropDownBox.h"
#include "skin/TextListBox.h"
#include "support/DefaultSkinExtras.h"
#include "support/KeyboardFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kSection[] = u"DestinationSubsystem";
constexpr char16_t kSettingsFolder[] = u"\\Storage\\Velomar\\Settings\\Navigation\\";
// Category texts of the default skin.
constexpr int kEating = 50, kLodging = 51, kShopping = 52, kHealth = 53, kCulture = 54, kFuel = 55;

class DefaultSkinPoiScreensTest : public KeyboardFixture {
 protected:
  void SetUp() override {
    KeyboardFixture::SetUp();
    UseDefaultSkin();
    ASSERT_FALSE(HasFatalFailure());
    AddGeneratedSkinTexts(fs::path(device_.HostFolder()) / "Storage" / "Velomar" / "res" / "gb" / "VMTexts.skn",
                          kCountryAndRegionTexts);
    ASSERT_FALSE(HasFatalFailure());
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    units_ = std::make_unique<UnitManager>(settings_, [this](int number) { return host_->GetSkinText(number); });
    FileSystem().CreatePath(String(kSettingsFolder));
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(kSettingsFolder), nullptr);
  }
  void TearDown() override {
    Close();
    controller_.reset();
    store_.reset();
    KeyboardFixture::TearDown();
    ce::SetModulePath(u"");
  }

  // Top-level categories as given. Under 2: fuel, a health group (shopping, lodging), culture;
  // under 1: eating.
  void Categories(const std::vector<std::int32_t>& tops) {
    for (std::int32_t id : {kEating, kLodging, kShopping, kHealth, kCulture, kFuel}) {
      tree_.SetCategoryItem(id, std::make_unique<PoiCategoryItem>(0, 52000 + id));
    }
    for (std::int32_t top : tops) {
      PoiCategoryNode* root = tree_.RootOf(top);
      if (top == 1) root->AddChild(kEating);
      if (top != 2) continue;
      fuel_ = root->AddChild(kFuel);
      health_ = root->AddChild(kHealth);
      shopping_ = health_->AddChild(kShopping);
      lodging_ = health_->AddChild(kLodging);
      culture_ = root->AddChild(kCulture);
    }
  }
  PoiController& Controller(bool withConfiguration = true) {
    controller_ = std::make_unique<PoiController>();
    controller_->SetSkinHost(host_.get());
    controller_->SetSettingsStore(store_.get());
    controller_->SetPoiConfiguration(withConfiguration ? &tree_ : nullptr);
    controller_->SetCountryAliasTable(&countries_);
    controller_->SetProvinceAliasTable(&provinces_);
    controller_->Bind();
    IntArray offered;
    for (int number : {49, 75, 27}) offered.Add(number);
    controller_->SetCountryNumbers(offered);
    return *controller_;
  }
  template <typename Screen>
  Screen* Show(const char* name, std::unique_ptr<Screen> screen) {
    AreaRect rect;
    host_->GetMainAreaRect(rect);
    Screen* shown = screen.get();
    EXPECT_TRUE(host_->OpenForm(name, shown, &rect, shown, nullptr, nullptr, 1)) << name;
    name_ = name;
    shown_ = std::move(screen);
    RunQueued();
    return shown;
  }
  void Close() {
    if (shown_ == nullptr) return;
    shown_->OnStore();
    host_->CloseForm(name_, 0);
    shown_.reset();
  }
  void Picture(const std::string& picture) {
    RunQueued();
    CheckDestinationScreen("poi-screens", picture);
  }
  PoiCategoryScreen* ShowAround() {
    auto screen = std::make_unique<PoiCategoryScreen>(*controller_);
    screen->SetUnitManager(units_.get());
    return Show("POIAmbitDestinationArea", std::move(screen));
  }
  NStateButton* Radius() { return static_cast<NStateButton*>(Find("PoiRadius")); }
  // A tap on the radius button: pressed and released inside it.
  void PressRadius() {
    Radius()->OnPointerDown(1, 1);
    Radius()->OnPointerUp(1, 1);
    RunQueued();
  }
  DropDown* CategoryDropDown() { return static_cast<DropDown*>(Find("PoiCategoryData")); }
  TextListBox* CategoryList() { return static_cast<TextListBox*>(Find("PoiCategoryList")); }
  std::vector<std::string> DropDownTexts() { return ListTexts(CategoryDropDown()->GetList()); }

  PoiNameScreen* ShowByName() {
    controller_->SetMode(PoiInputState::kByName);
    return Show("POINameDestinationArea", std::make_unique<PoiNameScreen>(*controller_));
  }
  DropDown* CountryBox() { return static_cast<DropDown*>(Find("PoiCountry")); }
  TextDropDownBox* RegionBox() { return static_cast<TextDropDownBox*>(Find("PoiRegion")); }
  TextListBox* RegionList() { return static_cast<TextListBox*>(RegionBox()->GetList()); }
  static std::string Ansi(const String& text) { return PoiController::Ansi(text); }

  CountryAliasTable countries_;
  ProvinceAliasTable provinces_;
  std::unique_ptr<UnitManager> units_;
  std::unique_ptr<SettingsStore> store_;
  PoiCategoryTree tree_;
  PoiCategoryNode* fuel_ = nullptr;
  PoiCategoryNode* health_ = nullptr;
  PoiCategoryNode* shopping_ = nullptr;
  PoiCategoryNode* lodging_ = nullptr;
  PoiCategoryNode* culture_ = nullptr;
  std::unique_ptr<PoiController> controller_;
  std::unique_ptr<ScreenForm> shown_;
  const char* name_ = nullptr;
};

TEST_F(DefaultSkinPoiScreensTest, TheStartScreenOffersTheSearchesTheCategoriesHold) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> tops;
    bool configuration;
    bool byName, nearby, none;
    const char* picture;
  };
  const Case cases[] = {
      {"both searches", {1, 2}, true, true, true, false, "poi-start-320x240.png"},
      // The focus still goes to the search by name, which stays disabled.
      {"only nearby", {2}, true, false, true, false, nullptr},
      {"no categories", {}, true, false, false, true, "poi-start-none-320x240.png"},
      {"no configuration", {}, false, false, false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.Clear();
    Categories(c.tops);
    PoiController& controller = Controller(c.configuration);
    Show("POIDestinationStartScreen", std::make_unique<PoiSearchScreen>(controller));
    EXPECT_EQ(Find("PoiByName")->IsEnabled(), c.byName);
    EXPECT_EQ(Find("PoiNearby")->IsEnabled(), c.nearby);
    EXPECT_EQ(Find("NoPOISearch")->IsVisible(), c.none);
    EXPECT_EQ(controller.startChoice, PoiInputState::kByName);
    if (c.picture != nullptr) Picture(c.picture);
    // The focus on the nearby button chooses that search.
    Send(Find("PoiNearby"), SkinMessage::kFocusGained);
    EXPECT_EQ(controller.startChoice, PoiInputState::kAround);
    Close();
  }
}

TEST_F(DefaultSkinPoiScreensTest, TheRadiusButtonStartsAtTheStoredRadiusAndEachPressMovesOn) {
  struct Case {
    std::uint32_t stored;
    int state;
    std::vector<int> presses;
  };
  const Case cases[] = {
      {1, 0, {10, 50, 1}},
      {10, 1, {50, 1, 10}},
      {50, 2, {1, 10, 50}},
      // Never chosen: 10 km is shown, and one press chooses 50.
      {0, 1, {50, 1, 10}},
  };
  Categories({1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(store_->WriteDword(String(kSection), String(u"POIAreaRadius"), c.stored));
    PoiController& controller = Controller();
    controller.SetMode(PoiInputState::kAround);
    ShowAround();
    EXPECT_EQ(Radius()->GetState(), c.state);
    std::vector<int> radii;
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      PressRadius();
      radii.push_back(controller.radius);
    }
    EXPECT_EQ(radii, c.presses);
    EXPECT_EQ(Radius()->GetState(), c.state);
    Close();
  }
}

TEST_F(DefaultSkinPoiScreensTest, TheRadiusTextsShowTheDistancesInTheDisplayUnits) {
  struct Case {
    int unitMode;
    std::vector<std::string> texts;
    const char* picture;
  };
  const Case cases[] = {
      {0, {"Radius^n^1 km", "Radius^n^10 km", "Radius^n^50 km"}, "poi-nearby-320x240.png"},
      {1, {"Radius^n^1 mi", "Radius^n^6 mi", "Radius^n^31 mi"}, nullptr},
  };
  Categories({1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unitMode);
    units_->SetUnitMode(c.unitMode);
    Controller().SetMode(PoiInputState::kAround);
    controller_->SetCategory(culture_);
    ShowAround();
    std::vector<std::string> texts;
    for (int state = 0; state < Radius()->GetStateCount(); ++state) texts.push_back(Radius()->GetStateText(state));
    EXPECT_EQ(texts, c.texts);
    if (c.picture != nullptr) Picture(c.picture);
    Close();
  }
}

TEST_F(DefaultSkinPoiScreensTest, PickingAGroupOpensItsCategoriesAndALeafBecomesTheCategory) {
  Categories({1, 2});
  PoiController& controller = Controller();
  controller.SetMode(PoiInputState::kAround);
  ShowAround();
  // The top level's first category is taken; the entries come in display order.
  const std::vector<std::string> top = {"Culture and sights", "Fuel and car", "Health"};
  EXPECT_EQ(DropDownTexts(), top);
  EXPECT_EQ(CategoryList()->GetStore(), top);
  EXPECT_EQ(controller.aroundCategory, fuel_);
  EXPECT_EQ(CategoryDropDown()->GetList()->GetSelected(), 1);

  // In the drop-down: a leaf keeps the entries, a group replaces them by its categories.
  CategoryDropDown()->GetList()->Select(0, true);
  Send(CategoryDropDown(), DropDown::kClosing);
  EXPECT_EQ(controller.aroundCategory, culture_);
  EXPECT_EQ(DropDownTexts(), top);
  CategoryDropDown()->GetList()->Select(2, true);
  Send(CategoryDropDown(), DropDown::kClosing);
  EXPECT_EQ(DropDownTexts(), (std::vector<std::string>{"Lodging", "Shopping"}));
  EXPECT_EQ(CategoryDropDown()->GetList()->GetSelected(), 0);
  EXPECT_EQ(controller.aroundCategory, lodging_);
  EXPECT_STREQ(Find("Title")->GetText(), "POI nearby");
  Picture("poi-nearby-group-320x240.png");

  // In the list, likewise.
  CategoryList()->Select(2, false);
  EXPECT_EQ(CategoryList()->GetStore(), (std::vector<std::string>{"Lodging", "Shopping"}));
  EXPECT_EQ(controller.aroundCategory, lodging_);
  CategoryList()->Select(1, false);
  EXPECT_EQ(controller.aroundCategory, shopping_);
  EXPECT_EQ(CategoryList()->GetStore().size(), 2u);
}

TEST_F(DefaultSkinPoiScreensTest, ClosingTheNearbyScreenKeepsItsChoiceForTheNextStart) {
  Categories({1, 2});
  PoiController& controller = Controller();
  controller.SetMode(PoiInputState::kAround);
  controller.SetCategory(shopping_);
  controller.poiName = String(u"Apotheke");
  ShowAround();
  EXPECT_EQ(CategoryDropDown()->GetList()->GetSelected(), 1);
  PressRadius();  // 10 km to 50
  Close();

  PoiController& again = Controller();
  again.SetMode(PoiInputState::kAround);
  EXPECT_EQ(again.radius, 50);
  EXPECT_EQ(again.GetCurrentCategory(), shopping_);
  EXPECT_EQ(std::string(static_cast<const char*>(String(kEncodingNarrow, again.poiName).GetNarrow())), "Apotheke");
}

// The countries come sorted by their names behind "#"; the regions are those of the chosen country,
// the stored one selected by its place in the list. A text too short to name a region is passed
// over without ending the list.
TEST_F(DefaultSkinPoiScreensTest, TheSearchByNameListsTheChosenCountrysRegions) {
  struct Case {
    const char16_t* country;
    const char16_t* region;
    int countrySelected;
    std::vector<std::string> regions;
    int regionSelected;
    const char* picture;
  };
  const Case cases[] = {
      {u"South Africa", u"Gauteng", 2, {"All regions", "Gauteng", "Limpopo"}, 1, "poi-byname-regions-320x240.png"},
      // Limpopo is the fifth region text but the third entry.
      {u"ZA", u"Limpopo", 2, {"All regions", "Gauteng", "Limpopo"}, 2, nullptr},
      // A region the province table lacks matches the first entry and every name it lacks: the last.
      {u"Deutschland", u"", 0, {"All regions", "Mecklenburg-Vorpommern", "Brandenburg"}, 2, nullptr},
      // Another country's region never matches here.
      {u"Deutschland", u"Gauteng", 0, {"All regions", "Mecklenburg-Vorpommern", "Brandenburg"}, 2, nullptr},
      {u"Liechtenstein", u"", 1, {"All regions"}, 0, nullptr},
      // A country no entry names: the first entry is selected and its regions listed.
      {u"France", u"Limpopo", 0, {"All regions", "Mecklenburg-Vorpommern", "Brandenburg"}, 2, nullptr},
  };
  Categories({1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(Ansi(String(c.country)) + "/" + Ansi(String(c.region)));
    ASSERT_TRUE(store_->WriteString(String(kSection), String(u"POICountry"), String(c.country)));
    ASSERT_TRUE(store_->WriteString(String(kSection), String(u"POIRegion"), String(c.region)));
    Controller();
    ShowByName();
    EXPECT_EQ(ListTexts(CountryBox()->GetList()),
              (std::vector<std::string>{"01#Deutschland", "02#Liechtenstein", "03#South Africa"}));
    EXPECT_EQ(CountryBox()->GetList()->GetSelected(), c.countrySelected);
    EXPECT_EQ(RegionList()->GetStore(), c.regions);
    EXPECT_EQ(RegionList()->GetSelected(), c.regionSelected);
    EXPECT_EQ(RegionBox()->GetShownText(), c.regions[static_cast<std::size_t>(c.regionSelected)]);
    if (c.picture != nullptr) Picture(c.picture);
    Close();
  }
}

TEST_F(DefaultSkinPoiScreensTest, ChangingAFilledInPostcodeOrCityEmptiesTheOther) {
  const std::string longCode(64, '1');
  struct Case {
    const char* what;
    const char* changed;  // the field that gets the focus, is changed and loses it
    std::string before, after;
    bool otherCleared;
  };
  const Case cases[] = {
      {"postcode changed", "PoiPostcodeField", "17033", "17034", true},
      {"postcode unchanged", "PoiPostcodeField", "17033", "17033", false},
      {"postcode that was empty", "PoiPostcodeField", "", "17033", false},
      {"city changed", "PoiCityField", "Neubrandenburg", "Neustrelitz", true},
      // The whole text counts, also behind its 64th character.
      {"64-character postcode changed at its end", "PoiPostcodeField", longCode, longCode.substr(0, 63) + "2", true},
  };
  Categories({1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Controller();
    const bool postcode = std::string(c.changed) == "PoiPostcodeField";
    controller_->poiAreaCode = String(kEncodingWide, postcode ? c.before.c_str() : "17033");
    controller_->poiCity = String(kEncodingWide, postcode ? "Neubrandenburg" : c.before.c_str());
    ShowByName();
    SkinElement* field = Find(c.changed);
    SkinElement* other = Find(postcode ? "PoiCityField" : "PoiPostcodeField");
    const std::string otherText = other->GetText();
    Send(field, SkinMessage::kFocusGained);
    field->SetText(c.after.c_str(), false);
    Send(field, SkinMessage::kFocusLost);
    EXPECT_EQ(std::string(other->GetText()), c.otherCleared ? std::string() : otherText);
    Close();
  }
}

TEST_F(DefaultSkinPoiScreensTest, TheSearchByNameShowsAndKeepsItsInput) {
  Categories({1, 2});
  PoiCategoryNode* pharmacy = tree_.RootOf(1)->AddChild(kHealth);
  PoiController& controller = Controller();
  controller.poiName = String(u"Marien-Apotheke");
  controller.poiCity = String(u"Neubrandenburg");
  controller.poiAreaCode = String(u"17033");
  controller.poiCountry = String(u"Deutschland");
  controller.SetMode(PoiInputState::kByName);
  controller.SetCategory(pharmacy);
  ShowByName();
  EXPECT_STREQ(Find("PoiNameButton")->GetText(), "Marien-Apotheke");
  EXPECT_STREQ(Find("PoiCityButton")->GetText(), "Neubrandenburg");
  EXPECT_STREQ(Find("PoiPostcodeButton")->GetText(), "17033");
  EXPECT_STREQ(Find("PoiNameField")->GetText(), "Marien-Apotheke");
  Picture("poi-byname-320x240.png");
  // The categories of the search by name, the chosen one selected.
  DropDown* categories = static_cast<DropDown*>(Find("PoiNameCategory"));
  EXPECT_EQ(ListTexts(categories->GetList()), (std::vector<std::string>{"Eating and drinking", "Health"}));
  EXPECT_EQ(categories->GetList()->GetSelected(), 1);
  EXPECT_EQ(controller.byNameCategory, pharmacy);
  // Opening and closing the lists changes the title.
  Send(CountryBox(), DropDown::kOpened);
  EXPECT_STREQ(Find("Title")->GetText(), "Choose the country");
  Send(CountryBox(), DropDown::kClosing);
  EXPECT_STREQ(Find("Title")->GetText(), "POI by name");

  Find("PoiSuburbField")->SetText("Oststadt", false);
  CountryBox()->GetList()->Select(2, true);
  Close();
  EXPECT_EQ(Ansi(controller.poiCountry), "South Africa");

  PoiController& again = Controller();
  EXPECT_EQ(Ansi(again.poiName), "Marien-Apotheke");
  EXPECT_EQ(Ansi(again.poiCity), "Neubrandenburg");
  EXPECT_EQ(Ansi(again.poiAreaCode), "17033");
  EXPECT_EQ(Ansi(again.poiCountry), "South Africa");
  // The region list stays the one of the country shown first: the province table knows no German
  // region, so its last entry was selected.
  EXPECT_EQ(Ansi(again.poiRegion), "Brandenburg");
  EXPECT_EQ(Ansi(again.poiSuburb), "Oststadt");
  std::uint8_t path[32] = {};
  std::uint16_t size = 0;
  ASSERT_TRUE(store_->ReadBinary(String(kSection), String(u"POINameCategory"), path, sizeof path, size));
  EXPECT_EQ(size, 8u) << "the top-level id and the child's index";
  EXPECT_EQ(path[0], 1);
  EXPECT_EQ(path[4], 1);
}

}  // namespace
