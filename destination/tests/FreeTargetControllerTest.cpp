// The free destination input's controller on a private device with a real settings store, the
// real alias tables and route requests whose maps cover given countries: the country it keeps
// valid against the maps, the records it builds, its memory in the settings store (also through
// the store's registry text file), and the driving hint with fixes from another thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/screen/FunctionUnit.h"
#include "app/screen/ScreenForm.h"
#include "app/screen/tests/support/FakeEngine.h"
#include "app/screen/tests/support/ScreenFakes.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/ProvinceAliasTable.h"
#include "destination/freeinput/FreeTargetController.h"
#include "destination/freeinput/PoiInputState.h"
#include "foundation/ActionTarget.h"
#include "foundation/FileSystem.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SettingsStore.h"
#include "foundation/ThreadBinding.h"
#include "guidance/GuidanceInfo.h"
#include "mapview/PoiCategoryTree.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "routing/request/RouteRequestManager.h"
#include "routing/request/RouteRequestPorts.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"

namespace {

constexpr char16_t kFreeTargetControllerSection[] = u"DestinationSubsystem";
constexpr char16_t kFreeTargetControllerSettingsFolder[] = u"\\Storage\\Velomar\\Settings\\Navigation\\";

String W(const char16_t* text) { return String(text); }
// Copies the text out because the pointer belongs to the local conversion. A conversion that
// yields no narrow text looks the same as an empty string here.
std::string Narrow(const String& text) {
  const String narrow(kEncodingNarrow, text);
  return narrow.GetNarrow() != nullptr ? narrow.GetNarrow() : "";
}

// Maps covering the given countries.
class CountryResolver : public RequestResolver {
 public:
  explicit CountryResolver(std::vector<std::uint16_t> countries) : codes(std::move(countries)) {}
  // Reports success without adding a route point; the tests here need only the country codes of a
  // map.
  bool Resolve(const DestinationRecord&, std::vector<RoutePoint*>*, RouteRequestManager*) override { return true; }
  bool StartLinkSearch(std::int32_t, std::vector<RoutePoint*>*, RouteRequestManager*) override { return true; }
  void Cancel() override {}
  // Appends and leaves what is already in the vector, so the codes of several maps can be gathered
  // in one list, duplicates included.
  void CollectCountryCodes(std::vector<std::uint16_t>& out) override { out.insert(out.end(), codes.begin(), codes.end()); }
  std::vector<std::uint16_t> codes;
};

// Skin texts by number; the forms opened and closed, by name.
class FormHost : public RecordingHost {
 public:
  explicit FormHost(Log& log) : RecordingHost(log), log_(log) {}
  // A number without an entry gives null, an entry with an empty text gives "". Tests use both.
  // The pointer leads into the map and holds only while that entry is unchanged.
  const char* GetSkinText(int number) override {
    auto it = texts.find(number);
    return it == texts.end() ? nullptr : it->second.c_str();
  }
  bool OpenForm(const char* name, SkinForm*, const AreaRect*, SkinMessageHandler* handler, ElementFactory*, SkinElement*,
                int) override {
    // Opening only leaves a log entry and the handler; no form is loaded, so its layout keeps the
    // default values.
    log_.push_back(std::string("open ") + name);
    lastHandler = handler;
    return true;
  }
  bool CloseForm(const char* name, int) override {
    log_.push_back(std::string("close ") + name);
    return true;
  }
  std::map<int, std::string> texts;
  SkinMessageHandler* lastHandler = nullptr;

 private:
  Log& log_;
};

// The destination unit: its menu and area changes and its actions.
class RecordingUnit : public FunctionUnit, public ActionTarget {
 public:
  explicit RecordingUnit(Log& log) : log_(log) {}
  // Sets the area the controller finds the unit in, without a log entry. SetMenuAndArea does the
  // reverse: it logs the request and leaves the area as it was, so a test decides itself when the
  // unit has moved.
  void ShowArea(int area) { areaType_ = area; }
  void SetMenuAndArea(int menu, int area) override {
    log_.push_back("menu " + std::to_string(menu) + " area " + std::to_string(area));
  }
  bool OnAction(const char* action, SkinElement*) override {
    log_.push_back(std::string("action ") + action);
    return true;
  }

 private:
  Log& log_;
};

// Stands in for the POI input: it counts the loads and marks a record it was asked to build by its
// name, so a test can tell whether the controller passed the work on.
class PoiStub : public PoiInputState {
 public:
  void LoadPoiName() override { ++loads; }
  bool BuildDestination(DestinationRecord& record) override {
    record.SetName("built by the POI input");
    return true;
  }
  int loads = 0;
};

// Holds everything a controller is wired to, while the controllers themselves are locals of the
// tests and go first. The order of the members matters: the log precedes the host and the unit
// that refer to it, and the resolvers precede the requests that use them, so they are destroyed
// after them.
class FreeTargetControllerTest : public ::testing::Test {
 protected:
  // The module path, the UI thread and the settings folder are set up before the store is made,
  // since the store is opened on that folder.
  void SetUp() override {
    ce::SetModulePath(u"\\Storage\\Velomar\\Velomar.exe");
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    FileSystem().CreatePath(String(kFreeTargetControllerSettingsFolder));
    store_ = MakeStore();
    guidance_.lock = nullptr;
  }
  // Stops the requests while their resolvers still exist and drops the store while the private
  // device is still there. The UI thread and the module path are global to the process, so they
  // are put back for the next test.
  void TearDown() override {
    for (auto& request : requests_) request->Stop();
    if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->Destroy();
    store_.reset();
    ThreadBinding::SetUiThread(0);
    ce::SetModulePath(u"");
  }

  // Each call uses the same name and folder, so a second store finds what the first one flushed.
  // SavedValuesSurviveTheRegistryFile relies on this to play a restart.
  std::unique_ptr<SettingsStore> MakeStore() {
    return std::make_unique<SettingsStore>(W(u"Velomar"), W(kFreeTargetControllerSettingsFolder), nullptr);
  }

  // One route request per map, each covering the given countries.
  void Maps(const std::vector<std::vector<std::uint16_t>>& maps) {
    for (const auto& countries : maps) {
      resolvers_.push_back(std::make_unique<CountryResolver>(countries));
      auto request = std::make_unique<RouteRequestManager>();
      // Counted from the requests already present, so the first gets 4, the second 5, also over
      // several calls of Maps.
      request->id = static_cast<std::int32_t>(4 + requests_.size());
      request->Wire(&guidance_, nullptr, resolvers_.back().get(), nullptr, nullptr, nullptr);
      // The engine gets a bare pointer while requests_ owns the object. Whoever clears requests_
      // must clear the engine's jobs as well, or the engine is left with dangling pointers.
      engine_.jobs.push_back(request.get());
      requests_.push_back(std::move(request));
    }
  }

  // Wires a controller completely before Bind runs. Bind may reset the stored input when its
  // country is in none of the maps, so tests that prepare or inspect stored values pass false to
  // keep the section as they left it.
  std::unique_ptr<FreeTargetController> Make(bool bind = true) {
    auto controller = std::make_unique<FreeTargetController>();
    controller->SetDestinationUnit(&unit_, &unit_);
    controller->SetSkinHost(&host_);
    controller->SetEngine(&engine_);
    controller->SetCountryAliasTable(&countries_);
    controller->SetProvinceAliasTable(&provinces_);
    controller->SetSettingsStore(store_.get());
    controller->SetStatusTable(&states_);
    if (bind) controller->Bind();
    return controller;
  }

  // Gives "(missing)" for a value that is not there, which keeps it apart from one stored as an
  // empty text. Several tests depend on that difference.
  std::string Text(const char16_t* name) {
    String value;
    if (!store_->ReadString(W(kFreeTargetControllerSection), W(name), value, W(u"(missing)"))) return "(missing)";
    return Narrow(value);
  }
  // The assertion leaves only this helper when it fails; the calling test is marked as failed but
  // runs on. The same goes for SetNumber and SetDouble.
  void SetText(const char16_t* name, const char* text) {
    ASSERT_TRUE(store_->WriteString(W(kFreeTargetControllerSection), W(name), String(kEncodingWide, text)));
  }
  // A missing number comes back as nullopt and so differs from a stored 0.
  std::optional<std::uint32_t> Number(const char16_t* name) {
    std::uint32_t value = 0;
    if (!store_->ReadDword(W(kFreeTargetControllerSection), W(name), value, 0)) return std::nullopt;
    return value;
  }
  void SetNumber(const char16_t* name, std::uint32_t value) { ASSERT_TRUE(store_->WriteDword(W(kFreeTargetControllerSection), W(name), value)); }
  // Stores the eight bytes of the double with the lowest first, built by shifting so that the
  // layout does not depend on the host. For example, 47.25 has the bits 0x4047A00000000000 and is
  // written as 00 00 00 00 00 A0 47 40.
  void SetDouble(const char16_t* name, double value) {
    std::uint8_t bytes[8];
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    for (std::uint8_t& b : bytes) {
      b = static_cast<std::uint8_t>(bits);
      bits >>= 8;
    }
    ASSERT_TRUE(store_->WriteBinary(W(kFreeTargetControllerSection), W(name), bytes, 8));
  }
  std::optional<double> Double(const char16_t* name) {
    // Larger than a double on purpose of the size check below: a value of nine to sixteen bytes
    // fits, reports its real size and is turned down as not being eight bytes.
    std::uint8_t bytes[16] = {};
    std::uint16_t size = 0;
    if (!store_->ReadBinary(W(kFreeTargetControllerSection), W(name), bytes, sizeof bytes, size) || size != 8) return std::nullopt;
    std::uint64_t bits = 0;
    // Starts at the last byte, which is the highest one, and so undoes the order SetDouble writes.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
    double value = 0;
    std::memcpy(&value, &bits, 8);
    return value;
  }
  // Loops over cases share one store, so each case starts by deleting what the one before left.
  // The names are the stored keys and must be spelled as they stand. A value that is not there is
  // no error, as the result is ignored. A key added to the controller has to be added here too.
  void ClearSection() {
    for (const char16_t* name :
         {u"FreeCountry", u"FreeAreaCode", u"FreeSuburb", u"FreeRegion", u"FreeCity", u"FreeStreet", u"FreeSideStreet",
          u"FreeHnr", u"POIName", u"FreeLongitude", u"FreeLatitude", u"FreeGeocodeType", u"PsfSlot", u"CityClusterId",
          u"CityAdminNr", u"FreeReachableByCar", u"FreeOrign", u"FreeStreetId", u"POIAditionalInfo", u"FreeOrder1",
          u"FreeStreetSearchIsPossible"}) {
      store_->DeleteValue(W(kFreeTargetControllerSection), W(name));
    }
  }
  // Pumps the messages, runs the queued calls, then pumps again for anything those calls posted.
  // The invoker instance is used without a check, so it must exist when this is called.
  static void RunQueued() {
    ce::RunUntilIdle();
    MainThreadInvoker::Instance()->RunQueued();
    ce::RunUntilIdle();
  }
  // Empties the log while handing it over, so each comparison sees only what happened since the
  // last call. Swapping contents leaves the log object in place, to which the host and the unit
  // hold references.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> taken;
    taken.swap(log_);
    return taken;
  }

  // Declared first and therefore destroyed last, after everything that may still have files on it.
  ce::TestDeviceRoot root_;
  std::unique_ptr<SettingsStore> store_;
  Log log_;
  FormHost host_{log_};
  RecordingUnit unit_{log_};
  FakeEngine engine_;
  GuidanceInfo guidance_;
  CountryAliasTable countries_;
  ProvinceAliasTable provinces_;
  PriorityStateTable states_{3};
  std::vector<std::unique_ptr<CountryResolver>> resolvers_;
  std::vector<std::unique_ptr<RouteRequestManager>> requests_;
};

TEST_F(FreeTargetControllerTest, AvailableCountriesAreEveryMapsNumbersAscendingEachOnce) {
  // 75 is in two maps and must appear once, and a map without countries adds nothing. The three
  // lists give 75, 41, 49, 75 when strung together, and 41, 49, 75 in the end.
  Maps({{75, 41}, {49, 75}, {}});
  auto controller = Make();
  const IntArray& available = controller->GetAvailableCountries();
  EXPECT_EQ(std::vector<int>(available.GetData(), available.GetData() + available.GetSize()),
            (std::vector<int>{41, 49, 75}));
}

// Bind keeps a stored country that one of the maps covers and otherwise resets the stored input to
// a country of the maps; the name in memory follows when the form is built (ValidateCountry).
TEST_F(FreeTargetControllerTest, BindAndValidateKeepTheCountryOneOfTheMaps) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> countries;
    const char* stored;  // FreeCountry, null for none
    const char* text995;
    // Seen by FreeOrign being there at all: the section is cleared before each case, and the other
    // steps of the case do not write it.
    bool reset;              // the stored input was reset (FreeOrign 255)
    const char* freeCountry;  // stored afterwards
    // Bind changes the stored name, not the one in memory. With nothing stored the latter is the
    // first alias of the number in text 995, so "49" gives "D".
    const char* nameAfterBind;
    // When no shown name matches, validation takes the last country that has a text, which is
    // Liechtenstein for {49, 75}. Without any country the name becomes empty.
    const char* nameAfterValidate;
  };
  // In the second row text 995 leads to 49, which the map lacks, so the reset stores the shown
  // name of 75 while memory still says "D". In the row with "Germany" the alias leads to 49, which
  // a map covers, so Bind leaves it stored; validation then finds neither "Deutschland" nor
  // "Liechtenstein" equal to it and moves on to the latter.
  const Case cases[] = {
      {"nothing stored, text 995 a map's country", {49, 75}, nullptr, "49", true, "D", "D", "Liechtenstein"},
      {"nothing stored, text 995 no map's country", {75}, nullptr, "49", true, "Liechtenstein", "D", "Liechtenstein"},
      {"nothing stored, no text 995", {49, 75}, nullptr, nullptr, true, "Deutschland", "", "Liechtenstein"},
      {"the stored country is a map's", {49, 75}, "Liechtenstein", "49", false, "Liechtenstein", "Liechtenstein",
       "Liechtenstein"},
      {"Deutschland stored without 49 in the maps", {75}, "Deutschland", "49", true, "Liechtenstein", "Deutschland",
       "Liechtenstein"},
      // Bind compares numbers, ValidateCountry the names shown.
      {"a stored alias in another language", {49, 75}, "Germany", "49", false, "Germany", "Germany", "Liechtenstein"},
      {"a stored name that names no country", {49}, "Atlantis", "49", true, "Deutschland", "Atlantis", "Deutschland"},
      {"no maps, nothing stored", {}, nullptr, "49", false, "(missing)", "D", ""},
      {"no maps, a country stored", {}, "Liechtenstein", "49", false, "Liechtenstein", "Liechtenstein", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSection();
    // Requests are stopped before they are destroyed, and destroyed before the resolvers they were
    // wired to.
    for (auto& request : requests_) request->Stop();
    requests_.clear();
    resolvers_.clear();
    engine_.jobs.clear();
    // Makes one request for each case. In the rows called "no maps" it is still there but covers
    // no country.
    Maps({c.countries});
    // The text number is 5000 plus the country number, and the name shown is what follows the
    // hash: 5049 stands for 49 and shows "Deutschland".
    host_.texts = {{5049, "02#Deutschland"}, {5075, "09#Liechtenstein"}};
    // A null in the case leaves the entry out, so the host answers null for the number instead of
    // an empty text.
    if (c.text995) host_.texts[995] = c.text995;
    if (c.stored) SetText(u"FreeCountry", c.stored);
    auto controller = Make();
    EXPECT_EQ(Number(u"FreeOrign").has_value(), c.reset);
    EXPECT_EQ(Text(u"FreeCountry"), c.freeCountry);
    EXPECT_EQ(Narrow(controller->countryName), c.nameAfterBind);
    // Works on the name in memory only. The stored value is compared once more below to show that
    // it stays as Bind left it.
    controller->ValidateCountry();
    EXPECT_EQ(Narrow(controller->countryName), c.nameAfterValidate);
    EXPECT_EQ(Text(u"FreeCountry"), c.freeCountry) << "validating writes nothing";
  }
}

TEST_F(FreeTargetControllerTest, ValidateMatchesTheNameAfterTheLastHashIgnoringCaseAndSkipsMissingTexts) {
  Maps({{41, 49, 75}});
  // 5075 has two hashes, and only the part after the last one is the name. 5041 has an empty text
  // and so offers no name to choose.
  host_.texts = {{5049, "02#Deutschland"}, {5075, "09#x#Liechtenstein"}, {5041, ""}};
  auto controller = Make();
  controller->countryName = W(u"liechtENSTEIN");
  controller->ValidateCountry();
  // A match keeps the spelling that was typed; the shown spelling does not replace it.
  EXPECT_EQ(Narrow(controller->countryName), "liechtENSTEIN");
  controller->countryName = W(u"Schweiz");
  controller->ValidateCountry();
  EXPECT_EQ(Narrow(controller->countryName), "Liechtenstein") << "the last country with a text";
}

TEST_F(FreeTargetControllerTest, BuildDestinationFillsTheAddressOfEitherMode) {
  PoiCategoryTree tree;
  // The category decides between the two kinds of address: with this one the side street is taken
  // and the house number is emptied. Fuel is there to show that another category changes nothing.
  PoiCategoryNode crossing(FreeTargetController::kCrossingCategory, nullptr, &tree);
  PoiCategoryNode fuel(7, nullptr, &tree);
  struct Case {
    const char* what;
    const char* street;
    const char* side;
    const PoiCategoryNode* category;
    bool assisted;
    // "old" in the first row is the value the record brought along: without a street the
    // controller leaves house number and side street alone.
    const char* houseNumber;  // expected
    const char* sideStreet;   // expected
    // Set only when a crossing is wanted and the side street is still empty, as in the fifth row.
    bool forceSideStreet;
    std::uint16_t clusterId;  // expected; the record held 99
  };
  // The input is the same in the rows except for street, side street, category and assisted mode.
  // The second and the last row differ only in that mode, which carries the cluster 7 into the
  // record where the others leave the 99.
  const Case cases[] = {
      {"no street", "", "Ring", nullptr, false, "old", "old side", false, 99},
      {"a street", "Greifstrasse", "Ring", nullptr, false, "12", "", false, 99},
      {"a street, another category", "Greifstrasse", "Ring", &fuel, false, "12", "", false, 99},
      {"a crossing", "Greifstrasse", "Ring", &crossing, false, "", "Ring", false, 99},
      {"a crossing still to name", "Greifstrasse", "", &crossing, false, "", "", true, 99},
      {"assisted", "Greifstrasse", "Ring", nullptr, true, "12", "", false, 7},
  };
  Maps({{49}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PoiStub poi;
    poi.byNameCategory = c.category;
    auto controller = Make();
    controller->SetPoiController(&poi);
    // Assigned after Make because Bind has run by then and would otherwise replace what the test
    // enters.
    controller->street = String(kEncodingWide, c.street);
    controller->sideStreet = String(kEncodingWide, c.side);
    controller->city = W(u"Neubrandenburg");
    controller->postcode = W(u"17033");
    controller->houseNumber = W(u"12");
    controller->countryName = W(u"Deutschland");
    controller->assistedMode = c.assisted;
    // The arguments are slot, cluster and admin number, as the checks below show. The slot and the
    // admin number reach the record in each row, the cluster only in assisted mode.
    controller->SetCityIds(3, 7, 11);
    DestinationRecord record;
    record.SetHouseNumber("old");
    record.SetSideStreet("old side");
    // The name and the search type are given values that an address must not keep, so a build that
    // forgot to reset them would be noticed.
    record.SetName("a name");
    record.cityClusterId = 99;
    record.poiSearchType = 2;
    ASSERT_TRUE(controller->BuildDestination(record));
    EXPECT_STREQ(record.GetStreet(), c.street);
    EXPECT_STREQ(record.GetCity(), "Neubrandenburg");
    EXPECT_STREQ(record.GetZip(), "17033");
    EXPECT_STREQ(record.GetHouseNumber(), c.houseNumber);
    EXPECT_STREQ(record.GetSideStreet(), c.sideStreet);
    EXPECT_EQ(record.forceSideStreet, c.forceSideStreet);
    EXPECT_EQ(record.slot, 3u);
    EXPECT_EQ(record.cityAdminNumber, 11);
    EXPECT_EQ(record.cityClusterId, c.clusterId);
    // Comes from the country name in the input, looked up in the alias table: "Deutschland" is 49.
    EXPECT_EQ(record.countryCode, 49);
    EXPECT_EQ(record.poiSearchType, DestinationRecord::kSearchAddress);
    EXPECT_STREQ(record.GetName(), "");
  }
}

TEST_F(FreeTargetControllerTest, BuildDestinationInPoiNameModeHandsTheInputToThePoiInput) {
  PoiCategoryTree tree;
  PoiCategoryNode fuel(7, nullptr, &tree);
  struct Case {
    int mode;
    const char* name;  // the record's name afterwards
  };
  // Mode 1 passes the typed place on and lets the POI input build the record, mode 2 passes the
  // category on and lets it build too, and mode 0 sets only the search type and leaves the
  // record's name as it was.
  for (const Case& c : {Case{1, "built by the POI input"}, Case{2, "built by the POI input"}, Case{0, "untouched"}}) {
    SCOPED_TRACE(c.mode);
    PoiStub poi;
    poi.requestedMode = c.mode;
    poi.byNameCategory = &fuel;
    auto controller = Make(false);
    controller->SetPoiController(&poi);
    // This flag alone turns BuildDestination away from the address; city, postcode and country are
    // filled in below to show that they do not reach the record.
    controller->poiNameMode = true;
    controller->city = W(u"Vaduz");
    controller->postcode = W(u"9490");
    controller->suburb = W(u"Ebenholz");
    controller->countryName = W(u"Liechtenstein");
    DestinationRecord record;
    record.SetName("untouched");
    ASSERT_TRUE(controller->BuildDestination(record));
    EXPECT_EQ(record.poiSearchType, c.mode);
    EXPECT_STREQ(record.GetName(), c.name);
    EXPECT_STREQ(record.GetCity(), "") << "no address in POI-name mode";
    const bool byName = c.mode == 1;
    EXPECT_EQ(Narrow(poi.poiCity), byName ? "Vaduz" : "");
    EXPECT_EQ(Narrow(poi.poiAreaCode), byName ? "9490" : "");
    EXPECT_EQ(Narrow(poi.poiSuburb), byName ? "Ebenholz" : "");
    EXPECT_EQ(Narrow(poi.poiCountry), byName ? "Liechtenstein" : "");
    // The category is chosen in each row but handed over only in mode 2; in the others the field
    // stays null.
    EXPECT_EQ(poi.aroundCategory, c.mode == 2 ? &fuel : nullptr);
  }
}

TEST_F(FreeTargetControllerTest, PostcodeCityAndChosenDestinations) {
  auto controller = Make(false);
  controller->street = W(u"Greifstrasse");
  controller->city = W(u"Neubrandenburg");
  controller->countryName = W(u"Liechtenstein");

  DestinationRecord zip;
  // Comes back as "17033". The 5 behind the x is dropped as well, so digits are not gathered from
  // the whole text.
  zip.SetZip("17033x5");
  zip.SetName("a name");
  // Old coordinates are set so that the test sees them cleared: both return to 0 and the geocode
  // type says that there are none.
  zip.latitude = 53.5;
  zip.longitude = 13.2;
  zip.geocodeType = 1;
  zip.poiSearchType = 2;
  ASSERT_TRUE(controller->BuildZipDestination(zip));
  EXPECT_STREQ(zip.GetZip(), "17033");
  EXPECT_STREQ(zip.GetName(), "");
  // The street comes from the controller's input, as the record had none.
  EXPECT_STREQ(zip.GetStreet(), "Greifstrasse");
  EXPECT_EQ(zip.latitude, 0.0);
  EXPECT_EQ(zip.longitude, 0.0);
  EXPECT_EQ(zip.geocodeType, DestinationRecord::kNoCoordinates);
  EXPECT_EQ(zip.poiSearchType, DestinationRecord::kSearchAddress);

  // For a city the record's own street and postcode are emptied, while the city and the country
  // are taken from the input. "Liechtenstein" gives 75.
  DestinationRecord town;
  town.SetZip("17033");
  town.SetStreet("Ring");
  town.latitude = 53.5;
  town.geocodeType = 1;
  ASSERT_TRUE(controller->BuildCityDestination(town));
  EXPECT_EQ(town.countryCode, 75);
  EXPECT_STREQ(town.GetCity(), "Neubrandenburg");
  EXPECT_STREQ(town.GetStreet(), "");
  EXPECT_STREQ(town.GetZip(), "");
  EXPECT_EQ(town.latitude, 0.0);
  EXPECT_EQ(town.geocodeType, DestinationRecord::kNoCoordinates);

  DestinationRecord chosen;
  chosen.SetCity("Vaduz");
  chosen.SetStreet("Aeulestrasse");
  chosen.SetSideStreet("Staedtle");
  chosen.SetZip("9490");
  chosen.SetHouseNumber("5");
  // The opposite direction: the number in the record has to become a name in the input, and the
  // alias table offers several for 49.
  chosen.countryCode = 49;
  chosen.latitude = 47.14;
  chosen.longitude = 9.52;
  chosen.geocodeType = 3;
  // The chosen record has neither a region nor a suburb, so both must be emptied. Otherwise they
  // would stay behind from the earlier input and belong to another place.
  controller->region = W(u"a region");
  controller->suburb = W(u"a suburb");
  controller->SetFromDestination(chosen);
  EXPECT_EQ(Narrow(controller->city), "Vaduz");
  EXPECT_EQ(Narrow(controller->street), "Aeulestrasse");
  EXPECT_EQ(Narrow(controller->sideStreet), "Staedtle");
  EXPECT_EQ(Narrow(controller->postcode), "9490");
  EXPECT_EQ(Narrow(controller->houseNumber), "5");
  EXPECT_EQ(Narrow(controller->region), "");
  EXPECT_EQ(Narrow(controller->suburb), "");
  EXPECT_EQ(Narrow(controller->countryName), "D") << "the country's first alias";
  EXPECT_EQ(controller->GetLatitude(), 47.14);
  EXPECT_EQ(controller->GetLongitude(), 9.52);
  EXPECT_EQ(controller->GetGeocodeType(), 3);
}

TEST_F(FreeTargetControllerTest, RestoreNamesTheCountryFromText995) {
  struct Case {
    const char* what;
    const char* text995;
    const char* name;
    int countryCode;
  };
  // No country is stored here, so the name has to come from text 995. 999 is a number that no
  // alias belongs to and falls back to Deutschland with 49; without a text, or with an empty one,
  // the name stays empty and the record's country is -1.
  const Case cases[] = {
      {"text 995 is 49", "49", "D", 49},
      {"a number without an alias", "999", "Deutschland", 49},
      {"no text 995", nullptr, "", -1},
      {"an empty text 995", "", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.texts.clear();
    if (c.text995) host_.texts[995] = c.text995;
    // Not bound, as Bind would store a country for the first row and the later ones would read
    // that instead of the text.
    auto controller = Make(false);
    controller->RestoreInputState();
    EXPECT_EQ(Narrow(controller->countryName), c.name);
    EXPECT_EQ(controller->GetWorkingRecord().countryCode, c.countryCode);
  }
}

// A coordinate is taken only from a value of exactly eight bytes: anything else counts as missing
// and leaves the one in memory.
TEST_F(FreeTargetControllerTest, RestoreTakesOnlyWholeCoordinatesAndItsDefaults) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> latitude;  // empty: no value
    double expected;
  };
  std::vector<std::uint8_t> whole(8);
  const double stored = 47.25;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &stored, 8);
  // Lowest byte first, the same layout that SetDouble writes, built by hand because this test also
  // needs parts of it.
  for (int i = 0; i < 8; ++i) whole[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  // The four bytes are the upper half, 00 A0 47 40, which holds the digits of 47.25 that are not
  // zero. A restore that accepted part of a value would therefore give something other than 53.5.
  const Case cases[] = {
      {"missing", {}, 53.5},
      {"four bytes", {whole.begin() + 4, whole.end()}, 53.5},
      {"nine bytes", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 53.5},
      {"eight bytes", whole, 47.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSection();
    if (!c.latitude.empty()) {
      ASSERT_TRUE(store_->WriteBinary(W(kFreeTargetControllerSection), W(u"FreeLatitude"), c.latitude.data(),
                                      static_cast<std::uint32_t>(c.latitude.size())));
    }
    auto controller = Make(false);
    DestinationRecord before;
    before.latitude = 53.5;
    // Puts 53.5 in memory first, so that a rejected value can be told from one read as 0.
    controller->SetFromDestination(before);
    controller->RestoreInputState();
    EXPECT_EQ(controller->GetLatitude(), c.expected);
    // The working record receives the coordinate that holds after the restore, also when that is
    // the one from memory.
    EXPECT_EQ(controller->GetWorkingRecord().latitude, c.expected);
  }
  // With an empty section the defaults appear: street search is possible, the geocode type is 255,
  // and the origin and the car flag read as 0.
  ClearSection();
  auto controller = Make(false);
  controller->RestoreInputState();
  EXPECT_TRUE(controller->IsStreetSearchPossible());
  EXPECT_TRUE(controller->GetWorkingRecord().streetSearchPossible);
  EXPECT_EQ(controller->GetGeocodeType(), 255);
  EXPECT_EQ(controller->GetWorkingRecord().geocodeType, 255);
  EXPECT_EQ(controller->GetWorkingRecord().origin, 0) << "FreeOrign reads 0 when missing";
  EXPECT_FALSE(controller->GetWorkingRecord().reachableByCar);
}

TEST_F(FreeTargetControllerTest, RestoreReadsEveryValueIntoTheInputAndTheRecord) {
  PoiStub poi;
  SetText(u"FreeCountry", "Liechtenstein");
  SetText(u"FreeAreaCode", "9490");
  SetText(u"FreeSuburb", "Ebenholz");
  SetText(u"FreeRegion", "a region");
  SetText(u"FreeCity", "Vaduz");
  SetText(u"FreeStreet", "Aeulestrasse");
  SetText(u"FreeSideStreet", "Staedtle");
  SetText(u"FreeHnr", "5a");
  SetText(u"POIName", "Rathaus");
  SetText(u"POIAditionalInfo", "open");
  SetText(u"FreeOrder1", "Oberland");
  SetDouble(u"FreeLatitude", 47.14);
  SetDouble(u"FreeLongitude", 9.52);
  SetNumber(u"FreeGeocodeType", 2);
  SetNumber(u"PsfSlot", 4);
  // The store holds 32 bits and the record 16, so 0x12345 arrives as 0x2345 with the top digit cut
  // off.
  SetNumber(u"CityClusterId", 0x12345);
  SetNumber(u"CityAdminNr", 17);
  // Any number but 0 would do for true; 5 shows that the flag is not compared with 1.
  SetNumber(u"FreeReachableByCar", 5);
  SetNumber(u"FreeOrign", 3);
  SetNumber(u"FreeStreetId", 812);
  // Stored as 0 because a missing value counts as possible. A 1 here could not be told from the
  // default.
  SetNumber(u"FreeStreetSearchIsPossible", 0);
  auto controller = Make(false);
  // Must be set before the restore, which asks the POI input to load its own name once.
  controller->SetPoiController(&poi);
  controller->RestoreInputState();
  EXPECT_EQ(poi.loads, 1);
  const DestinationRecord& r = controller->GetWorkingRecord();
  EXPECT_EQ(r.countryCode, 75);
  EXPECT_STREQ(r.GetZip(), "9490");
  EXPECT_STREQ(r.GetSuburb(), "Ebenholz");
  EXPECT_STREQ(r.GetRegionCodeData(), "") << "the region stays in the input";
  EXPECT_EQ(Narrow(controller->region), "a region");
  EXPECT_STREQ(r.GetCity(), "Vaduz");
  EXPECT_STREQ(r.GetStreet(), "Aeulestrasse");
  EXPECT_STREQ(r.GetSideStreet(), "Staedtle");
  EXPECT_STREQ(r.GetHouseNumber(), "5a");
  EXPECT_EQ(Narrow(controller->houseNumber), "5a");
  EXPECT_STREQ(r.GetName(), "Rathaus");
  EXPECT_STREQ(r.GetPoiAdditionalInfo(), "open");
  EXPECT_STREQ(r.GetOrder1(), "Oberland");
  EXPECT_EQ(r.latitude, 47.14);
  EXPECT_EQ(r.longitude, 9.52);
  EXPECT_EQ(r.geocodeType, 2);
  EXPECT_EQ(r.slot, 4u);
  EXPECT_EQ(r.cityClusterId, 0x2345) << "16 bits";
  EXPECT_EQ(r.cityAdminNumber, 17);
  EXPECT_TRUE(r.reachableByCar);
  EXPECT_EQ(r.origin, 3);
  EXPECT_EQ(r.streetId, 812);
  EXPECT_FALSE(r.streetSearchPossible);
  EXPECT_FALSE(controller->IsStreetSearchPossible());
}

TEST_F(FreeTargetControllerTest, ResetThenRestoreGivesAnEmptyInputInThatCountry) {
  SetText(u"FreeCity", "Vaduz");
  SetText(u"FreeStreet", "Aeulestrasse");
  SetDouble(u"FreeLatitude", 47.14);
  SetNumber(u"FreeGeocodeType", 1);
  auto controller = Make(false);
  // Writes only to the store; the restore that follows brings the empty values into memory. The
  // reset has to store real zeros for the coordinates, since a missing value would leave those in
  // memory untouched.
  controller->ResetInputState(W(u"Liechtenstein"));
  controller->RestoreInputState();
  const DestinationRecord& r = controller->GetWorkingRecord();
  EXPECT_EQ(Narrow(controller->countryName), "Liechtenstein");
  EXPECT_EQ(r.countryCode, 75);
  // 255 is what the reset wrote. A missing origin would read as 0, so the two can be told apart.
  EXPECT_EQ(r.origin, 255);
  EXPECT_EQ(r.geocodeType, 255);
  EXPECT_STREQ(r.GetCity(), "");
  EXPECT_STREQ(r.GetStreet(), "");
  EXPECT_EQ(r.latitude, 0.0);
  EXPECT_EQ(r.longitude, 0.0);
  EXPECT_EQ(Double(u"FreeLatitude"), 0.0) << "eight zero bytes";
}

// An address of the same city keeps the street values stored for it; another city's clears them.
TEST_F(FreeTargetControllerTest, SaveAddressKeepsTheStreetOnlyForTheSameCity) {
  struct Case {
    const char* what;
    std::uint32_t slot;
    std::uint16_t clusterId, adminNr;
    // True only in the row where slot, cluster and admin number all equal the stored 4, 7 and 17.
    // One difference is enough to clear the street.
    bool streetKept;
    std::optional<std::uint32_t> storedSlot;  // PsfSlot afterwards
  };
  // The last row has 0xFFFF as admin number. Such a record leaves the three stored identifiers
  // alone, so 4, 7 and 17 remain although the record says slot 9, yet the street is cleared as for
  // another city.
  const Case cases[] = {
      {"the same map identifiers", 4, 7, 17, true, 4},
      {"another slot", 5, 7, 17, false, 5},
      {"another cluster", 4, 8, 17, false, 4},
      {"another admin number", 4, 7, 18, false, 4},
      {"admin number 0xFFFF", 9, 7, 0xFFFF, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSection();
    SetNumber(u"PsfSlot", 4);
    SetNumber(u"CityClusterId", 7);
    SetNumber(u"CityAdminNr", 17);
    SetText(u"FreeStreet", "Greifstrasse");
    SetText(u"FreeSideStreet", "Ring");
    SetText(u"FreeHnr", "12");
    SetNumber(u"FreeStreetId", 812);
    SetText(u"POIName", "Rathaus");
    SetText(u"POIAditionalInfo", "open");
    SetText(u"FreeSuburb", "Vogelviertel");
    auto controller = Make(false);
    // Brings the stored identifiers and street into the controller before the address is saved, as
    // after a start of the program.
    controller->RestoreInputState();
    DestinationRecord city;
    city.SetCity("Neubrandenburg");
    city.SetZip("17033");
    city.SetRegionCodeData("MV");
    city.SetOrder1("Mecklenburg");
    city.latitude = 53.55;
    city.longitude = 13.26;
    city.geocodeType = 1;
    city.origin = 3;
    city.reachableByCar = true;
    city.streetSearchPossible = false;
    city.slot = c.slot;
    city.cityClusterId = c.clusterId;
    city.cityAdminNumber = c.adminNr;
    controller->SaveAddress(city);
    // The kept street belongs to the stored city and not to the record, which has none. A clear
    // writes empty texts and a 0, so the values still exist afterwards.
    EXPECT_EQ(Text(u"FreeStreet"), c.streetKept ? "Greifstrasse" : "");
    EXPECT_EQ(Text(u"FreeSideStreet"), c.streetKept ? "Ring" : "");
    EXPECT_EQ(Text(u"FreeHnr"), c.streetKept ? "12" : "");
    EXPECT_EQ(Number(u"FreeStreetId"), c.streetKept ? 812u : 0u);
    EXPECT_EQ(Text(u"POIName"), c.streetKept ? "Rathaus" : "");
    EXPECT_EQ(Text(u"POIAditionalInfo"), c.streetKept ? "open" : "");
    // The suburb is emptied in each row, even where the street is kept.
    EXPECT_EQ(Text(u"FreeSuburb"), "");
    EXPECT_EQ(Text(u"FreeCity"), "Neubrandenburg");
    EXPECT_EQ(Text(u"FreeAreaCode"), "17033");
    EXPECT_EQ(Text(u"FreeRegion"), "MV");
    EXPECT_EQ(Text(u"FreeOrder1"), "Mecklenburg");
    EXPECT_EQ(Double(u"FreeLatitude"), 53.55);
    EXPECT_EQ(Double(u"FreeLongitude"), 13.26);
    EXPECT_EQ(Number(u"FreeGeocodeType"), 1u);
    EXPECT_EQ(Number(u"FreeOrign"), 3u);
    EXPECT_EQ(Number(u"FreeReachableByCar"), 1u);
    EXPECT_EQ(Number(u"FreeStreetSearchIsPossible"), 0u);
    EXPECT_EQ(Number(u"PsfSlot"), c.storedSlot);
    // Mirrors the rule of the last row: with 0xFFFF the earlier identifiers are expected,
    // otherwise those of the record.
    EXPECT_EQ(Number(u"CityClusterId"), c.adminNr == 0xFFFF ? 7u : c.clusterId);
    EXPECT_EQ(Number(u"CityAdminNr"), c.adminNr == 0xFFFF ? 17u : c.adminNr);
    EXPECT_EQ(Text(u"FreeCountry"), "(missing)") << "the country is not the address's to write";
  }
}

TEST_F(FreeTargetControllerTest, StreetAndPoiDifferOnlyInThePoiValuesAndClearPoiNameEmptiesThem) {
  struct Case {
    const char* what;
    // A pointer to the member function, so both saves run through the same checks and differ only
    // in the POI name and its additional information.
    void (FreeTargetController::*save)(const DestinationRecord&);
    const char* poiName;
    const char* poiInfo;
  };
  const Case cases[] = {
      {"a street", &FreeTargetController::SaveStreet, "", ""},
      {"a POI", &FreeTargetController::SavePoi, "Rathaus", "open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSection();
    // Left over from an earlier input. Neither save takes these from the record, and both must
    // empty them.
    SetText(u"FreeSideStreet", "Ring");
    SetText(u"FreeSuburb", "Vogelviertel");
    auto controller = Make(false);
    DestinationRecord record;
    // The record has a name and additional information in both rows. SaveStreet stores empty texts
    // in their place, so an earlier POI does not stay with the new street.
    record.SetStreet("Greifstrasse");
    record.SetHouseNumber("12");
    record.SetName("Rathaus");
    record.SetPoiAdditionalInfo("open");
    record.latitude = 53.55;
    record.longitude = 13.26;
    record.origin = 4;
    record.reachableByCar = false;
    record.streetId = 812;
    (controller.get()->*c.save)(record);
    EXPECT_EQ(Text(u"FreeStreet"), "Greifstrasse");
    EXPECT_EQ(Text(u"FreeSideStreet"), "");
    EXPECT_EQ(Text(u"FreeHnr"), "12");
    EXPECT_EQ(Text(u"FreeSuburb"), "");
    EXPECT_EQ(Text(u"POIName"), c.poiName);
    EXPECT_EQ(Text(u"POIAditionalInfo"), c.poiInfo);
    EXPECT_EQ(Double(u"FreeLatitude"), 53.55);
    EXPECT_EQ(Double(u"FreeLongitude"), 13.26);
    EXPECT_EQ(Number(u"FreeOrign"), 4u);
    EXPECT_EQ(Number(u"FreeReachableByCar"), 0u);
    EXPECT_EQ(Number(u"FreeStreetId"), 812u);
  }
  PoiStub poi;
  // Clearing has to reach two places, the stored values and the name the POI input holds in
  // memory.
  poi.poiName = W(u"Rathaus");
  auto controller = Make(false);
  controller->SetPoiController(&poi);
  controller->ClearPoiName();
  EXPECT_EQ(Text(u"POIName"), "");
  EXPECT_EQ(Text(u"POIAditionalInfo"), "");
  EXPECT_TRUE(poi.poiName.IsEmpty());
}

// What the three saves wrote comes back from the registry text file of the next start; a text
// the file could not carry leaves the value stored before.
TEST_F(FreeTargetControllerTest, SavedValuesSurviveTheRegistryFile) {
  // Plays a restart: the store is flushed and destroyed before a new one opens the same folder,
  // and a new controller restores from it. Nothing in memory can carry a value over.
  auto reopen = [this] {
    store_->Flush();
    store_.reset();
    store_ = MakeStore();
    auto controller = Make(false);
    controller->RestoreInputState();
    return controller;
  };
  {
    auto controller = Make(false);
    controller->RestoreInputState();
    DestinationRecord city;
    city.SetCity("Neubrandenburg");
    city.SetZip("17033");
    city.SetOrder1("Mecklenburg-Vorpommern");
    city.geocodeType = 1;
    city.slot = 2;
    // Above 32767, so it would come back wrong if the 16 bits were read as signed. The admin
    // number 65534 is the largest that still counts, as 0xFFFF keeps the identifiers from being
    // stored.
    city.cityClusterId = 40000;
    city.cityAdminNumber = 65534;
    // Saved before the POI, because an address of another city clears the street and POI values.
    // In the opposite order the street would be lost.
    controller->SaveAddress(city);
    DestinationRecord poi;
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // the e would become part of it.
    poi.SetStreet("Stargarder Stra\xDF" "e");
    poi.SetHouseNumber("12a");
    poi.SetName("Caf\xE9 am Ring");
    poi.SetPoiAdditionalInfo("Mo-Fr 8-18");
    // Many decimals, compared for exact equality after the restart. This works because the bytes
    // of the double are stored and not a printed number.
    poi.latitude = 53.556212345678;
    poi.longitude = -13.259812345678;
    poi.origin = 6;
    poi.reachableByCar = false;
    poi.streetId = 123456;
    controller->SavePoi(poi);
  }
  auto controller = reopen();
  const DestinationRecord* r = &controller->GetWorkingRecord();
  EXPECT_STREQ(r->GetCity(), "Neubrandenburg");
  EXPECT_STREQ(r->GetZip(), "17033");
  EXPECT_STREQ(r->GetOrder1(), "Mecklenburg-Vorpommern");
  EXPECT_EQ(r->geocodeType, 1);
  EXPECT_EQ(r->slot, 2u);
  EXPECT_EQ(r->cityClusterId, 40000);
  EXPECT_EQ(r->cityAdminNumber, 65534);
  EXPECT_STREQ(r->GetStreet(), "Stargarder Stra\xDF" "e");
  EXPECT_STREQ(r->GetHouseNumber(), "12a");
  EXPECT_STREQ(r->GetName(), "Caf\xE9 am Ring");
  EXPECT_STREQ(r->GetPoiAdditionalInfo(), "Mo-Fr 8-18");
  EXPECT_EQ(r->latitude, 53.556212345678);
  EXPECT_EQ(r->longitude, -13.259812345678);
  EXPECT_EQ(r->origin, 6);
  EXPECT_FALSE(r->reachableByCar);
  EXPECT_EQ(r->streetId, 123456);

  DestinationRecord quoted;
  quoted.SetStreet("\"Am Markt\"");
  quoted.SetHouseNumber("1");
  quoted.latitude = 53.5;
  quoted.longitude = 13.2;
  quoted.streetId = 99;
  controller->SaveStreet(quoted);
  controller = reopen();
  // The assignment above freed the controller whose record r pointed to, so the pointer has to be
  // taken again.
  r = &controller->GetWorkingRecord();
  EXPECT_STREQ(r->GetStreet(), "Stargarder Stra\xDF" "e") << "the quoted street was refused";
  // The values are stored one by one: the house number of the quoted street is taken even though
  // the street itself is refused, and so the old street now has the new number.
  EXPECT_STREQ(r->GetHouseNumber(), "1");
  EXPECT_STREQ(r->GetName(), "");
  EXPECT_STREQ(r->GetPoiAdditionalInfo(), "");
  EXPECT_EQ(r->latitude, 53.5);
  EXPECT_EQ(r->longitude, 13.2);
  EXPECT_EQ(r->streetId, 99);
  // The record does not set this flag, so the default of a new record replaces the false saved
  // with the POI.
  EXPECT_TRUE(r->reachableByCar);
}

// Fixes delivered on a thread of their own, as the position device does.
void DeliverFrom(PositionListener& listener, int movingState) {
  PositionRecord record;
  record.movingState = movingState;
  std::thread device([&] { listener.OnPosition(record); });
  // Waits until OnPosition has returned, so the record outlives its use and the checks that follow
  // find whatever call was queued. The call itself still waits for RunQueued.
  device.join();
}

TEST_F(FreeTargetControllerTest, OnlyMovingAndStandingFixesChangeTheDrivingStateAndOnlyWithTheHint) {
  struct Case {
    const char* what;
    bool hint;
    int movingState;
    int driving;
  };
  // Only state 1 with text 7350 present leads to driving. The unknown state and 3 leave the state
  // at 0, and without the text a moving fix is ignored as well.
  const Case cases[] = {
      {"moving", true, 1, 1},
      {"unknown", true, 0, 0},
      {"state 3", true, 3, 0},
      {"moving without text 7350", false, 1, 0},
  };
  ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.texts.clear();
    if (c.hint) host_.texts[7350] = "on";
    auto controller = Make();
    // The count covers the whole process, so the test compares with the value before and not with
    // 0.
    const int before = InvokeRequest::LiveCount();
    DeliverFrom(*controller, c.movingState);
    // A call is queued only for a fix that matters; the others must not even create a request.
    EXPECT_EQ(InvokeRequest::LiveCount(), before + (c.driving != 0 ? 1 : 0));
    RunQueued();
    EXPECT_EQ(controller->GetDriving(), c.driving);
    TakeLog();
    // The form is created as an argument and so opened before DestroyForm closes it. Which of the
    // two forms it is depends on the driving state alone, as the area is 11 in each row.
    controller->DestroyForm(11, controller->CreateForm(11, AreaRect{}));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                             std::string("open ") + (c.driving ? "VLMKeyboardDrivingHint" : "FreeTargetArea"),
                             std::string("close ") + (c.driving ? "VLMKeyboardDrivingHint" : "FreeTargetArea")}));
  }
}

TEST_F(FreeTargetControllerTest, SetDrivingWithTheCurrentValueDoesNothing) {
  auto controller = Make();
  controller->CreateForm(11, AreaRect{});
  TakeLog();
  // The first 0 equals the starting state, the first 1 asks for area 32, the second does nothing,
  // the next 0 sends the two actions, and the last does nothing again. Text 7350 is absent: it
  // governs the fixes, not a direct call.
  for (int value : {0, 1, 1, 0, 0}) controller->SetDriving(value);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"menu 3 area 32", "action 65", "action 300"}));
  controller->DestroyForm(11, controller->GetForm());
}

// While a field's keyboard is open in place of the input, moving replaces the keyboard by the hint
// too, and standing brings the input back; other areas of the unit are left alone.
TEST_F(FreeTargetControllerTest, DrivingHintReplacesTheKeyboardOfAField) {
  const struct {
    int area;
    std::vector<std::string> log;
  } cases[] = {
      {36, {"menu 3 area 32", "action 65", "action 300"}},
      {42, {"menu 3 area 32", "action 65", "action 300"}},
      {35, {}},
      {43, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    auto controller = Make();
    // No form of the controller is open, so only the area of the unit can lead to the entries
    // expected below.
    ASSERT_FALSE(controller->IsFormOpen());
    unit_.ShowArea(c.area);
    TakeLog();
    controller->SetDriving(1);
    controller->SetDriving(0);
    EXPECT_EQ(TakeLog(), c.log);
  }
}

TEST_F(FreeTargetControllerTest, DrivingHintReplacesTheOpenInputAndItsButtonEndsIt) {
  ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
  host_.texts[7350] = "1";
  auto controller = Make();
  ASSERT_TRUE(controller->IsDrivingHintEnabled());
  // Gives the controller a second source besides the fixes: changes in the status table reach it
  // as an observer.
  states_.AddObserver(controller.get());
  controller->CreateForm(11, AreaRect{});
  EXPECT_EQ(controller->GetFormRect(), (AreaRect{0, 319, 40, 199})) << "the main area";
  TakeLog();
  DeliverFrom(*controller, 1);
  // The fix arrives on another thread, so the controller may only queue a call. Touching the forms
  // from there would show up here as an entry.
  EXPECT_TRUE(TakeLog().empty()) << "nothing before the invoker runs";
  RunQueued();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"menu 3 area 32"}));
  // The unit builds area 32 through the controller again: now the hint.
  controller->DestroyForm(11, controller->GetForm());
  EXPECT_FALSE(controller->IsFormOpen());
  controller->CreateForm(32, AreaRect{});
  EXPECT_TRUE(controller->IsHintFormOpen());
  // The cast selects the base that the host was given. With several bases its address can differ
  // from that of the controller itself.
  EXPECT_EQ(host_.lastHandler, static_cast<SkinMessageHandler*>(controller.get()));
  EXPECT_EQ(controller->GetFormRect(), (AreaRect{0, 0, 0, 0})) << "an unbuilt form's default 0, 0, 1, 1";
  TakeLog();
  // State 2 is standing, the counterpart of 1. Leaving the hint sends the two actions and does not
  // ask for an area.
  DeliverFrom(*controller, 2);
  RunQueued();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"action 65", "action 300"}));
  // A fix state in the status table also counts as standing.
  DeliverFrom(*controller, 1);
  RunQueued();
  TakeLog();
  // The change is queued like a fix and takes effect when the invoker runs, with the same two
  // actions.
  states_.SetSlot(2, 1);
  RunQueued();
  EXPECT_EQ(controller->GetDriving(), 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"action 65", "action 300"}));
  states_.SetSlot(2, 0);
  // The table belongs to the fixture and outlives the controller, so the observer must be removed
  // before the controller goes.
  states_.RemoveObserver(controller.get());

  SkinNode node(nullptr);
  // The hint's button is recognised by the id of its node. The element only refers to the node,
  // which is therefore declared first.
  node.id = 950;
  SkinElement button(&node);
  SkinNode otherNode(nullptr);
  otherNode.id = 951;
  SkinElement other(&otherNode);
  SkinMessage tap(SkinMessage::kTapAction);
  SkinMessage press(SkinMessage::kClickConfirmed);
  // Both conditions must hold: another button with the right message and the right button with
  // another message are refused, and neither leaves an entry.
  EXPECT_FALSE(controller->HandleMessage(&other, &tap));
  EXPECT_FALSE(controller->HandleMessage(&button, &press));
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_TRUE(controller->HandleMessage(&button, &tap));
  // The button sends only the first of the two actions that standing sends; 300 is missing.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"action 65"}));
  // The controller already reports no open form, while the host closes its form only with the
  // DestroyForm below.
  EXPECT_FALSE(controller->IsFormOpen());
  controller->DestroyForm(32, controller->GetForm());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"close VLMKeyboardDrivingHint"}));
}

// A call posted to a controller that goes before the invoker runs it must not run: it would run
// on the freed controller (the sanitizer build reports it if it did).
TEST_F(FreeTargetControllerTest, AControllerDestroyedWithCallsQueuedRunsNothing) {
  ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
  host_.texts[7350] = "1";
  const int before = InvokeRequest::LiveCount();
  auto doomed = Make();
  // With the input open, a call that still ran would ask for area 32 and so be visible in the log.
  doomed->CreateForm(11, AreaRect{});
  states_.AddObserver(doomed.get());
  DeliverFrom(*doomed, 1);
  states_.SetSlot(0, 1);
  // One request comes from the fix and one from the table. The second was made on the UI thread
  // and is queued all the same.
  EXPECT_EQ(InvokeRequest::LiveCount(), before + 2);
  states_.RemoveObserver(doomed.get());
  doomed.reset();
  // Destroying the controller withdraws both requests at once, without waiting for the invoker to
  // come to them.
  EXPECT_EQ(InvokeRequest::LiveCount(), before);
  TakeLog();
  RunQueued();
  EXPECT_TRUE(TakeLog().empty());
  states_.SetSlot(0, 0);
}

}  // namespace
