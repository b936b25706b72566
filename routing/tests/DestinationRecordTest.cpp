/*
 * Checks a destination record on its own, without any storage: its starting values, how its
 * setters cut long texts, how a house number is taken out of a street, how copies stay
 * independent, and how a list owns the records put into it. The broader checks are tables of cases
 * run through one loop, with SCOPED_TRACE showing a value of the failing case. Every test builds
 * its own records, so no state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "routing/DestinationList.h"
#include "routing/DestinationRecord.h"

namespace {

// Clear resets only part of a record. The city, the three arrays and countryCode go back to their
// starting values, while streetSearchPossible, isDummy and poiValue keep what was set, so code
// that reuses a cleared record still sees those three.
TEST(DestinationRecordTest, ConstructionAndClear) {
  DestinationRecord r;
  EXPECT_EQ(r.countryCode, -1);
  EXPECT_EQ(r.geocodeType, 255);
  EXPECT_EQ(r.origin, 255);
  EXPECT_EQ(r.regionCode, -1);
  EXPECT_TRUE(r.reachableByCar);
  EXPECT_TRUE(r.streetSearchPossible);
  EXPECT_FALSE(r.isDummy);

  r.SetCity("Bonn");
  r.SetPoiTypeId(7);
  r.AddMapRef({1, 0, 20, 2, 5});
  r.sguNumbers.Add(11);
  r.countryCode = 49;
  r.streetSearchPossible = false;
  r.isDummy = true;
  r.poiValue = 5;
  r.Clear();
  EXPECT_STREQ(r.GetCity(), "");
  EXPECT_EQ(r.GetPoiTypeRanges().GetSize(), 0);
  EXPECT_EQ(r.GetMapRefCount(), 0);
  EXPECT_EQ(r.sguNumbers.GetSize(), 0);
  EXPECT_EQ(r.countryCode, -1);
  EXPECT_FALSE(r.streetSearchPossible);  // not touched by Clear
  EXPECT_TRUE(r.isDummy);
  EXPECT_EQ(r.poiValue, 5);
}

TEST(DestinationRecordTest, SettersCutToTheFieldAndNullEmpties) {
  const std::string longText(300, 'x');
  DestinationRecord r;
  // Pairs each setter with its getter through member pointers. The kept counts leave out the
  // terminating zero, and the longest is 254, so the 300 characters of longText overrun every
  // field.
  struct Case {
    void (DestinationRecord::*set)(const char*);
    const char* (DestinationRecord::*get)() const;
    std::size_t kept;
  } cases[] = {
      {&DestinationRecord::SetStreet, &DestinationRecord::GetStreet, 49},
      {&DestinationRecord::SetSideStreet, &DestinationRecord::GetSideStreet, 49},
      {&DestinationRecord::SetCity, &DestinationRecord::GetCity, 49},
      {&DestinationRecord::SetZip, &DestinationRecord::GetZip, 11},
      {&DestinationRecord::SetHouseNumber, &DestinationRecord::GetHouseNumber, 7},
      {&DestinationRecord::SetName, &DestinationRecord::GetName, 49},
      {&DestinationRecord::SetSuburb, &DestinationRecord::GetSuburb, 49},
      {&DestinationRecord::SetRegionCodeData, &DestinationRecord::GetRegionCodeData, 49},
      {&DestinationRecord::SetPoiAdditionalInfo, &DestinationRecord::GetPoiAdditionalInfo, 254},
      {&DestinationRecord::SetPoiTelephoneNumber, &DestinationRecord::GetPoiTelephoneNumber, 254},
      {&DestinationRecord::SetOrder1, &DestinationRecord::GetOrder1, 49},
      {&DestinationRecord::SetCountry, &DestinationRecord::GetCountry, 49},
      {&DestinationRecord::SetCityName, &DestinationRecord::GetCityName, 49},
      {&DestinationRecord::SetCitySuburbName, &DestinationRecord::GetCitySuburbName, 49},
      {&DestinationRecord::SetCityExonymName, &DestinationRecord::GetCityExonymName, 49},
      {&DestinationRecord::SetStreetName, &DestinationRecord::GetStreetName, 49},
      {&DestinationRecord::SetStreetOfficialName, &DestinationRecord::GetStreetOfficialName, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    (r.*c.set)(longText.c_str());
    // The front of the text survives the cut: a zip of 300 characters comes back as its first 11.
    EXPECT_EQ(std::string((r.*c.get)()), longText.substr(0, c.kept));
    (r.*c.set)("ok");
    // A short text after a full field shows that nothing of the longer one is left behind it.
    EXPECT_STREQ((r.*c.get)(), "ok");
    (r.*c.set)(nullptr);
    EXPECT_STREQ((r.*c.get)(), "");
  }
}

// The first digit decides the split. With text before it, that text is the street and everything
// from the digit on is the number. With only separators before it, the number ends at the next
// separator and the rest becomes the street. Digits beyond the seventh are dropped, not handed
// back to the street: "1234567890 Weg" gives "1234567" and "Weg".
TEST(DestinationRecordTest, SplitsTheHouseNumberFromTheStreet) {
  struct Case {
    const char* street;
    const char* expectedStreet;
    const char* expectedNumber;
  } cases[] = {
      {"Hauptstr. 12a", "Hauptstr.", "12a"},
      {"12 , Main Road", "Main Road", "12"},
      {"  ,Hauptstr.,  7", "Hauptstr.", "7"},             // leading and trailing separators
      {"Hauptstr.12", "Hauptstr.", "12"},
      {"12", "", "12"},
      {"Am Ring 123456789", "Am Ring", "1234567"},         // the house number keeps 7 characters
      {"1234567890 Weg", "Weg", "1234567"},
      {"Strasse des 17. Juni 5", "Strasse des", "17. Jun"},  // everything from the first digit
      {"Hauptstrasse", "Hauptstrasse", "old"},             // no digit: nothing changes
      {" , ,", " , ,", "old"},                             // only separators
      {"", "", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.street);
    DestinationRecord r;
    r.SetStreet(c.street);
    // A preset number tells a split that wrote nothing from one that wrote an empty number.
    r.SetHouseNumber("old");
    r.SplitHouseNumberFromStreet();
    EXPECT_STREQ(r.GetStreet(), c.expectedStreet);
    EXPECT_STREQ(r.GetHouseNumber(), c.expectedNumber);
  }
}

TEST(DestinationRecordTest, CopiesEveryMemberAndTheArrays) {
  const MapRef objectA{1, 0, 20, 2, 5};
  const MapRef objectB{1, 1, 21, 0, 9};
  DestinationRecord r;
  r.SetStreet("Elbchaussee");
  r.SetSuburb("Altona");
  r.SetRegionCodeData("HH");
  r.SetStreetOfficialName("Elbchaussee");
  // Set away from the starting value of -1, as streetSearchPossible below is from true, so a
  // member left out of the copy shows up.
  r.regionCode = 2;
  r.forceSideStreet = true;
  r.isDummy = true;
  r.streetSearchPossible = false;
  r.poiValue = 77;
  r.latitude = 53.55;
  r.SetPoiTypeId(300);
  r.GetPoiTypeRanges().Add(PoiTypeRange::Of(10, 20));
  r.AddMapRef(objectA);
  r.AddMapRef(objectB);
  r.sguNumbers.Add(5);

  DestinationRecord copy(r);
  DestinationRecord assigned;
  // The target starts with contents of its own, because CopyAssign must replace and not merge: the
  // city ends empty and the reference count is 2, not 3.
  assigned.SetCity("Other");
  assigned.AddMapRef(objectB);
  assigned.CopyAssign(r);
  for (const DestinationRecord* c : {&copy, &assigned}) {
    EXPECT_STREQ(c->GetStreet(), "Elbchaussee");
    EXPECT_STREQ(c->GetSuburb(), "Altona");
    EXPECT_STREQ(c->GetRegionCodeData(), "HH");
    EXPECT_STREQ(c->GetStreetOfficialName(), "Elbchaussee");
    EXPECT_STREQ(c->GetCity(), "");
    EXPECT_EQ(c->regionCode, 2);
    EXPECT_TRUE(c->forceSideStreet);
    EXPECT_TRUE(c->isDummy);
    EXPECT_FALSE(c->streetSearchPossible);
    EXPECT_EQ(c->poiValue, 77);
    EXPECT_DOUBLE_EQ(c->latitude, 53.55);
    EXPECT_EQ(c->GetPoiTypeRanges(), r.GetPoiTypeRanges());
    ASSERT_EQ(c->GetMapRefCount(), 2);
    // Copies of the references, not pointers to the original's.
    ASSERT_NE(c->GetMapRefAt(0), nullptr);
    EXPECT_NE(c->GetMapRefAt(0), r.GetMapRefAt(0));
    EXPECT_EQ(*c->GetMapRefAt(0), objectA);
    EXPECT_EQ(*c->GetMapRefAt(1), objectB);
    EXPECT_EQ(c->sguNumbers, r.sguNumbers);
  }
}

TEST(DestinationRecordTest, PoiTypeRangesAndMapReferences) {
  DestinationRecord r;
  r.GetPoiTypeRanges().Add(PoiTypeRange::Of(1, 9));
  // Replaces the range added above with a single one whose two ends are the id. The id has its top
  // bit set, so widening it as a signed number would fill the high half of the 64-bit bound.
  r.SetPoiTypeId(0xFFFFFFFFu);
  ASSERT_EQ(r.GetPoiTypeRanges().GetSize(), 1);
  EXPECT_EQ(r.GetPoiTypeRanges().GetAt(0), PoiTypeRange::Of(0xFFFFFFFFu, 0xFFFFFFFFu));
  EXPECT_EQ(r.GetPoiTypeRanges().GetAt(0).upper, 0xFFFFFFFFull);  // high word 0

  const MapRef object{1, 2, 20, 3, 7};
  EXPECT_EQ(r.AddMapRef(object), 0);
  // An empty reference is stored and counted like any other; the return value is the index of the
  // new entry.
  EXPECT_EQ(r.AddMapRef({}), 1);
  EXPECT_EQ(r.GetMapRefCount(), 2);
  ASSERT_NE(r.GetMapRefAt(0), nullptr);
  EXPECT_EQ(*r.GetMapRefAt(0), object);
  EXPECT_EQ(r.GetMapRefAt(2), nullptr);   // index equal to the count
  EXPECT_EQ(r.GetMapRefAt(-1), nullptr);  // negative
  r.ClearMapRefs();
  EXPECT_EQ(r.GetMapRefCount(), 0);
}

TEST(DestinationListTest, OwnsItsRecords) {
  DestinationList list;
  EXPECT_EQ(list.GetCount(), 0);
  DestinationRecord mine;
  mine.SetCity("Bonn");
  list.AddCopy(mine);
  mine.SetCity("Changed");
  auto* given = new DestinationRecord;
  given->SetCity("Koeln");
  // Add takes over this very pointer, so the test neither deletes it nor uses it after RemoveAll.
  list.Add(given);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_STREQ(list.GetAt(0)->GetCity(), "Bonn");  // a copy: the caller's record is its own
  EXPECT_EQ(list.GetAt(1), given);
  list.RemoveAll();  // deletes both (the sanitizer build checks)
  EXPECT_EQ(list.GetCount(), 0);
  list.AddCopy(mine);
  EXPECT_EQ(list.GetCount(), 1);
}

}  // namespace
