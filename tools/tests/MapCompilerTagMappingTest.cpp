// The map compiler's reading of tags and texts: road classes, levels, speeds and one-way rules,
// POI categories, phone numbers, country codes and the 8-bit name rule.
#include <gtest/gtest.h>

#include <set>

#include "tools/mapc/MapText.h"
#include "tools/mapc/OsmTagMapping.h"

namespace {

// One row of the road table: the tags go in, the other fields are what ClassifyRoad must give
// back. The return value is matched with road first, and where that is false no later field is
// compared.
struct RoadCase {
  const char* what;
  OsmTags tags;
  bool road;
  RoadClass roadClass;
  // Level and class are separate results. Residential and unclassified are two classes on level 3,
  // and service and track are two on level 4, so one can't be worked out from the other.
  std::uint8_t level;
  // In km/h. A maxspeed tag replaces the value of the highway type: residential gives 30 without
  // one and 50 with maxspeed=50.
  std::uint8_t speed;
  bool oneWay;
  // True only together with oneWay: oneway=-1 means that traffic runs against the order of the
  // way's nodes. ClassifyRoad returns this through its own parameter, not in RoadAttributes.
  bool reversed;
  // The more specific tag wins: access=no sets this, but motorcar=yes beside it clears it again.
  // Footways and steps have it without any access tag.
  bool nonMotor;
};

TEST(MapCompilerTagMappingTest, HighwayTagsGiveClassLevelSpeedAndDirection) {
  const RoadCase cases[] = {
      {"motorway is one-way by default", {{"highway", "motorway"}}, true, RoadClass::kMotorway, 0, 120, true, false, false},
      {"motorway tagged two-way", {{"highway", "motorway"}, {"oneway", "no"}}, true, RoadClass::kMotorway, 0, 120, false, false, false},
      {"motorway ramp", {{"highway", "motorway_link"}}, true, RoadClass::kMotorway, 0, 60, true, false, false},
      {"primary", {{"highway", "primary"}}, true, RoadClass::kPrimary, 0, 80, false, false, false},
      {"secondary ramp", {{"highway", "secondary_link"}}, true, RoadClass::kSecondary, 1, 40, false, false, false},
      {"tertiary", {{"highway", "tertiary"}}, true, RoadClass::kTertiary, 2, 60, false, false, false},
      {"residential with maxspeed", {{"highway", "residential"}, {"maxspeed", "50"}}, true, RoadClass::kResidential, 3, 50, false, false, false},
      {"road counts as unclassified", {{"highway", "road"}}, true, RoadClass::kUnclassified, 3, 50, false, false, false},
      {"one-way yes", {{"highway", "residential"}, {"oneway", "yes"}}, true, RoadClass::kResidential, 3, 30, true, false, false},
      {"one-way against the drawing", {{"highway", "residential"}, {"oneway", "-1"}}, true, RoadClass::kResidential, 3, 30, true, true, false},
      {"roundabout", {{"highway", "tertiary"}, {"junction", "roundabout"}}, true, RoadClass::kTertiary, 2, 60, true, false, false},
      {"service", {{"highway", "service"}}, true, RoadClass::kService, 4, 20, false, false, false},
      {"track closed to cars", {{"highway", "track"}, {"motor_vehicle", "no"}}, true, RoadClass::kTrack, 4, 15, false, false, true},
      {"access no", {{"highway", "unclassified"}, {"access", "no"}}, true, RoadClass::kUnclassified, 3, 50, false, false, true},
      {"access no but cars allowed", {{"highway", "unclassified"}, {"access", "no"}, {"motorcar", "yes"}}, true, RoadClass::kUnclassified, 3, 50, false, false, false},
      {"footway", {{"highway", "footway"}}, true, RoadClass::kPedestrian, 5, 5, false, false, true},
      {"steps", {{"highway", "steps"}}, true, RoadClass::kPedestrian, 5, 5, false, false, true},
      {"construction is no road", {{"highway", "construction"}}, false, RoadClass::kResidential, 0, 0, false, false, false},
      {"bus stop is no road", {{"highway", "bus_stop"}}, false, RoadClass::kResidential, 0, 0, false, false, false},
      {"no highway tag", {{"railway", "rail"}}, false, RoadClass::kResidential, 0, 0, false, false, false},
  };
  for (const RoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both outputs are made anew for each row, so a value left by the row before can't satisfy a
    // check.
    RoadAttributes a;
    bool reversed = false;
    // A wrong answer here ends the whole test, since the attributes of a way misjudged as road or
    // no road mean nothing. The checks below let the remaining rows run.
    ASSERT_EQ(ClassifyRoad(c.tags, a, reversed), c.road);
    if (!c.road) continue;
    EXPECT_EQ(a.roadClass, c.roadClass);
    EXPECT_EQ(a.level, c.level);
    EXPECT_EQ(a.speed, c.speed);
    EXPECT_EQ(a.oneWay, c.oneWay);
    EXPECT_EQ(reversed, c.reversed);
    EXPECT_EQ(a.nonMotor, c.nonMotor);
    // The flag has no column of its own because it must follow the class: a motorway_link is of
    // class kMotorway and so carries it too.
    EXPECT_EQ(a.motorway, c.roadClass == RoadClass::kMotorway);
  }
}

TEST(MapCompilerTagMappingTest, RoadFlagsFromTags) {
  // Shared by both calls on purpose: the second must turn off the tunnel and toll flags that the
  // first turned on, so setting flags without clearing them would fail.
  RoadAttributes a;
  bool reversed = false;
  ASSERT_TRUE(ClassifyRoad({{"highway", "trunk"}, {"tunnel", "yes"}, {"toll", "yes"}}, a, reversed));
  EXPECT_TRUE(a.tunnel);
  EXPECT_TRUE(a.toll);
  // The value of a tag counts, not its mere presence: a culvert carries water and makes no road
  // tunnel, and toll=no means no toll.
  ASSERT_TRUE(ClassifyRoad({{"highway", "trunk"}, {"tunnel", "culvert"}, {"toll", "no"}}, a, reversed));
  EXPECT_FALSE(a.tunnel);
  EXPECT_FALSE(a.toll);
}

// Junction sections have a bit of their own: a tunnel must not read as one.
TEST(MapCompilerTagMappingTest, JunctionSectionsFromTags) {
  struct Case {
    const char* what;
    OsmTags tags;
    // Each row states both flags, so a mix-up between the two shows in either direction. Having a
    // junction tag isn't enough: roundabout, circular and no leave this false.
    bool junction;
    bool tunnel;
  };
  const Case cases[] = {
      {"junction area", {{"highway", "primary"}, {"junction", "yes"}}, true, false},
      {"single-point interchange", {{"highway", "primary"}, {"junction", "spui"}}, true, false},
      {"roundabout", {{"highway", "primary"}, {"junction", "roundabout"}}, false, false},
      {"circular", {{"highway", "primary"}, {"junction", "circular"}}, false, false},
      {"junction=no", {{"highway", "primary"}, {"junction", "no"}}, false, false},
      {"tunnel", {{"highway", "primary"}, {"tunnel", "yes"}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoadAttributes a;
    bool reversed = false;
    ASSERT_TRUE(ClassifyRoad(c.tags, a, reversed));
    EXPECT_EQ(a.junctionSection, c.junction);
    EXPECT_EQ(a.tunnel, c.tunnel);
  }
}

TEST(MapCompilerTagMappingTest, MaxSpeedValues) {
  // Miles are converted and cut to whole km/h: 30 x 1.609 = 48.3 gives 48. Numbers above 152 are
  // held to 152, which also stands for "none" and "signals". Text without a usable speed, an
  // explicit 0 included, gives 0.
  const std::pair<const char*, int> cases[] = {
      {"50", 50}, {" 30", 30}, {"30 mph", 48}, {"200", 152}, {"DE:urban", 50}, {"DE:rural", 100},
      {"DE:zone30", 30}, {"none", 152}, {"walk", 7}, {"signals", 152}, {"", 0}, {"fast", 0}, {"0", 0},
  };
  for (const auto& [text, speed] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseMaxSpeed(text), speed);
  }
}

TEST(MapCompilerTagMappingTest, PoiCategoriesFromTags) {
  // Code 0 means no POI. Shops without a code of their own share 26, while bakeries have 25;
  // "vacant" and "no" are not shops at all. In the last two rows the losing tag is written first,
  // so going by the written order would give 25 and 7 instead of 5 and 26.
  const std::pair<OsmTags, int> cases[] = {
      {{{"amenity", "fuel"}}, 1},
      {{{"amenity", "parking"}}, 2},
      {{{"amenity", "atm"}}, 15},
      {{{"tourism", "hotel"}}, 7},
      {{{"shop", "bakery"}}, 25},
      {{{"shop", "florist"}}, 26},
      {{{"shop", "vacant"}}, 0},
      {{{"shop", "no"}}, 0},
      {{{"railway", "station"}}, 27},
      {{{"amenity", "bench"}}, 0},
      {{{"name", "Somewhere"}}, 0},
      // The amenity decides before the shop, the shop before tourism.
      {{{"shop", "bakery"}, {"amenity", "cafe"}}, 5},
      {{{"tourism", "hotel"}, {"shop", "gift"}}, 26},
  };
  for (const auto& [tags, code] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(PoiCategoryOf(tags), code);
  }
  // Category 36 stays free for postcode points and 37 for address points, which no POI type
  // draws; every code is listed once.
  std::set<std::uint16_t> seen;
  for (const PoiCategory& c : PoiCategories()) {
    // insert() reports false in second when the code is already in the set, which is how a code
    // listed twice is found.
    EXPECT_TRUE(seen.insert(c.code).second) << c.code;
    EXPECT_NE(c.code, kPoiCategoryAddress);
  }
  // These are the expected codes, not fresh results. Since the loop above holds PoiCategoryOf to
  // them, neither reserved code can have come out of these tags.
  for (const auto& [tags, code] : cases) {
    EXPECT_NE(code, kPoiCategoryPostcode);
    EXPECT_NE(code, kPoiCategoryAddress);
  }
}

TEST(MapCompilerTagMappingTest, PhoneNumbersKeepWhatThePackingHolds) {
  // Digits, plus signs, hyphens and brackets pass through, while a slash or dot becomes a space. A
  // semicolon separates several numbers and only the first is kept. Outer spaces go, and text
  // without any number gives an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"+49 395 5551234", "+49 395 5551234"},
      {"0395/555-12", "0395 555-12"},
      {"+49 (0)395 12.34", "+49 (0)395 12 34"},
      {"+49 395 1; +49 395 2", "+49 395 1"},
      {"call us", ""},
      {"  +41  ", "+41"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(PhoneForMap(in), out);
  }
}

TEST(MapCompilerTagMappingTest, CountryNumbersAreTheSystemsNotDiallingCodes) {
  EXPECT_EQ(CountryNumberOfIso("DE"), 49);
  EXPECT_EQ(CountryNumberOfIso("li"), 75);  // dialling code 423
  EXPECT_EQ(CountryNumberOfIso("PT"), 51);  // 351
  EXPECT_EQ(CountryNumberOfIso("CZ"), 1);
  EXPECT_EQ(CountryNumberOfIso("US"), 100);
  EXPECT_EQ(CountryNumberOfIso("XX"), 0);
  // 0 is the answer for an unknown code. A code of three letters isn't cut to its first two, which
  // would give 49 here.
  EXPECT_EQ(CountryNumberOfIso("DEU"), 0);
}

// The class a road number is written with picks its shield and signpost colours per country.
TEST(MapCompilerTagMappingTest, GermanRoadNumbersTakeTheClassOfTheirLetter) {
  struct Case {
    std::uint8_t country;
    const char* number;
    // 2 is also the answer when no letter rule applies: for an empty number, a lower-case letter
    // or another country. B96 is therefore 3 in country 49 but 2 in country 43.
    std::uint8_t roadClass;
  } const cases[] = {
      {49, "A20", 2}, {49, "B96", 3}, {49, "L35", 4}, {49, "K7", 5},  {49, "E251", 2},
      {49, "b96", 2}, {49, "", 2},    {43, "B96", 2}, {41, "A1", 2},  {0, "K7", 2},
  };
  for (const Case& c : cases) {
    // The cast matters: std::uint8_t is a character type to a stream, so 49 would be printed as
    // the character "1".
    SCOPED_TRACE(::testing::Message() << int(c.country) << " \"" << c.number << "\"");
    EXPECT_EQ(RoadNumberClass(c.country, c.number), c.roadClass);
  }
}

TEST(MapCompilerTagMappingTest, AreaStyles) {
  // One variable serves all calls. The expected styles differ from one call to the next, so a
  // later call that returned true without writing its style would be noticed.
  AreaStyle s{};
  ASSERT_TRUE(AreaStyleOf({{"natural", "water"}}, s));
  EXPECT_EQ(s, AreaStyle::kWater);
  ASSERT_TRUE(AreaStyleOf({{"landuse", "forest"}}, s));
  EXPECT_EQ(s, AreaStyle::kForest);
  ASSERT_TRUE(AreaStyleOf({{"landuse", "industrial"}}, s));
  EXPECT_EQ(s, AreaStyle::kBuiltUp);
  EXPECT_FALSE(AreaStyleOf({{"building", "yes"}}, s));
}

TEST(MapCompilerTagMappingTest, NamesBecomeUpperCaseCodePage1252) {
  // Some expected strings are split because a hex escape takes in every hex digit after it:
  // "\xdfE" would be read as one oversized value, whereas the H after \xdc ends that escape by
  // itself. Letters missing from code page 1252 fall back to their base letter, and what has none
  // becomes one "?" per character, not per UTF-8 byte.
  const std::pair<const char*, const char*> cases[] = {
      {"Friedrich-Engels-Ring", "FRIEDRICH-ENGELS-RING"},
      {"Neustrelitzer Stra\u00dfe", "NEUSTRELITZER STRA\xdf" "E"},  // ß stays
      {"M\u00fchlenweg", "M\xdcHLENWEG"},                           // ü -> Ü (0xDC)
      {"\u0141\u00f3d\u017a", "L\xd3" "DZ"},                       // Ł -> L, ó -> Ó, ź -> Z
      {"\u0161kola", "\x8aKOLA"},                                     // š -> Š (0x8A)
      {"e\u0301t\u00e9", "ET\xc9"},                                   // combining acute dropped
      {"caf\u00e9 \u20ac", "CAF\xc9 \x80"},                           // € is 0x80
      {"\u6771\u4eac", "??"},
      {"a\tb", "A B"},
      {"bad \xff byte", "BAD ? BYTE"},
      {"\u00ff", "\x9f"},  // ÿ -> Ÿ (0x9F)
      // Dashes and typographic quotes become what a user types.
      {"Stra\u00dfe \u2013 Nord \u2014 S\u00fcd", "STRA\xdf" "E - NORD - S\xdc" "D"},
      {"\u201eZum L\u00f6wen\u201c", "\"ZUM L\xd6WEN\""},
      {"\u2018Eck\u2019", "'ECK'"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    // Upper case can't be had by subtracting 0x20 throughout. That works for é (0xE9 to 0xC9), but
    // ÿ (0xFF) would land on 0xDF, which is ß, and š goes from 0x9A to 0x8A.
    EXPECT_EQ(MapNameFromUtf8(in), out);
  }
  // Road numbers keep their case.
  EXPECT_EQ(MapTextFromUtf8("B 96a"), "B 96a");
  // Only the change to upper case is left out: ß still turns from two UTF-8 bytes into the single
  // byte 0xDF.
  EXPECT_EQ(MapTextFromUtf8("Stra\u00dfe"), "Stra\xdf" "e");
}

}  // namespace
