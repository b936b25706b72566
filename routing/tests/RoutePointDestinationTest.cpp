// Route points to and from destination records.
#include <gtest/gtest.h>

#include "engine/RoutePoint.h"
#include "routing/DestinationRecord.h"

namespace {

// Fills a destination with distinct values and checks where each ends up in the point, so that two
// swapped fields would be noticed.
TEST(RoutePointDestinationTest, SetFromDestination) {
  DestinationRecord d;
  d.SetCity("Hamburg");
  d.SetSuburb("Altona");
  d.SetStreet("Elbchaussee");
  d.SetStreetOfficialName("Elbchaussee (B431)");
  d.SetSideStreet("Hohenzollernring");
  d.SetOrder1("Hamburg");
  d.SetZip("22763");
  d.SetHouseNumber("12a");
  d.SetName("Museum");
  d.countryCode = 49;
  d.latitude = 53.55;
  d.longitude = 9.93;
  d.cityClusterId = 1200;
  d.cityAdminNumber = 34;
  d.slot = 6;
  d.reachableByCar = false;
  d.sguNumbers.Add(501);
  d.sguNumbers.Add(502);
  d.streetSearchPossible = false;

  RoutePoint p;
  p.SetCity("Altona");  // the suburb is compared with the point's city before the city is copied
  p.SetFromDestination(d);
  EXPECT_STREQ(p.GetCity(), "Hamburg");
  // The suburb equals the city the point held before the call, so it is dropped. The result thus
  // depends on the point's old content and not on the destination alone.
  EXPECT_STREQ(p.GetSuburb(), "");
  EXPECT_STREQ(p.GetStreet(), "Elbchaussee");
  EXPECT_STREQ(p.GetOfficialStreetName(), "Elbchaussee (B431)");
  EXPECT_STREQ(p.GetSideStreet(), "Hohenzollernring");
  EXPECT_STREQ(p.GetOrder1Area(), "Hamburg");
  EXPECT_STREQ(p.GetZip(), "22763");
  EXPECT_STREQ(p.GetHouseNumber(), "12a");
  EXPECT_STREQ(p.GetName(), "Museum");
  EXPECT_EQ(p.countryCode, 49);
  EXPECT_DOUBLE_EQ(p.latitude, 53.55);
  EXPECT_DOUBLE_EQ(p.longitude, 9.93);
  EXPECT_EQ(p.cityClusterId, 1200);
  EXPECT_EQ(p.cityAdminNumber, 34);
  EXPECT_EQ(p.slot, 6);
  // The point holds this flag as a number, so false arrives as 0.
  EXPECT_EQ(p.reachableByCar, 0);
  EXPECT_EQ(p.sguIds.GetSize(), 2);
  // The second id is checked to show that the order is kept.
  EXPECT_EQ(p.sguIds[1], 502u);
  EXPECT_EQ(p.streetSearchPossible, 0);

  RoutePoint fresh;  // a point with another city keeps the suburb
  fresh.SetFromDestination(d);
  // The new point's city is not "Altona" when the comparison is made, so the suburb stays.
  EXPECT_STREQ(fresh.GetSuburb(), "Altona");
}

TEST(RoutePointDestinationTest, StoreToDestination) {
  RoutePoint p;
  p.SetCity("Koeln");
  // The alternative city name is what the destination receives as its suburb.
  p.SetAltCityName("Deutz");
  p.SetStreet("Rheinufer");
  p.SetOfficialStreetName("Konrad-Adenauer-Ufer");
  p.SetSideStreet("Domstrasse");
  p.SetHouseNumber("3");
  p.SetZip("50668");
  p.SetOrder1Area("Nordrhein-Westfalen");
  // This text ends up as the destination's additional POI information, not as its name, which
  // stays empty here.
  p.SetInfo1("Dom");
  p.countryCode = 49;
  p.latitude = 50.94;
  p.longitude = 6.96;
  p.cityClusterId = 77;
  p.cityAdminNumber = 5;
  p.slot = 2;
  p.reachableByCar = 0;
  // The point knows a single type id, while the destination holds ranges, so the id is stored as a
  // range with both ends equal: 4711 to 4711.
  p.poiTypeId = 4711;
  p.poiValue = -3;
  p.sguIds.Add(9);
  p.streetSearchPossible = 1;

  DestinationRecord d;
  // The old values show that storing also overwrites fields for which the point has nothing to
  // give: name and telephone number must end up empty.
  d.SetName("stale");
  d.SetPoiTelephoneNumber("stale");
  // The old range must be replaced. If the new one were added to it, the size checked below would
  // be 2.
  d.GetPoiTypeRanges().Add(PoiTypeRange::Of(1, 2));
  // Set to the opposite of the point's value so that the store has to change it.
  d.streetSearchPossible = false;
  p.StoreToDestination(d);
  EXPECT_STREQ(d.GetCity(), "Koeln");
  EXPECT_STREQ(d.GetSuburb(), "Deutz");
  EXPECT_STREQ(d.GetStreet(), "Rheinufer");
  EXPECT_STREQ(d.GetStreetOfficialName(), "Konrad-Adenauer-Ufer");
  EXPECT_STREQ(d.GetSideStreet(), "Domstrasse");
  EXPECT_STREQ(d.GetHouseNumber(), "3");
  EXPECT_STREQ(d.GetZip(), "50668");
  EXPECT_STREQ(d.GetOrder1(), "Nordrhein-Westfalen");
  EXPECT_STREQ(d.GetName(), "");                // a point without name
  EXPECT_STREQ(d.GetPoiAdditionalInfo(), "Dom");
  EXPECT_STREQ(d.GetPoiTelephoneNumber(), "");  // none
  EXPECT_EQ(d.countryCode, 49);
  EXPECT_DOUBLE_EQ(d.latitude, 50.94);
  EXPECT_DOUBLE_EQ(d.longitude, 6.96);
  EXPECT_EQ(d.cityClusterId, 77);
  EXPECT_EQ(d.cityAdminNumber, 5);
  EXPECT_EQ(d.slot, 2u);
  EXPECT_FALSE(d.reachableByCar);
  // This has to stop the test on failure, because the next line reads element 0.
  ASSERT_EQ(d.GetPoiTypeRanges().GetSize(), 1);
  EXPECT_EQ(d.GetPoiTypeRanges().GetAt(0), PoiTypeRange::Of(4711, 4711));
  EXPECT_EQ(d.poiValue, -3);
  EXPECT_EQ(d.sguNumbers.GetSize(), 1);
  EXPECT_TRUE(d.streetSearchPossible);
}

// Both copies go into new objects, so a matching field can only have travelled through the point.
TEST(RoutePointDestinationTest, ThereAndBackKeepsTheAddress) {
  DestinationRecord d;
  d.SetCity("M\xFCnchen");
  // The literal is split because a hex escape takes in all hex digits that follow, and "e" is one
  // of them. The names hold single Latin-1 bytes, which must pass through unaltered.
  d.SetStreet("Leopoldstra\xDF" "e");
  d.SetHouseNumber("1234567");
  d.SetZip("80802");
  d.SetName("Siegestor");
  d.countryCode = 49;
  d.latitude = 48.15;
  d.longitude = 11.58;
  RoutePoint p;
  p.SetFromDestination(d);
  DestinationRecord back;
  p.StoreToDestination(back);
  EXPECT_STREQ(back.GetCity(), d.GetCity());
  EXPECT_STREQ(back.GetStreet(), d.GetStreet());
  EXPECT_STREQ(back.GetHouseNumber(), d.GetHouseNumber());
  EXPECT_STREQ(back.GetZip(), d.GetZip());
  EXPECT_STREQ(back.GetName(), d.GetName());
  EXPECT_EQ(back.countryCode, d.countryCode);
  // The comparison allows only a few units in the last place, so a coordinate passed through a
  // float on the way would fail.
  EXPECT_DOUBLE_EQ(back.latitude, d.latitude);
  EXPECT_DOUBLE_EQ(back.longitude, d.longitude);
}

}  // namespace
