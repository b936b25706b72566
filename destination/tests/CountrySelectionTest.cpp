// The country of the address before the free input starts, on fixture skins with route requests
// whose maps cover given countries: the country the controller starts with, the countries the
// screen lists in their folded-name order, the stored spelling kept for the same country, and a
// skin without the screen or without its drop-down.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screen/tests/support/FakeEngine.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/freeinput/FreeCountryController.h"
#include "foundation/FileSystem.h"
#include "foundation/SettingsStore.h"
#include "guidance/GuidanceInfo.h"
#include "routing/request/RouteRequestManager.h"
#include "routing/request/RouteRequestPorts.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "support/KeyboardFixture.h"

namespace {

constexpr char16_t kCountrySelectionSection[] = u"DestinationSubsystem";
constexpr char16_t kCountrySelectionFolder[] = u"\\Storage\\Velomar\\Settings\\Navigation\\";

// Country texts: two with a sort prefix, one whose name no alias knows, Austria without a prefix.
constexpr char kCountryTexts[] =
    R"(5049 : "01#Deutschland"; 5075 : "02#Liechtenstein"; 5099 : "03#Atlantis"; 5043 : "Austria"; )";
constexpr char kHomeCountryText[] = R"(995 : "75"; )";

constexpr char kCountryScreen[] = R"(
  DestinationStartScreen
  {
    Box { class : dropdown; id : 68; coordinates : 10,10,200,24; listbox : BoxList; listboxform : BoxPopup; }
  }
  BoxPopup
  {
    coordinates : 0,0,200,100;
    BoxList { class : listbox; coordinates : 0,0,200,100; elemminheight : 20; }
  }
)";
constexpr char kCountryScreenWithoutBox[] = R"(
  DestinationStartScreen
  {
    Label { class : skintext; id : 1; coordinates : 10,10,200,24; text : "Country"; }
  }
)";

// Maps covering the given countries.
class CountrySelectionMaps : public RequestResolver {
 public:
  explicit CountrySelectionMaps(std::vector<std::uint16_t> countries) : codes(std::move(countries)) {}
  bool Resolve(const DestinationRecord&, std::vector<RoutePoint*>*, RouteRequestManager*) override { return true; }
  bool StartLinkSearch(std::int32_t, std::vector<RoutePoint*>*, RouteRequestManager*) override { return true; }
  void Cancel() override {}
  void CollectCountryCodes(std::vector<std::uint16_t>& out) override { out.insert(out.end(), codes.begin(), codes.end()); }
  std::vector<std::uint16_t> codes;
};

class CountrySelectionTest : public KeyboardFixture {
 protected:
  void SetUp() override {
    KeyboardFixture::SetUp();
    FileSystem().CreatePath(String(kCountrySelectionFolder));
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(kCountrySelectionFolder), nullptr);
    guidance_.lock = nullptr;
  }
  void TearDown() override {
    if (controller_ != nullptr && controller_->GetForm() != nullptr) controller_->DestroyForm(28, nullptr);
    controller_.reset();
    for (auto& request : requests_) request->Stop();
    store_.reset();
    KeyboardFixture::TearDown();
  }
  // A host over a new fixture skin; the one before ends first.
  void Skin(const std::string& strings, const char* screen) {
    if (controller_ != nullptr && controller_->GetForm() != nullptr) controller_->DestroyForm(28, nullptr);
    if (host_ && host_->IsInitialised()) host_->Exit();
    std::string forms = kFixtureForms;
    if (screen != nullptr) forms.insert(forms.rfind('}'), screen);
    StartHostAlone(strings, forms);
  }
  // One route request per map.
  void Maps(const std::vector<std::vector<std::uint16_t>>& maps) {
    for (const auto& countries : maps) {
      resolvers_.push_back(std::make_unique<CountrySelectionMaps>(countries));
      auto request = std::make_unique<RouteRequestManager>();
      request->id = static_cast<std::int32_t>(4 + requests_.size());
      request->Wire(&guidance_, nullptr, resolvers_.back().get(), nullptr, nullptr, nullptr);
      engine_.jobs.push_back(request.get());
      requests_.push_back(std::move(request));
    }
  }
  FreeCountryController& Bound() {
    controller_ = std::make_unique<FreeCountryController>();
    controller_->SetSkinHost(host_.get());
    controller_->SetEngine(&engine_);
    controller_->SetCountryAliasTable(&countries_);
    controller_->SetSettingsStore(store_.get());
    controller_->Bind();
    return *controller_;
  }
  SkinForm* Open() {
    AreaRect rect;
    host_->GetMainAreaRect(rect);
    SkinForm* form = controller_->CreateForm(28, rect);
    RunQueued();
    return form;
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> texts;
    auto* box = static_cast<DropDown*>(Find("Box"));
    for (int i = 0; i < box->GetList()->GetEntryCount(); ++i) {
      texts.push_back(box->GetList()->GetEntry(i)->text.value_or(""));
    }
    return texts;
  }
  static std::string Ansi(const String& text) {
    const String narrow(kEncodingNarrow, text);
    return narrow.GetNarrow() != nullptr ? narrow.GetNarrow() : "";
  }

  std::unique_ptr<SettingsStore> store_;
  FakeEngine engine_;
  GuidanceInfo guidance_;
  CountryAliasTable countries_;
  std::vector<std::unique_ptr<CountrySelectionMaps>> resolvers_;
  std::vector<std::unique_ptr<RouteRequestManager>> requests_;
  std::unique_ptr<FreeCountryController> controller_;
};

TEST_F(CountrySelectionTest, TheScreenListsTheMapsCountriesThatHaveANameAndSelectsTheStoredOne) {
  struct Case {
    const char* what;
    const char16_t* stored;  // null: none
    bool homeText;
    const char* country;
    int selected;
    const char* confirmed;
  };
  const Case cases[] = {
      // Austria has no sort prefix and sorts first; Atlantis and a country without text are not
      // listed.
      {"nothing stored, no home country", nullptr, false, "", 0, "Austria"},
      // The home country by its short name.
      {"nothing stored, the home country", nullptr, true, "FL", 2, "FL"},
      // Another spelling of the same country is kept when the user keeps its entry.
      {"stored in another spelling", u"GERMANY", true, "GERMANY", 1, "GERMANY"},
      {"stored, not offered", u"France", false, "France", 0, "Austria"},
  };
  Maps({{49, 75, 33}, {75, 43, 99}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stored != nullptr) {
      ASSERT_TRUE(store_->WriteString(String(kCountrySelectionSection), String(u"FreeCountry"), String(c.stored)));
    } else {
      store_->DeleteValue(String(kCountrySelectionSection), String(u"FreeCountry"));
    }
    if (!c.homeText) {
      Skin(kCountryTexts, kCountryScreen);
    } else {
      Skin(std::string(kCountryTexts) + kHomeCountryText, kCountryScreen);
    }
    FreeCountryController& controller = Bound();
    EXPECT_EQ(Ansi(controller.freeCountry), c.country);
    // Two maps covering Liechtenstein: one entry.
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Austria", "01#Deutschland", "02#Liechtenstein"}));
    EXPECT_EQ(static_cast<DropDown*>(Find("Box"))->GetList()->GetSelected(), c.selected);
    controller.GetForm()->OnStore();
    EXPECT_TRUE(controller.countryConfirmed);
    EXPECT_EQ(Ansi(controller.freeCountry), c.confirmed);
    controller.DestroyForm(28, nullptr);
    EXPECT_EQ(controller.GetForm(), nullptr);
  }
}

TEST_F(CountrySelectionTest, ASkinWithoutTheScreenOrItsDropDownConfirmsNothing) {
  Maps({{49}});
  // Without the form the destination controller goes on to the free input.
  Skin(kCountryTexts, nullptr);
  Bound();
  EXPECT_EQ(Open(), nullptr);
  // Without the drop-down the free input keeps its own country.
  Skin(kCountryTexts, kCountryScreenWithoutBox);
  FreeCountryController& controller = Bound();
  controller.countryConfirmed = true;
  ASSERT_NE(Open(), nullptr);
  controller.GetForm()->OnStore();
  EXPECT_FALSE(controller.countryConfirmed);
}

}  // namespace
