// The destination record persisted in the program's real route-service storage: settings values
// under the Dest names and the POI type range file, across a restart of the settings store.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "routing/DestinationRecord.h"
#include "support/RouteServiceStorage.h"

namespace {

DestinationRecord SampleDestination() {
  DestinationRecord r;
  r.SetCountry("Deutschland");
  r.SetStreet("Elbchaussee");
  r.SetStreetName("ELBCHAUSSEE");
  r.SetStreetOfficialName("Elbchaussee");
  r.SetSideStreet("Hohenzollernring");
  r.SetCity("Hamburg");
  r.SetCityName("HAMBURG");
  r.SetCitySuburbName("ALTONA");
  r.SetCityExonymName("Hambourg");
  r.SetZip("22763");
  r.countryCode = 49;
  r.SetHouseNumber("12a");
  // The bytes above 0x7F must come back unchanged. Each hex escape ends only because the next
  // letter, l or h, is not a hex digit; a letter from a to f there would be read as part of the
  // escape.
  r.SetName("M\xFCller & S\xF6hne");
  r.SetOrder1("Hamburg");
  // Needed for the coordinates: with the starting value of 255 the record counts as having none,
  // and they would not be written.
  r.geocodeType = 1;
  // Has more decimals than the six that are stored, so the text and the value read back show the
  // rounding.
  r.latitude = 53.5511234567;
  r.longitude = -9.9937;
  r.travelTime = 3600;
  r.travelDistance = 42000;
  r.reachableByCar = false;
  r.origin = 3;
  r.cityClusterId = 1234;
  r.cityAdminNumber = 56;
  r.slot = 7;
  r.streetId = 987654;
  // Must come before the Add below, since setting an id replaces the ranges already there. The
  // record ends with two ranges, 301 to 301 and 400 to 450.
  r.SetPoiTypeId(301);
  r.GetPoiTypeRanges().Add(PoiTypeRange::Of(400, 450));
  r.poiDistance = 1500;
  r.poiSearchType = DestinationRecord::kSearchNearPoint;
  r.SetPoiAdditionalInfo("Mo-Fr 9-18");
  r.SetPoiTelephoneNumber("+49 40 123456");
  return r;
}

// GoogleTest builds a new fixture object for each test, so each test works on its own storage
// object. The test of an empty storage relies on finding no values from the others.
class DestinationStorageTest : public ::testing::Test {
 protected:
  RouteServiceStorage storage;
};

TEST_F(DestinationStorageTest, StoresEveryValueUnderItsName) {
  SampleDestination().WriteToStore(storage.Storage());
  // Reopening before the first check makes the checks read what was persisted, not what the
  // writing store may still hold in memory.
  storage.Reopen();

  // Coordinates are stored as text with exactly six decimals, so -9.9937 is padded to "-9.993700".
  struct Text {
    const char* name;
    const char* value;
  } texts[] = {
      {"DestCountry", "Deutschland"},       {"DestStreet", "Elbchaussee"},
      {"DestStreetName", "ELBCHAUSSEE"},    {"DestStreetOfficialName", "Elbchaussee"},
      {"DestSideStreet", "Hohenzollernring"}, {"DestCity", "Hamburg"},
      {"DestCityName", "HAMBURG"},          {"DestCitySuburbName", "ALTONA"},
      {"DestCityExonymName", "Hambourg"},   {"DestZIP", "22763"},
      {"DestHouseNo", "12a"},               {"DestName", "M\xFCller & S\xF6hne"},
      {"DestOrder1", "Hamburg"},            {"DestLatitude", "53.551123"},
      {"DestLongitude", "-9.993700"},       {"DestPOIAdditionalInfo", "Mo-Fr 9-18"},
      {"DestPOITelephoneNumber", "+49 40 123456"},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.name);
    std::string value;
    ASSERT_TRUE(storage.StoredText(t.name, value));
    EXPECT_EQ(value, t.value);
  }
  // The array size counts ranges, not bytes: 2 here for a file of 16 bytes. StreetId is the one
  // name in this table without the Dest prefix, and a false flag is stored as 0.
  struct Number {
    const char* name;
    std::uint32_t value;
  } numbers[] = {
      {"DestCountryCode", 49},      {"DestGeocodeType", 1},        {"DestTravelTime", 3600},
      {"DestTravelDistance", 42000}, {"DestReachableByCar", 0},    {"DestOrigin", 3},
      {"DestCityClusterId", 1234},  {"DestCityAdminNr", 56},       {"DestSlot", 7},
      {"StreetId", 987654},         {"DestPOIPoiTypeArraySize", 2}, {"DestPOIDistance", 1500},
      {"DestPOISearchType", 3},
  };
  for (const Number& n : numbers) {
    SCOPED_TRACE(n.name);
    std::uint32_t value = 0;
    ASSERT_TRUE(storage.StoredNumber(n.name, value));
    EXPECT_EQ(value, n.value);
  }
  // One 8-byte entry per range: lower bound, then upper bound, u32 little-endian.
  std::uint8_t file[64] = {};
  std::uint32_t bytesRead = 0;
  ASSERT_TRUE(storage.Storage().ReadFile("DestPOIPoiTypeArray", file, sizeof file, bytesRead));
  // 301 is 0x012D and fills both bounds of the first entry; 400 is 0x0190 and 450 is 0x01C2. The
  // buffer has room for 64 bytes, so an entry too many would show as a longer vector.
  EXPECT_EQ(std::vector<std::uint8_t>(file, file + bytesRead),
            (std::vector<std::uint8_t>{0x2D, 0x01, 0, 0, 0x2D, 0x01, 0, 0, 0x90, 0x01, 0, 0, 0xC2, 0x01, 0, 0}));
}

TEST_F(DestinationStorageTest, RoundTripsThroughARestart) {
  const DestinationRecord written = SampleDestination();
  written.WriteToStore(storage.Storage());
  storage.Reopen();

  DestinationRecord read;
  read.SetSuburb("kept");  // members without a name keep their values
  read.regionCode = 4;
  read.poiValue = 99;
  read.ReadFromStore(storage.Storage());
  // The loop variable takes its type from the braced list, so every getter in it must have the
  // same signature.
  for (auto get : {&DestinationRecord::GetCountry, &DestinationRecord::GetStreet, &DestinationRecord::GetStreetName,
                   &DestinationRecord::GetStreetOfficialName, &DestinationRecord::GetSideStreet,
                   &DestinationRecord::GetCity, &DestinationRecord::GetCityName, &DestinationRecord::GetCitySuburbName,
                   &DestinationRecord::GetCityExonymName, &DestinationRecord::GetZip, &DestinationRecord::GetHouseNumber,
                   &DestinationRecord::GetName, &DestinationRecord::GetOrder1, &DestinationRecord::GetPoiAdditionalInfo,
                   &DestinationRecord::GetPoiTelephoneNumber}) {
    EXPECT_STREQ((read.*get)(), (written.*get)());
  }
  EXPECT_EQ(read.countryCode, 49);
  EXPECT_EQ(read.geocodeType, 1);
  EXPECT_DOUBLE_EQ(read.latitude, 53.551123);  // six decimals
  // Four decimals fit into the six stored, so this value returns unchanged, while the latitude has
  // lost its last 0.0000004567.
  EXPECT_DOUBLE_EQ(read.longitude, -9.9937);
  EXPECT_EQ(read.travelTime, 3600);
  EXPECT_EQ(read.travelDistance, 42000);
  EXPECT_FALSE(read.reachableByCar);
  EXPECT_EQ(read.origin, 3);
  EXPECT_EQ(read.cityClusterId, 1234);
  EXPECT_EQ(read.cityAdminNumber, 56);
  EXPECT_EQ(read.slot, 7u);
  EXPECT_EQ(read.streetId, 987654);
  EXPECT_EQ(read.GetPoiTypeRanges(), written.GetPoiTypeRanges());
  EXPECT_EQ(read.poiDistance, 1500);
  EXPECT_EQ(read.poiSearchType, 3);
  EXPECT_STREQ(read.GetSuburb(), "kept");
  EXPECT_EQ(read.regionCode, 4);
  EXPECT_EQ(read.poiValue, 99);
}

TEST_F(DestinationStorageTest, CoordinatesOnlyForDestinationsThatHaveThem) {
  DestinationRecord first = SampleDestination();
  first.WriteToStore(storage.Storage());

  // Without coordinates the stored texts stay those of the earlier destination...
  DestinationRecord second;
  // The geocode type stays at 255, so 1.0 and 2.0 never reach the store.
  second.latitude = 1.0;
  second.longitude = 2.0;
  second.WriteToStore(storage.Storage());
  std::string latitude;
  ASSERT_TRUE(storage.StoredText("DestLatitude", latitude));
  EXPECT_EQ(latitude, "53.551123");

  // ...and a reader keeps the coordinates it had.
  DestinationRecord read;
  read.latitude = 10.5;
  read.longitude = 20.5;
  read.ReadFromStore(storage.Storage());
  // The second write did replace the type, and that makes the reader skip the coordinate texts.
  // The first destination's coordinates are still stored but are not mixed into this one.
  EXPECT_EQ(read.geocodeType, 255);
  EXPECT_DOUBLE_EQ(read.latitude, 10.5);
  EXPECT_DOUBLE_EQ(read.longitude, 20.5);

  // A geocode type with coordinates but unreadable texts gives 0.0.
  ASSERT_TRUE(storage.Storage().WriteValue("DestGeocodeType", 2));
  ASSERT_TRUE(storage.Storage().WriteText("DestLatitude", "north"));
  ASSERT_TRUE(storage.Storage().WriteText("DestLongitude", ""));
  // Reads into the same record, which still holds 10.5 and 20.5, so 0.0 proves that an unreadable
  // text overwrites the old value and does not keep it.
  read.ReadFromStore(storage.Storage());
  EXPECT_DOUBLE_EQ(read.latitude, 0.0);
  EXPECT_DOUBLE_EQ(read.longitude, 0.0);
}

TEST_F(DestinationStorageTest, RangesOfAnEarlierDestinationStay) {
  DestinationRecord poi;
  poi.SetPoiTypeId(12);
  poi.WriteToStore(storage.Storage());
  DestinationRecord address;  // no ranges: the file and its count are left as they were
  address.SetCity("Bonn");
  address.WriteToStore(storage.Storage());

  DestinationRecord read;
  read.GetPoiTypeRanges().Add(PoiTypeRange::Of(1, 2));  // emptied before reading
  read.ReadFromStore(storage.Storage());
  // The result combines both writes: the city comes from the address, the range from the earlier
  // destination. Ranges read back therefore need not belong to the destination written last.
  EXPECT_STREQ(read.GetCity(), "Bonn");
  ASSERT_EQ(read.GetPoiTypeRanges().GetSize(), 1);
  EXPECT_EQ(read.GetPoiTypeRanges().GetAt(0), PoiTypeRange::Of(12, 12));
}

TEST_F(DestinationStorageTest, ReadsOnlyTheWholeRangesTheFileHolds) {
  // Builds one 8-byte file entry, low byte first. Only the two low bytes of a bound are carried,
  // so bounds must stay below 65536; 300 becomes 2C 01 00 00.
  auto entry = [](std::uint32_t lower, std::uint32_t upper) {
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(lower), static_cast<std::uint8_t>(lower >> 8), 0, 0,
                                     static_cast<std::uint8_t>(upper), static_cast<std::uint8_t>(upper >> 8), 0, 0};
  };
  std::vector<std::uint8_t> twoAndAHalf = entry(1, 2);
  const std::vector<std::uint8_t> second = entry(300, 400);
  twoAndAHalf.insert(twoAndAHalf.end(), second.begin(), second.end());
  // Three stray bytes bring the file to 19, which is two whole entries and a rest that must be
  // ignored.
  twoAndAHalf.insert(twoAndAHalf.end(), {9, 9, 9});
  // The smaller of the stored count and the whole entries in the file decides how many ranges are
  // read. With 19 bytes the file holds 19 / 8 = 2, so a count of 5 gives two ranges and a count of
  // 1 gives one. The huge count would be -1 as a signed number, and its size in bytes does not fit
  // in 32 bits.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::uint32_t storedCount;
    std::vector<PoiTypeRange> expected;
  } cases[] = {
      {"count larger than the file", twoAndAHalf, 5, {PoiTypeRange::Of(1, 2), PoiTypeRange::Of(300, 400)}},
      {"huge count", twoAndAHalf, 0xFFFFFFFFu, {PoiTypeRange::Of(1, 2), PoiTypeRange::Of(300, 400)}},
      {"count smaller than the file", twoAndAHalf, 1, {PoiTypeRange::Of(1, 2)}},
      {"file shorter than one entry", {1, 2, 3}, 1, {}},
      {"count 0", twoAndAHalf, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(storage.Storage().WriteFile("DestPOIPoiTypeArray", c.file.data(), static_cast<std::uint32_t>(c.file.size())));
    ASSERT_TRUE(storage.Storage().WriteValue("DestPOIPoiTypeArraySize", c.storedCount));
    DestinationRecord read;
    read.ReadFromStore(storage.Storage());
    ASSERT_EQ(read.GetPoiTypeRanges().GetSize(), static_cast<int>(c.expected.size()));
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(read.GetPoiTypeRanges().GetAt(static_cast<int>(i)), c.expected[i]);
  }
  // No file at all.
  ASSERT_TRUE(storage.Storage().DeleteFile("DestPOIPoiTypeArray"));
  DestinationRecord read;
  read.ReadFromStore(storage.Storage());
  EXPECT_EQ(read.GetPoiTypeRanges().GetSize(), 0);
}

TEST_F(DestinationStorageTest, StoredValuesAreCutToTheMembersWidths) {
  // Numbers are stored with 32 bits and the members keep the low 16: 65535 reads as -1 in the
  // signed country code, 70000 becomes 70000 - 65536 = 4464, and 0x12345 becomes 0x2345. The flag
  // differs: 256 has a zero low byte, so it must be compared with zero before any narrowing.
  struct Case {
    const char* name;
    std::uint32_t stored;
  } cases[] = {{"DestCountryCode", 65535}, {"DestSlot", 70000}, {"DestCityClusterId", 0x12345},
               {"DestCityAdminNr", 0x10001}, {"DestReachableByCar", 256}};
  for (const Case& c : cases) ASSERT_TRUE(storage.Storage().WriteValue(c.name, c.stored));
  DestinationRecord read;
  read.ReadFromStore(storage.Storage());
  EXPECT_EQ(read.countryCode, -1);
  EXPECT_EQ(read.slot, 4464u);
  EXPECT_EQ(read.cityClusterId, 0x2345);
  EXPECT_EQ(read.cityAdminNumber, 1);
  EXPECT_TRUE(read.reachableByCar);  // any non-zero value
}

TEST_F(DestinationStorageTest, AnEmptyStorageGivesTheReadDefaults) {
  DestinationRecord read;
  // The members preset here differ from the values expected below, so each check proves that the
  // read replaced an old value although no name was stored.
  read.SetCity("old");
  read.origin = 17;
  read.countryCode = 49;
  read.reachableByCar = false;
  read.ReadFromStore(storage.Storage());
  EXPECT_STREQ(read.GetCity(), "");
  EXPECT_EQ(read.countryCode, -1);
  EXPECT_EQ(read.geocodeType, 255);
  EXPECT_EQ(read.origin, 0);  // the read default, unlike Clear's 255
  EXPECT_TRUE(read.reachableByCar);
  EXPECT_EQ(read.slot, 0u);
  EXPECT_EQ(read.GetPoiTypeRanges().GetSize(), 0);
}

}  // namespace
