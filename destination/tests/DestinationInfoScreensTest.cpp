// The address line of the destination screens and the screens that show one destination: the
// numbered arguments, the template chosen by the record's country, the bee-line distance in
// kilometres and miles, the compass direction, the buttons of the information screen, and fixes
// that arrive on another thread while the screen comes and goes.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "app/frame/AppComponents.h"
#include "app/frame/PositionManager.h"
#include "app/frame/UnitManager.h"
#include "destination/screens/AddressArguments.h"
#include "destination/screens/DestinationInfoForm.h"
#include "destination/screens/RouteInfoScreen.h"
#include "platform/CodePage.h"
#include "platform/Text.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinContainer.h"
#include "support/KeyboardFixture.h"

namespace {

// ---- The address line.

TEST(AddressLineTest, BeelineNumbersHaveOneDecimalBelowTenAndRoundHalfUpFromTen) {
  // The form of a number is chosen before rounding: 9.96 is below ten, so it keeps its decimal and
  // becomes "10.0", while 10.0 itself gives "10". The two branches treat a half differently: 1.25
  // is exact in binary and gives "1.2", but 10.5 gives "11", where printf's half-to-even rounding
  // would give "10".
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0.0, "0.0"},   {1.21, "1.2"},  {1.25, "1.2"}, {9.94, "9.9"}, {9.96, "10.0"},
               {9.999, "10.0"}, {10.0, "10"},  {10.4, "10"},  {10.5, "11"},  {123.49, "123"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatBeelineNumber(c.value), c.text);
  }
}

TEST(AddressLineTest, HeadingsFallIntoEightCompassTexts) {
  // Sectors are 45 degrees wide and centred on the compass points, with the odd half degree going
  // to the next sector. The rows agree with 7600 + ((heading + 23) / 45) % 8 in whole numbers: 22
  // gives 45 / 45 = 1, 336 gives 359 / 45 = 7, and 337 gives 8, which wraps to 0.
  struct Case {
    int heading;
    int text;
  } cases[] = {{0, 7600},   {22, 7601},  {23, 7601},  {67, 7602},  {68, 7602}, {90, 7602},
               {180, 7604}, {270, 7606}, {336, 7607}, {337, 7600}, {359, 7600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(DirectionTextId(c.heading), c.text);
  }
}

TEST(AddressLineTest, CityBreaksAfterBlanksAndSlashesWithinItsLimit) {
  // The mark is inserted behind the blank or slash, which itself stays in the text.
  EXPECT_EQ(AddressArguments::BreakCity("Bad Homburg/Taunus"), "Bad ^b^Homburg/^b^Taunus");
  EXPECT_EQ(AddressArguments::BreakCity(nullptr), "");
  // The result holds at most 510 characters, marks included. In the second row the blank is
  // character 508, so a mark of three would end at 511; the mark is left out whole, and plain text
  // fills the remaining two places.
  struct Case {
    std::string city;
    std::string broken;
  } cases[] = {
      // A blank at 506: its mark still fits, and the text ends at 510.
      {std::string(505, 'x') + " yy", std::string(505, 'x') + " ^b^y"},
      // A blank at 508 gets no mark.
      {std::string(507, 'x') + " yyy", std::string(507, 'x') + " yy"},
      {std::string(600, 'z'), std::string(510, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.city.size());
    EXPECT_EQ(AddressArguments::BreakCity(c.city.c_str()), c.broken);
  }
}

// A record found by a search near the vehicle. Tests that need a region code, suburb, additional
// information or another search type set them on the copy they receive.
DestinationRecord Nordstation() {
  DestinationRecord record;
  record.SetName("Nordstation");
  record.SetZip("10115");
  record.SetCity("Berlin");
  record.SetStreet("Hauptstr.");
  record.SetHouseNumber("5");
  record.poiSearchType = DestinationRecord::kSearchNearVehicle;
  return record;
}

TEST(AddressLineTest, DefaultTemplatesOfTheInformationScreensAndTheAmbiguityList) {
  char line[512];
  DestinationRecord berlin;
  berlin.SetCity("Berlin");
  // The city has no blank or slash, so breakCity leaves no mark in the expected lines of this
  // test.
  const AddressArguments onlyCity(berlin, {.breakCity = true, .streetLineLimit = 49});
  ASSERT_TRUE(FormatAddress(nullptr, berlin, onlyCity, AddressArguments::kInfoTemplate, line, sizeof line));
  // Arguments without a value drop out together with their separators; only the template's closing
  // dots remain behind the city.
  EXPECT_STREQ(line, "Berlin..");

  const DestinationRecord poi = Nordstation();
  const AddressArguments info(poi, {.breakCity = true, .streetLineLimit = 49});
  ASSERT_TRUE(FormatAddress(nullptr, poi, info, AddressArguments::kInfoTemplate, line, sizeof line));
  EXPECT_STREQ(line, "Nordstation,.10115 Berlin, Hauptstr. 5..");

  // The ambiguity list: found around the position, so no postcode; the distance in front.
  AddressArguments listed(poi, {.breakCity = false, .streetLineLimit = 50});
  // Set overrides what the constructor took from the record. Clearing 3 removes the postcode, and
  // 8 supplies the distance with its colon in front of the name. The mark given as 11 does not
  // show up in the expected line.
  listed.Set(3, nullptr);
  listed.Set(8, "2.5 km");
  listed.Set(9, nullptr);
  listed.Set(11, "^F50^");
  ASSERT_TRUE(FormatAddress(nullptr, poi, listed, AddressArguments::kAmbiguityTemplate, line, sizeof line));
  EXPECT_STREQ(line, "2.5 km: Nordstation, Berlin, Hauptstr. 5");
}

// Pins the meaning of each argument number, which the templates in the skins rely on. One record
// serves all rows; a row replaces only the search type, the street and the house number.
TEST(AddressLineTest, ArgumentsOfARecord) {
  DestinationRecord record = Nordstation();
  record.SetPoiAdditionalInfo("Mo-Fr 8-18");
  record.SetRegionCodeData("D");
  record.SetSuburb("Mitte");
  record.SetOrder1("Berlin");
  struct Case {
    const char* name;
    std::int32_t poiSearchType;
    // Passed on as streetLineLimit, the longest street line including the house number.
    int limit;
    const char* street;
    const char* houseNumber;
    // The long street has 49 characters and is cut to 48. With the blank and "123" the line would
    // be 52 long, so a limit of 49 leaves it ending in the blank, and a limit of 50 lets the first
    // digit through. Without a house number no blank is appended.
    const char* streetLine;
    // Null means that argument 9 must be absent: the additional information is offered for the
    // search near the vehicle but not for an address search, although the record holds it in both
    // cases.
    const char* argument9;
  } cases[] = {
      {"POI", DestinationRecord::kSearchNearVehicle, 49, "Hauptstr.", "5", "Hauptstr. 5", "Mo-Fr 8-18"},
      {"address", DestinationRecord::kSearchAddress, 49, "Hauptstr.", "5", "Hauptstr. 5", nullptr},
      {"no house number", DestinationRecord::kSearchAddress, 49, "Hauptstr.", "", "Hauptstr.", nullptr},
      // The street is cut to 48, then the line with its number to 49 or 50.
      {"long street 49", DestinationRecord::kSearchAddress, 49, "Sehr-lange-Strasse-der-Deutschen-Einheit-und-Frie",
       "123", "Sehr-lange-Strasse-der-Deutschen-Einheit-und-Fri ", nullptr},
      {"long street 50", DestinationRecord::kSearchAddress, 50, "Sehr-lange-Strasse-der-Deutschen-Einheit-und-Frie",
       "123", "Sehr-lange-Strasse-der-Deutschen-Einheit-und-Fri 1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record.poiSearchType = c.poiSearchType;
    record.SetStreet(c.street);
    record.SetHouseNumber(c.houseNumber);
    const AddressArguments arguments(record, {.breakCity = false, .streetLineLimit = c.limit});
    // Arguments 1, 8 and 11 have no source in the record and stay null until a caller sets them,
    // as the ambiguity list does with the distance in 8.
    EXPECT_EQ(arguments.Get(1), nullptr);
    EXPECT_STREQ(arguments.Get(2), "D");
    EXPECT_STREQ(arguments.Get(3), "10115");
    EXPECT_STREQ(arguments.Get(4), "Berlin");
    EXPECT_STREQ(arguments.Get(5), "Mitte");
    EXPECT_STREQ(arguments.Get(6), c.streetLine);
    EXPECT_STREQ(arguments.Get(7), "Nordstation");
    EXPECT_EQ(arguments.Get(8), nullptr);
    if (c.argument9 == nullptr) {
      EXPECT_EQ(arguments.Get(9), nullptr);
    } else {
      EXPECT_STREQ(arguments.Get(9), c.argument9);
    }
    EXPECT_STREQ(arguments.Get(10), "^F50^");
    EXPECT_EQ(arguments.Get(11), nullptr);
    // Compared with the record's own street instead of the row's text, so the check holds for
    // whatever length SetStreet keeps.
    EXPECT_STREQ(arguments.Get(12), record.GetStreet());
    EXPECT_STREQ(arguments.Get(13), c.houseNumber);
    EXPECT_STREQ(arguments.Get(14), "Berlin");
  }
}

// Under the Cyrillic code page the address line spells the map's letters the page lacks instead of
// showing their bytes as Cyrillic letters, while the record keeps the map's own bytes.
TEST(AddressLineTest, TheMapsNamesAreShownInTheDevicesCodePage) {
  DestinationRecord record = Nordstation();
  record.SetName("Caf\xE9 M\xFCller");
  record.SetCity("G\xF6rlitz");
  // The literal is split because "e" is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  record.SetStreet("Stra\xDF" "e des Friedens");
  record.SetHouseNumber("5");
  // The code page must be switched before the arguments are built, since their texts are converted
  // under the page then in force.
  ASSERT_TRUE(ce::SetACP(ce::kCodePageCyrillic));
  const AddressArguments arguments(record, {.breakCity = true, .streetLineLimit = 49});
  char line[256] = {};
  const bool formatted = FormatAddress(nullptr, record, arguments, AddressArguments::kAmbiguityTemplate, line, sizeof line);
  // The page applies beyond this test, so it is set back before anything else can end the test.
  // That is why the result of FormatAddress is kept and asserted only afterwards.
  ASSERT_TRUE(ce::SetACP(ce::kCodePageWesternEurope));
  EXPECT_STREQ(arguments.Get(4), "Goerlitz");
  EXPECT_STREQ(arguments.Get(6), "Strasse des Friedens 5");
  EXPECT_STREQ(arguments.Get(7), "Cafe Mueller");
  EXPECT_STREQ(arguments.Get(12), "Strasse des Friedens");
  ASSERT_TRUE(formatted);
  // The postcode appears here because argument 3 was left as the record gave it, unlike in the
  // ambiguity list above.
  EXPECT_STREQ(line, "Cafe Mueller, 10115 Goerlitz, Strasse des Friedens 5");
  EXPECT_STREQ(record.GetStreet(), "Stra\xDF" "e des Friedens");
}

// ---- The screens on a small skin.

const char kDestinationInfoScreensStrings[] =
    R"( 6050 : "Dist"; 6051 : "Dir"; 6070 : "Go"; 6071 : "Add"; 7600 : "N"; 7601 : "NE"; 7602 : "E";
        7603 : "SE"; 7604 : "S"; 7605 : "SW"; 7606 : "W"; 7607 : "NW"; )";

// Forms are opened by these names and elements are looked up by theirs. Preset texts such as
// "none", "old" and "kept" let a test tell an untouched element from a written one. BrokenTemplate
// differs from the other templates in lacking the semicolon after its argument, which keeps it
// from expanding.
const char kDestinationInfoScreensForms[] = R"skin(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  AmbiguityListEntryInfoArea
  {
    coordinates : 0,0,320,160;
    InfoText { class : skintext; id : 1; text : old; coordinates : 0,0,320,40; }
    MoreInfoText { class : skintext; id : 2; coordinates : 0,40,320,20; }
    BeelineText { class : skintext; id : 3; text : none; coordinates : 0,60,160,20; }
    DirInfoText { class : skintext; id : 4; text : none; coordinates : 160,60,160,20; }
    OffboardIcon { class : skintext; id : 5; text : off; coordinates : 0,80,40,20; }
    CalcRouteButton { class : skinbutton; id : 58; text : calc; coordinates : 0,120,60,40; }
    RouteOptionsButton { class : skinbutton; id : 83; coordinates : 60,120,60,40; }
    StoreDestButton { class : skinbutton; id : 81; coordinates : 120,120,60,40; }
    DialButton { class : skinbutton; id : 84; coordinates : 180,120,60,40; }
    OtherRequest { class : skinbutton; id : 10102; coordinates : 240,120,60,40; }
  }
  ContinueRouteArea
  {
    coordinates : 0,0,320,160;
    InfoText { class : skintext; id : 1; coordinates : 0,0,320,40; }
    MoreInfoText { class : skintext; id : 2; coordinates : 0,40,320,20; }
    BeelineText { class : skintext; id : 3; coordinates : 0,60,160,20; }
    DirInfoText { class : skintext; id : 4; coordinates : 160,60,160,20; }
  }
  BothTemplates
  {
    coordinates : 0,0,320,160; AddressFormat : "any %4;"; AddressFormat49 : "de %4;";
    InfoText { class : skintext; id : 1; coordinates : 0,0,320,40; }
  }
  OneTemplate
  {
    coordinates : 0,0,320,160; AddressFormat : "any %4;";
    InfoText { class : skintext; id : 1; coordinates : 0,0,320,40; }
  }
  NoTemplate { coordinates : 0,0,320,160; InfoText { class : skintext; id : 1; coordinates : 0,0,320,40; } }
  BrokenTemplate
  {
    coordinates : 0,0,320,160; AddressFormat : "%4";
    InfoText { class : skintext; id : 1; text : kept; coordinates : 0,0,320,40; }
  }
}
)skin";

// Only its presence matters: the button test hands out its address or null, and the result of Dial
// is not looked at.
class FakeDialer : public PhoneDialer {
 public:
  int Dial(const char*) override { return 0; }
};

// Neubrandenburg's market place, and points due north and east of it at a distance.
constexpr double kLatitude = 53.5575;
constexpr double kLongitude = 13.2615;
// The tests use this radius to turn kilometres into degrees. It has to agree with the radius
// behind the displayed distance closely enough that 9.94 km still shows as 9.9.
constexpr double kEarthRadiusKm = 6371.0;
// Radians per degree. Dividing an angle in radians by it gives degrees.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Sets both validity flags and the status, so a test can spoil exactly one of them and see its
// effect alone.
PositionRecord DestinationInfoScreensFix(double latitude, double longitude) {
  PositionRecord fix;
  fix.latitude = latitude;
  fix.latitudeValid = 1;
  fix.longitude = longitude;
  fix.longitudeValid = 1;
  fix.fixStatus = PositionRecord::kValidFix;
  return fix;
}

// The country code is left at the record's default; the template test sets its own.
DestinationRecord Destination(double latitude, double longitude) {
  DestinationRecord record;
  record.SetCity("Neubrandenburg");
  record.SetStreet("Greifstraße");
  record.SetHouseNumber("12");
  record.SetZip("17034");
  record.SetOrder1("Mecklenburg-Vorpommern");
  record.latitude = latitude;
  record.longitude = longitude;
  record.geocodeType = 1;
  return record;
}

class DestinationInfoScreensTest : public KeyboardFixture {
 protected:
  // The host must exist before a unit text is asked for, because the unit manager fetches its
  // texts through host_.
  void SetUp() override {
    KeyboardFixture::SetUp();
    StartHostAlone(kDestinationInfoScreensStrings, kDestinationInfoScreensForms);
    units_ = std::make_unique<UnitManager>(settings_, [this](int number) { return host_->GetSkinText(number); });
  }
  void TearDown() override {
    // The form has to go first, while the host, the position manager and the unit manager it was
    // given still exist.
    Close();
    KeyboardFixture::TearDown();
  }
  // Opens the form in the main area as the skin form of the name; it is loaded then.
  template <typename Form>
  Form* Show(const char* name, std::unique_ptr<Form> form) {
    // Only one form is open at a time, so a loop over cases can call Show repeatedly without
    // closing.
    Close();
    AreaRect rect{0, 40, 320, 160};
    // The unit manager must be set before OpenForm, because loading already refreshes the form.
    form->SetUnitManager(units_.get());
    // The host gets a bare pointer and ownership stays here. If opening fails, the form is
    // destroyed on return and shown_ stays empty, so Close has nothing to do.
    if (!host_->OpenForm(name, form.get(), &rect, nullptr, nullptr, nullptr, 1)) return nullptr;
    name_ = name;
    shown_ = std::move(form);
    RunQueued();
    // The cast is sound because shown_ has just been filled from a Form. The pointer is good until
    // the next Show or Close.
    return static_cast<Form*>(shown_.get());
  }
  void Close() {
    if (!shown_) return;
    // The host must let go of the form before it is destroyed. The queue runs last, so work left
    // behind by the form would show itself here.
    host_->CloseForm(name_.c_str(), 0);
    shown_.reset();
    RunQueued();
  }
  std::unique_ptr<DestinationInfoForm> InfoForm(const DestinationRecord* destination, bool storeAllowed = true) {
    auto form = std::make_unique<DestinationInfoForm>(destination, &positions_, storeAllowed);
    // The lookup reads dialer_ when it is called, so a test has to set dialer_ before showing the
    // form.
    form->SetDialerLookup([this] { return dialer_; });
    return form;
  }
  // Null when the form has no such element, which EXPECT_STREQ reports as a mismatch instead of
  // crashing.
  const char* Text(const char* name) {
    SkinElement* element = Find(name);
    return element != nullptr ? element->GetText() : nullptr;
  }
  // False for a missing element as well as for a hidden one.
  bool Shown(const char* name) { return Find(name) != nullptr && Find(name)->IsVisible(); }
  // A fix handed to the position manager on a thread of its own, as the device gives it.
  void Deliver(const PositionRecord& fix) {
    // Joining means the manager has finished with the fix on return, but the form's refresh is
    // merely queued. Texts change only after RunQueued.
    std::thread device([&] { positions_.OnPosition(fix); });
    device.join();
  }

  // Declared before shown_, so it is destroyed after any form that still points to it.
  PositionManager positions_;
  std::unique_ptr<UnitManager> units_;
  PhoneDialer* dialer_ = nullptr;
  std::unique_ptr<ScreenForm> shown_;
  std::string name_;
};

TEST_F(DestinationInfoScreensTest, DistanceAndDirectionFollowTheFixInKilometresAndMiles) {
  // The values 10.4 and 10.6 keep clear of the half, which the conversion into degrees and back
  // could tip either way.
  struct Case {
    double distance;  // along the meridian, in the unit of the mode
    bool imperial;
    const char* beeline;
  } cases[] = {
      {1.21, false, "Dist ^F51^1.2 km"},  {9.94, false, "Dist ^F51^9.9 km"}, {9.96, false, "Dist ^F51^10.0 km"},
      {10.4, false, "Dist ^F51^10 km"},   {10.6, false, "Dist ^F51^11 km"},  {1.21, true, "Dist ^F51^1.2 mls"},
      {9.94, true, "Dist ^F51^9.9 mls"},  {9.96, true, "Dist ^F51^10.0 mls"}, {10.4, true, "Dist ^F51^10 mls"},
      {10.6, true, "Dist ^F51^11 mls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + (c.imperial ? " mi" : " km"));
    // The unit manager outlives the single case, so the mode is set each time, before the form is
    // loaded.
    units_->SetUnitMode(c.imperial ? UnitManager::kImperial : UnitManager::kMetric);
    const double km = c.imperial ? c.distance * 1.609344 : c.distance;
    // Along a meridian the angle is distance over radius: 10.4 km / 6371 km is 0.001632 radians,
    // or about 0.0935 degrees of latitude. Miles are turned into kilometres first, so 1.21 miles
    // is placed 1.947 km away and must read 1.2 again.
    const DestinationRecord destination = Destination(kLatitude + km / kEarthRadiusKm / kDegree, kLongitude);
    DestinationInfoForm* form = Show("AmbiguityListEntryInfoArea", InfoForm(&destination));
    ASSERT_NE(form, nullptr);
    // No fix yet: the texts of the skin stay.
    EXPECT_STREQ(Text("BeelineText"), "none");
    Deliver(DestinationInfoScreensFix(kLatitude, kLongitude));
    EXPECT_STREQ(Text("BeelineText"), "none") << "the refresh runs on the user-interface thread";
    RunQueued();
    EXPECT_STREQ(Text("BeelineText"), c.beeline);
    EXPECT_STREQ(Text("DirInfoText"), "Dir ^F51^N");
  }
}

TEST_F(DestinationInfoScreensTest, TheDirectionPointsFromTheFixToTheDestination) {
  struct Case {
    // The last two rows straddle the border between N and NW. 1.5 km west on 5 km north is a
    // heading of about 343 degrees, still N; 2.5 km west is about 333 degrees, below the 337 where
    // N begins.
    double north, east;  // km from the fix
    const char* direction;
  } cases[] = {{5, 0, "N"}, {5, 5, "NE"}, {0, 5, "E"}, {-5, 5, "SE"}, {-5, 0, "S"}, {-5, -5, "SW"}, {0, -5, "W"},
               {5, -5, "NW"}, {5, -1.5, "N"}, {5, -2.5, "NW"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.direction) + " " + std::to_string(c.east));
    const double latitude = kLatitude + c.north / kEarthRadiusKm / kDegree;
    // Meridians draw together towards the pole, so a distance east spans more degrees by 1 /
    // cos(latitude). At this latitude the cosine is about 0.594, and 5 km east is about 0.076
    // degrees instead of 0.045.
    const double longitude = kLongitude + c.east / (kEarthRadiusKm * std::cos(kLatitude * kDegree)) / kDegree;
    const DestinationRecord destination = Destination(latitude, longitude);
    // This screen takes its destination and position manager through setters, and both must be in
    // place before Show loads it.
    RouteInfoScreen* screen = Show("ContinueRouteArea", [&] {
      auto made = std::make_unique<RouteInfoScreen>();
      made->SetDestination(&destination);
      made->SetPositionManager(&positions_);
      return made;
    }());
    ASSERT_NE(screen, nullptr);
    Deliver(DestinationInfoScreensFix(kLatitude, kLongitude));
    RunQueued();
    EXPECT_EQ(std::string(Text("DirInfoText")), std::string("Dir ^F51^") + c.direction);
  }
}

TEST_F(DestinationInfoScreensTest, AFixAtTheDestinationItselfIsNoDistance) {
  DestinationRecord destination = Destination(kLatitude, kLongitude);
  DestinationInfoForm* form = Show("AmbiguityListEntryInfoArea", InfoForm(&destination));
  ASSERT_NE(form, nullptr);
  int wrong = 0;
  // For equal points, rounding can push a cosine just above 1, and acos then yields NaN. Whether
  // that happens depends on the latitude, so 1001 of them from 53.5 to 53.6 are tried, and each
  // must read as 0.0 km.
  for (int step = 0; step <= 1000; ++step) {
    const double latitude = 53.5 + step * 0.0001;
    // The form reads the record through the pointer it was given, so a change here counts at the
    // next refresh.
    destination.latitude = latitude;
    // Called directly on this thread, followed by Refresh, so no delivery thread or queue is
    // involved.
    form->OnPosition(DestinationInfoScreensFix(latitude, kLongitude));
    form->Refresh();
    if (std::string(Text("BeelineText")) != "Dist ^F51^0.0 km") ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "last: " << Text("BeelineText");
}

TEST_F(DestinationInfoScreensTest, FixesThatAreNotValidAreIgnored) {
  const DestinationRecord destination = Destination(kLatitude + 0.1, kLongitude);
  ASSERT_NE(Show("AmbiguityListEntryInfoArea", InfoForm(&destination)), nullptr);
  PositionRecord lower = DestinationInfoScreensFix(kLatitude, kLongitude);
  // The coordinates and their validity flags stay good; the status alone must be enough to reject
  // the fix.
  lower.fixStatus = PositionRecord::kLowerGradeFix;
  Deliver(lower);
  RunQueued();
  EXPECT_STREQ(Text("BeelineText"), "none");
  Deliver(DestinationInfoScreensFix(kLatitude, kLongitude));
  RunQueued();
  // A tenth of a degree of latitude is about 11.1 km.
  EXPECT_STREQ(Text("BeelineText"), "Dist ^F51^11 km");
  // The last valid fix stays when an invalid one follows.
  PositionRecord lost = DestinationInfoScreensFix(kLatitude - 1.0, kLongitude);
  lost.fixStatus = PositionRecord::kNoFix;
  Deliver(lost);
  RunQueued();
  EXPECT_STREQ(Text("BeelineText"), "Dist ^F51^11 km");
}

TEST_F(DestinationInfoScreensTest, TheTemplateFollowsTheCountryOfTheDestination) {
  struct Case {
    const char* form;
    // The template is looked up from the particular to the general: AddressFormat with the country
    // code appended, then plain AddressFormat, then the built-in information template. Code 49
    // finds AddressFormat49 in BothTemplates; 43 and -1 have no template of their own and fall
    // back to "any".
    std::int16_t countryCode;
    const char* line;
  } cases[] = {
      {"BothTemplates", 49, "de Neubrandenburg"},
      {"BothTemplates", 43, "any Neubrandenburg"},
      {"BothTemplates", -1, "any Neubrandenburg"},
      {"OneTemplate", 49, "any Neubrandenburg"},
      {"NoTemplate", 49, "17034 Neubrandenburg, Greifstraße 12.."},
      // A template that does not expand leaves the text as it was.
      {"BrokenTemplate", 49, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.countryCode));
    DestinationRecord destination = Destination(kLatitude, kLongitude);
    destination.countryCode = c.countryCode;
    ASSERT_NE(Show(c.form, InfoForm(&destination)), nullptr);
    // The line is written by the load itself. No fix has been delivered, so no distance stands in
    // front.
    EXPECT_STREQ(Text("InfoText"), c.line);
  }
}

TEST_F(DestinationInfoScreensTest, ATourStopShowsNoDistanceAndOffersToAddIt) {
  const DestinationRecord destination = Destination(kLatitude + 0.1, kLongitude);
  for (bool tour : {false, true}) {
    SCOPED_TRACE(tour ? "tour stop" : "destination");
    auto made = InfoForm(&destination);
    // Has to be set before Show, since the caption of the route button is checked for the state
    // chosen here.
    made->SetTourElement(tour);
    ASSERT_NE(Show("AmbiguityListEntryInfoArea", std::move(made)), nullptr);
    // The valid fix is delivered in both rounds, so the missing distance of a tour stop comes from
    // the flag and not from a missing position.
    Deliver(DestinationInfoScreensFix(kLatitude, kLongitude));
    RunQueued();
    EXPECT_STREQ(Text("BeelineText"), tour ? "none" : "Dist ^F51^11 km");
    EXPECT_STREQ(Text("DirInfoText"), tour ? "none" : "Dir ^F51^N");
    EXPECT_STREQ(Text("CalcRouteButton"), tour ? "Add" : "Go");
    // The address line is there either way, without the distance.
    EXPECT_STREQ(Text("InfoText"), tour ? "17034 Neubrandenburg, Greifstraße 12.."
                                        : "11 km,.17034 Neubrandenburg, Greifstraße 12..");
    EXPECT_STREQ(Text("MoreInfoText"), "Mecklenburg-Vorpommern");
  }
}

TEST_F(DestinationInfoScreensTest, ButtonsFollowTheDialerTheStoreFlagTheOriginAndTheOtherRequest) {
  FakeDialer phone;
  // Each button has its own condition: dialling needs both a dialer and a number, storing follows
  // the flag given to the constructor, the offboard icon appears for origin 0, and the other
  // request follows the alternative flag. The middle rows remove the dialer and the number one at
  // a time.
  struct Case {
    const char* name;
    bool dialer;
    const char* number;
    bool storeAllowed;
    std::int32_t origin;
    bool alternative;
    bool dialShown, storeShown, offboardShown, otherEnabled;
  } cases[] = {
      {"dialer and number", true, "0395 123", true, 1, true, true, true, false, true},
      {"no dialer", false, "0395 123", true, 1, false, false, true, false, false},
      {"no number", true, "", false, 0, false, false, false, true, false},
      {"neither", false, "", true, 0, true, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialer_ = c.dialer ? &phone : nullptr;
    DestinationRecord destination = Destination(kLatitude, kLongitude);
    destination.SetPoiTelephoneNumber(c.number);
    destination.origin = c.origin;
    auto made = InfoForm(&destination, c.storeAllowed);
    made->SetAlternativeAvailable(c.alternative);
    ASSERT_NE(Show("AmbiguityListEntryInfoArea", std::move(made)), nullptr);
    EXPECT_EQ(Shown("DialButton"), c.dialShown);
    EXPECT_EQ(Shown("StoreDestButton"), c.storeShown);
    EXPECT_EQ(Shown("OffboardIcon"), c.offboardShown);
    // This button is checked for being enabled, the other three for being visible.
    EXPECT_EQ(Find("OtherRequest")->IsEnabled(), c.otherEnabled);
  }
}

// Counts its refreshes in a counter that outlives it.
template <typename Base>
class Counting : public Base {
 public:
  // The remaining arguments are passed by value to the base constructor, which suits the pointers
  // and the flag used here.
  template <typename... Arguments>
  explicit Counting(int& refreshes, Arguments... arguments) : Base(arguments...), refreshes_(refreshes) {}
  // Refreshes that the base class starts itself are counted too, since the call is virtual.
  void Refresh() override {
    ++refreshes_;
    Base::Refresh();
  }

 private:
  int& refreshes_;
};

// The form goes while a refresh waits in the queue: the refresh is dropped with it.
TEST_F(DestinationInfoScreensTest, AFormUnloadedWithARefreshQueuedRunsNothingAfterwards) {
  const DestinationRecord destination = Destination(kLatitude + 0.1, kLongitude);
  for (bool screen : {false, true}) {
    SCOPED_TRACE(screen ? "route information" : "destination information");
    int refreshes = 0;
    if (screen) {
      // Both kinds of screen go through the same steps, because each registers with the position
      // manager and queues refreshes.
      auto made = std::make_unique<Counting<RouteInfoChoiceScreen>>(refreshes);
      made->SetDestination(&destination);
      made->SetPositionManager(&positions_);
      ASSERT_NE(Show("ContinueRouteArea", std::move(made)), nullptr);
    } else {
      auto made = std::make_unique<Counting<DestinationInfoForm>>(refreshes, &destination, &positions_, true);
      made->SetDialerLookup([] { return nullptr; });
      ASSERT_NE(Show("AmbiguityListEntryInfoArea", std::move(made)), nullptr);
    }
    EXPECT_EQ(refreshes, 1) << "the refresh of the load";
    // The queue is deliberately not run after these two fixes, so their refresh is still waiting
    // when Close destroys the form.
    Deliver(DestinationInfoScreensFix(kLatitude, kLongitude));
    Deliver(DestinationInfoScreensFix(kLatitude, kLongitude));
    Close();
    RunQueued();
    // Still only the refresh of the load. A higher count would mean that queued work had reached a
    // destroyed form.
    EXPECT_EQ(refreshes, 1);
    // The manager no longer knows the form: a later fix reaches nobody.
    Deliver(DestinationInfoScreensFix(kLatitude, kLongitude));
    RunQueued();
    EXPECT_EQ(refreshes, 1);
  }
}

// Fixes arrive on a thread of their own while the user-interface thread shows and drops the form.
TEST_F(DestinationInfoScreensTest, FixesWhileTheFormComesAndGoes) {
  const DestinationRecord destination = Destination(kLatitude + 0.1, kLongitude);
  // Atomic because this thread writes it while the device thread reads it.
  std::atomic<bool> running{true};
  std::thread device([&] {
    double offset = 0.0;
    while (running) {
      positions_.OnPosition(DestinationInfoScreensFix(kLatitude + offset, kLongitude));
      // Moves the position a little each time, so successive fixes differ.
      offset += 0.00001;
    }
  });
  for (int round = 0; round < 50; ++round) {
    // Fixes may arrive at any moment of loading, refreshing and closing. No text is compared, as
    // it depends on timing; the test passes by getting through the rounds without a crash or a
    // deadlock.
    ASSERT_NE(Show("AmbiguityListEntryInfoArea", InfoForm(&destination)), nullptr);
    RunQueued();
    Close();
  }
  running = false;
  // The thread uses the position manager and locals of this test, so it must have ended before
  // they go. The queue is run once more afterwards, with no form left to refresh.
  device.join();
  RunQueued();
}

}  // namespace
