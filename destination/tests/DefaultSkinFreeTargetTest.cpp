// The free destination input form on the default skin as the skin generator makes it, at 320 x 240,
// and on fixture skins, headless in process: the buttons filled from the controller, the house
// number emptied by a changed street, house number against crossing, the address kinds and POI
// categories of the kind box with their drill-down, the countries and the chosen country's regions,
// and the recent destinations of a "VM.cdb". The pictures are compared with the reviewed ones in
// destination/tests/data (VELOMAR_UPDATE_GOLDEN writes them anew) and kept beside the test program
// (free-target/).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/ProvinceAliasTable.h"
#include "destination/freeinput/FreeTargetArea.h"
#include "destination/freeinput/FreeTargetController.h"
#include "destination/poi/PoiController.h"
#include "destination/stores/CeDatabaseVolume.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "foundation/FileSystem.h"
#include "foundation/SettingsStore.h"
#include "mapview/PoiCategoryTree.h"
#include "routing/DestinationRecord.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/TextDropDownBox.h"
#include "skin/TextListBox.h"
#include "support/DefaultSkinExtras.h"
#include "support/KeyboardFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kFreeTargetSection[] = u"DestinationSubsystem";
constexpr char16_t kFreeTargetSettingsFolder[] = u"\\Storage\\Velomar\\Settings\\Navigation\\";
// The by-name categories: eating, a health group (lodging, shopping) and the two address kinds.
constexpr int kFreeEating = 50, kFreeLodging = 51, kFreeShopping = 52, kFreeHealth = 53;

// A fixture form without a postcode button.
constexpr char kCityOnlyForm[] = R"(
  FreeTargetArea
  {
    coordinates : 0,40,320,160;
    City { class : skinbutton; id : 610; coordinates : 10,10,200,24; text : "City"; }
    Street { class : skinbutton; id : 611; coordinates : 10,40,200,24; text : "Street"; }
  }
)";

std::string FreeTargetAnsi(const String& text) { return PoiController::Ansi(text); }

DestinationRecord RecentRecord(const char* name, const char* city, const char* street, double latitude) {
  DestinationRecord record;
  record.SetName(name);
  record.SetCity(city);
  record.SetStreet(street);
  record.latitude = latitude;
  record.longitude = 13.26;
  record.geocodeType = 1;
  return record;
}

class DefaultSkinFreeTargetTest : public KeyboardFixture {
 protected:
  void SetUp() override {
    KeyboardFixture::SetUp();
    FileSystem().CreatePath(String(kFreeTargetSettingsFolder));
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(kFreeTargetSettingsFolder), nullptr);
    volume_ = std::make_unique<CeDatabaseVolume>(String(u"\\VM.cdb"));
    CeDatabaseVolume::UseForTests(volume_.get());
  }
  void TearDown() override {
    Close();
    controller_.reset();
    poi_.reset();
    CeDatabaseVolume::UseForTests(nullptr);
    volume_.reset();
    store_.reset();
    KeyboardFixture::TearDown();
    ce::SetModulePath(u"");
  }
  void StartDefaultSkin() {
    UseDefaultSkin();
    ASSERT_FALSE(HasFatalFailure());
    AddGeneratedSkinTexts(fs::path(device_.HostFolder()) / "Storage" / "Velomar" / "res" / "gb" / "VMTexts.skn",
                          kCountryAndRegionTexts);
    ASSERT_FALSE(HasFatalFailure());
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
  }

  // Under top-level category 1: the two address kinds, eating and the health group.
  void Categories() {
    for (std::int32_t id : {kFreeEating, kFreeLodging, kFreeShopping, kFreeHealth, 100, 101}) {
      tree_.SetCategoryItem(id, std::make_unique<PoiCategoryItem>(0, 52000 + id));
    }
    PoiCategoryNode* root = tree_.RootOf(1);
    houseNumber_ = root->AddChild(100);
    crossing_ = root->AddChild(101);
    eating_ = root->AddChild(kFreeEating);
    health_ = root->AddChild(kFreeHealth);
    lodging_ = health_->AddChild(kFreeLodging);
    shopping_ = health_->AddChild(kFreeShopping);
  }
  FreeTargetController& Controller() {
    poi_ = std::make_unique<PoiController>();
    poi_->SetSkinHost(host_.get());
    poi_->SetSettingsStore(store_.get());
    poi_->SetPoiConfiguration(&tree_);
    poi_->SetCountryAliasTable(&countries_);
    poi_->SetProvinceAliasTable(&provinces_);
    poi_->Bind();
    controller_ = std::make_unique<FreeTargetController>();
    controller_->SetSkinHost(host_.get());
    controller_->SetSettingsStore(store_.get());
    controller_->SetCountryAliasTable(&countries_);
    controller_->SetProvinceAliasTable(&provinces_);
    controller_->Bind();
    controller_->SetPoiController(poi_.get());
    controller_->SetPoiCategories(poi_.get());
    IntArray offered;
    for (int number : {49, 75, 27}) offered.Add(number);
    controller_->SetAvailableCountries(offered);
    controller_->countryName = String(u"Deutschland");
    controller_->SetCityIds(0, 0, 0);
    return *controller_;
  }
  FreeTargetArea* Open() {
    AreaRect rect;
    host_->GetMainAreaRect(rect);
    form_ = static_cast<FreeTargetArea*>(controller_->CreateForm(11, rect));
    RunQueued();
    return form_;
  }
  void Close() {
    if (form_ == nullptr) return;
    form_->OnStore();
    controller_->DestroyForm(11, form_);
    form_ = nullptr;
    RunQueued();
  }
  void Picture(const std::string& picture) {
    RunQueued();
    CheckDestinationScreen("free-target", picture);
  }
  SkinElement* Id(int id) {
    auto* root = static_cast<SkinContainer*>(form_->GetRootContainer());
    return root != nullptr ? root->FindChildById(id) : nullptr;
  }
  std::string TextOf(int id) {
    SkinElement* element = Id(id);
    return element != nullptr && element->GetText() != nullptr ? element->GetText() : "";
  }
  DropDown* KindBox() { return static_cast<DropDown*>(Id(FreeTargetArea::kCategoryBox)); }
  // Picks the entry of the kind box and closes it.
  void PickKind(int entry) {
    KindBox()->GetList()->Select(entry, true);
    Send(KindBox(), DropDown::kClosing);
    RunQueued();
  }
  // The focus on the field, a new text, the focus gone.
  void Edit(int id, const std::string& text) {
    Send(Id(id), SkinMessage::kFocusGained);
    Id(id)->SetText(text.c_str(), false);
    Send(Id(id), SkinMessage::kFocusLost);
  }

  CountryAliasTable countries_;
  ProvinceAliasTable provinces_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<CeDatabaseVolume> volume_;
  PoiCategoryTree tree_;
  PoiCategoryNode* eating_ = nullptr;
  PoiCategoryNode* health_ = nullptr;
  PoiCategoryNode* lodging_ = nullptr;
  PoiCategoryNode* shopping_ = nullptr;
  PoiCategoryNode* houseNumber_ = nullptr;
  PoiCategoryNode* crossing_ = nullptr;
  std::unique_ptr<PoiController> poi_;
  std::unique_ptr<FreeTargetController> controller_;
  FreeTargetArea* form_ = nullptr;
};

// Without a postcode button the city button shows the postcode too.
TEST_F(DefaultSkinFreeTargetTest, TheCityButtonShowsThePostcodeOnlyWithoutAPostcodeButton) {
  struct Case {
    bool defaultSkin;
    const char* postcode;
    const char* city;
    const char* shown;
  };
  const Case cases[] = {
      {false, "17033", "Neubrandenburg", "17033 Neubrandenburg"},
      {false, "", "Neubrandenburg", "Neubrandenburg"},
      {true, "17033", "Neubrandenburg", "Neubrandenburg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.defaultSkin ? "default skin, " : "fixture skin, ") + c.postcode);
    if (c.defaultSkin) {
      StartDefaultSkin();
    } else {
      std::string forms = kFixtureForms;
      forms.insert(forms.rfind('}'), kCityOnlyForm);
      StartHostAlone("", forms);
    }
    ASSERT_FALSE(HasFatalFailure());
    Categories();
    Controller();
    controller_->postcode = String(kEncodingWide, c.postcode);
    controller_->city = String(kEncodingWide, c.city);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(TextOf(FreeTargetArea::kCityButton), c.shown);
    if (c.defaultSkin) {
      EXPECT_EQ(TextOf(FreeTargetArea::kPostcodeButton), c.postcode);
    }
    Close();
    // The next case starts a host of its own.
    if (host_->IsInitialised()) host_->Exit();
    host_.reset();
    tree_.Clear();
  }
}

TEST_F(DefaultSkinFreeTargetTest, AChangedStreetEmptiesTheHouseNumberAndANumberTheCrossing) {
  StartDefaultSkin();
  ASSERT_FALSE(HasFatalFailure());
  Categories();
  const std::string longStreet(100, 'a');
  std::string changedAt80 = longStreet;
  changedAt80[79] = 'b';
  struct Case {
    const char* what;
    std::string street, edited;
    bool numberEmptied;
  };
  const Case cases[] = {
      {"changed", "Marktplatz", "Turmstrasse", true},
      {"left as it was", "Marktplatz", "Marktplatz", false},
      {"empty before", "", "Turmstrasse", false},
      // The whole text counts, also far behind its 64th character.
      {"100 characters changed at the 80th", longStreet, changedAt80, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Controller();
    controller_->street = String(kEncodingWide, c.street.c_str());
    controller_->houseNumber = String(u"12");
    Open();
    Edit(FreeTargetArea::kStreetField, c.edited);
    EXPECT_EQ(TextOf(FreeTargetArea::kHouseNumberField), c.numberEmptied ? "" : "12");
    Close();
  }

  // Storing: a new crossing empties the house number, a new house number the crossing; both new,
  // the house number stays.
  struct Store {
    const char* crossing;
    const char* number;
    const char* storedCrossing;
    const char* storedNumber;
  };
  const Store stores[] = {
      {"Turmstrasse", "12", "Turmstrasse", ""},
      {"Ringstrasse", "14", "", "14"},
      {"Turmstrasse", "14", "", "14"},
  };
  for (const Store& s : stores) {
    SCOPED_TRACE(std::string(s.crossing) + " / " + s.number);
    Controller();
    controller_->street = String(u"Marktplatz");
    controller_->sideStreet = String(u"Ringstrasse");
    controller_->houseNumber = String(u"12");
    Open();
    Id(FreeTargetArea::kCrossingField)->SetText(s.crossing, false);
    Id(FreeTargetArea::kHouseNumberField)->SetText(s.number, false);
    form_->OnStore();
    EXPECT_EQ(FreeTargetAnsi(controller_->sideStreet), s.storedCrossing);
    EXPECT_EQ(FreeTargetAnsi(controller_->houseNumber), s.storedNumber);
    Close();
  }
}

TEST_F(DefaultSkinFreeTargetTest, TheKindBoxOffersTheAddressKindsAndThePoiCategories) {
  StartDefaultSkin();
  ASSERT_FALSE(HasFatalFailure());
  Categories();
  Controller();
  controller_->city = String(u"Neubrandenburg");
  controller_->street = String(u"Marktplatz");
  controller_->houseNumber = String(u"1");
  controller_->postcode = String(u"17033");
  Open();
  // The address kinds head the list; the house number is chosen.
  EXPECT_EQ(ListTexts(KindBox()->GetList()),
            (std::vector<std::string>{"Address", "Crossing", "Eating and drinking", "Health"}));
  EXPECT_EQ(KindBox()->GetList()->GetSelected(), 0);
  EXPECT_EQ(poi_->byNameCategory, houseNumber_);
  EXPECT_FALSE(controller_->poiNameMode);
  EXPECT_TRUE(Id(FreeTargetArea::kHouseNumberButton)->IsVisible());
  EXPECT_FALSE(Id(FreeTargetArea::kCrossingButton)->IsVisible());
  EXPECT_EQ(TextOf(FreeTargetArea::kStreetButton), "Marktplatz");
  Picture("free-target-320x240.png");

  // The crossing kind shows the crossing in place of the house number.
  PickKind(1);
  EXPECT_EQ(poi_->byNameCategory, crossing_);
  EXPECT_FALSE(Id(FreeTargetArea::kHouseNumberButton)->IsVisible());
  EXPECT_TRUE(Id(FreeTargetArea::kCrossingButton)->IsVisible());
  EXPECT_TRUE(Id(FreeTargetArea::kCrossingButton)->IsEnabled());

  // A group opens its categories, the first of them chosen; a category is a POI search by name.
  PickKind(3);
  EXPECT_EQ(ListTexts(KindBox()->GetList()), (std::vector<std::string>{"Lodging", "Shopping"}));
  EXPECT_EQ(poi_->byNameCategory, lodging_);
  PickKind(1);
  EXPECT_EQ(poi_->byNameCategory, shopping_);
  EXPECT_TRUE(controller_->poiNameMode);
  EXPECT_TRUE(Id(FreeTargetArea::kPoiNameButton)->IsVisible());
  EXPECT_FALSE(Id(FreeTargetArea::kStreetButton)->IsVisible());
  EXPECT_TRUE(Id(FreeTargetArea::kPoiOnlyButton)->IsEnabled());
  EXPECT_STREQ(Find("Title")->GetText(), "POI by name");
  Picture("free-target-poi-320x240.png");

  // Storing with a POI category leaves the street as it was.
  Id(FreeTargetArea::kStreetField)->SetText("Turmstrasse", false);
  form_->OnStore();
  EXPECT_EQ(FreeTargetAnsi(controller_->street), "Marktplatz");
  Close();
  // Closing the form keeps the by-name category.
  std::uint8_t path[32] = {};
  std::uint16_t size = 0;
  ASSERT_TRUE(store_->ReadBinary(String(kFreeTargetSection), String(u"POINameCategory"), path, sizeof path, size));
  EXPECT_EQ(size, 12u) << "top-level id, the group's index, the category's index";
  EXPECT_EQ(path[4], 3);
  EXPECT_EQ(path[8], 1);
}

// The countries sorted by name behind "#"; the regions of the chosen country only, the stored one
// selected by its place in the list.
TEST_F(DefaultSkinFreeTargetTest, TheRegionsAreThoseOfTheChosenCountry) {
  StartDefaultSkin();
  ASSERT_FALSE(HasFatalFailure());
  Categories();
  struct Case {
    const char16_t* country;
    const char16_t* region;
    int countrySelected;
    std::vector<std::string> regions;
    int regionSelected;
  };
  const Case cases[] = {
      {u"South Africa", u"Limpopo", 2, {"All regions", "Gauteng", "Limpopo"}, 2},
      {u"South Africa", u"Gauteng", 2, {"All regions", "Gauteng", "Limpopo"}, 1},
      // A South African region never matches a German text.
      {u"Deutschland", u"Limpopo", 0, {"All regions", "Mecklenburg-Vorpommern", "Brandenburg"}, 2},
      // A country without region texts.
      {u"Liechtenstein", u"", 1, {"All regions"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FreeTargetAnsi(String(c.country)));
    Controller();
    controller_->countryName = String(c.country);
    controller_->region = String(c.region);
    Open();
    DropDown* countries = static_cast<DropDown*>(Id(FreeTargetArea::kCountryBox));
    EXPECT_EQ(ListTexts(countries->GetList()),
              (std::vector<std::string>{"01#Deutschland", "02#Liechtenstein", "03#South Africa"}));
    EXPECT_EQ(countries->GetList()->GetSelected(), c.countrySelected);
    auto* regions = static_cast<TextListBox*>(static_cast<TextDropDownBox*>(Id(FreeTargetArea::kRegionBox))->GetList());
    EXPECT_EQ(regions->GetStore(), c.regions);
    EXPECT_EQ(regions->GetSelected(), c.regionSelected);
    Close();
  }
}

TEST_F(DefaultSkinFreeTargetTest, TheNewestThreeRecentDestinationsAreButtons) {
  StartDefaultSkin();
  ASSERT_FALSE(HasFatalFailure());
  Categories();
  struct Case {
    int records;
    std::vector<std::string> texts;  // of the three buttons; empty: hidden
  };
  const Case cases[] = {
      {0, {"", "", ""}},
      {2, {"Neubrandenburg^N^Turmstrasse", "Marien-Apotheke^N^Neubrandenburg", ""}},
      {5, {"Stop 5^N^Neustrelitz", "Stop 4^N^Neustrelitz", "Stop 3^N^Neustrelitz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    RecentDestinationsDatabase recent(&countries_);
    ASSERT_TRUE(recent.Open());
    recent.DeleteAll();
    if (c.records == 2) {
      ASSERT_TRUE(recent.Add(RecentRecord("Marien-Apotheke", "Neubrandenburg", "Turmstrasse", 53.55)));
      ASSERT_TRUE(recent.Add(RecentRecord("", "Neubrandenburg", "Turmstrasse", 53.56)));
    }
    for (int i = 1; c.records == 5 && i <= 5; ++i) {
      ASSERT_TRUE(recent.Add(RecentRecord(("Stop " + std::to_string(i)).c_str(), "Neustrelitz", "Markt", 53.3 + i)));
    }
    recent.Close();
    Controller();
    Open();
    const char* buttons[] = {"RecentOneButton", "RecentTwoButton", "RecentThreeButton"};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(buttons[i]);
      const std::string& text = c.texts[static_cast<std::size_t>(i)];
      EXPECT_EQ(Find(buttons[i])->IsVisible(), !text.empty());
      if (!text.empty()) {
        EXPECT_STREQ(Find(buttons[i])->GetText(), text.c_str());
      }
    }
    EXPECT_EQ(Find("AllRecentsButton")->IsVisible(), c.records > 0);
    EXPECT_EQ(Find("BackgroundSubform")->IsVisible(), c.records == 0);
    if (c.records == 2) Picture("free-target-recent-320x240.png");
    Close();
  }
}

}  // namespace
