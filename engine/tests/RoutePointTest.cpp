/*
 * Checks RoutePoint from the outside: texts and numbers go in through setters and public fields
 * and are read back after a cut, a clear, a copy, a sort or a change of case. Each test makes its
 * own points, so the tests share no state. The order of calls inside a test matters for the
 * alternative city name, which is weighed against the city the point holds at that moment. The
 * name and the two info texts also have a state apart from empty: a null pointer until they are
 * first set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/RoutePoint.h"

namespace {

TEST(RoutePointTest, TextFieldsKeepOneCharacterLessThanTheirSize) {
  // Sixty characters are more than any row keeps, so each setter has to cut. A row keeps one less
  // than its field's size, which leaves room for the closing zero.
  const std::string sixty(60, 's');
  RoutePoint p;
  struct Case {
    void (RoutePoint::*set)(const char*);
    const char* (RoutePoint::*get)() const;
    std::size_t kept;
  } cases[] = {
      {&RoutePoint::SetStreet, &RoutePoint::GetStreet, 49},
      {&RoutePoint::SetSideStreet, &RoutePoint::GetSideStreet, 49},
      {&RoutePoint::SetCity, &RoutePoint::GetCity, 49},
      {&RoutePoint::SetCityPart, &RoutePoint::GetCityPart, 49},
      {&RoutePoint::SetMapCityText, &RoutePoint::GetMapCityText, 49},
      {&RoutePoint::SetOrder1Area, &RoutePoint::GetOrder1Area, 49},
      {&RoutePoint::SetAreaText2, &RoutePoint::GetAreaText2, 49},
      {&RoutePoint::SetOfficialStreetName, &RoutePoint::GetOfficialStreetName, 49},
      {&RoutePoint::SetZip, &RoutePoint::GetZip, 11},
      {&RoutePoint::SetHouseNumber, &RoutePoint::GetHouseNumber, 7},
      {&RoutePoint::SetName, &RoutePoint::GetName, 49},
      {&RoutePoint::SetInfo1, &RoutePoint::GetInfo1, 49},
      {&RoutePoint::SetInfo2, &RoutePoint::GetInfo2, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    (p.*c.set)(sixty.c_str());
    EXPECT_EQ(std::string((p.*c.get)()), sixty.substr(0, c.kept));
    (p.*c.set)(nullptr);
    // Null empties a field; it does not bring the name or the info texts back to a null pointer.
    EXPECT_STREQ((p.*c.get)(), "");
  }
}

TEST(RoutePointTest, ClearEmptiesAndKeepsTheHeapTexts) {
  RoutePoint p;
  EXPECT_EQ(p.GetName(), nullptr);
  EXPECT_EQ(p.GetInfo1(), nullptr);
  EXPECT_EQ(p.GetInfo2(), nullptr);
  EXPECT_EQ(p.reachableByCar, 1);
  EXPECT_EQ(p.countryCode, -1);
  EXPECT_EQ(p.slot, -1);

  p.SetName("Dom");
  p.SetInfo2("0221 123");
  p.SetCity("Koeln");
  p.countryCode = 49;
  p.rank = 7;
  p.reachableByCar = 0;
  p.poiTypeId = 12;
  p.AddMapReference(1, 2, 3);
  p.Clear();
  EXPECT_STREQ(p.GetName(), "");
  // The second info text is cleared to "0", not to an empty text as the name is.
  EXPECT_STREQ(p.GetInfo2(), "0");
  EXPECT_EQ(p.GetInfo1(), nullptr);  // never set, still none
  EXPECT_STREQ(p.GetCity(), "");
  EXPECT_EQ(p.countryCode, -1);
  EXPECT_EQ(p.rank, 0);
  EXPECT_EQ(p.reachableByCar, 1);
  EXPECT_EQ(p.poiTypeId, 12);  // not touched
  EXPECT_TRUE(p.GetMapReferences().empty());
}

TEST(RoutePointTest, SuburbIsKeptOnlyWhenItDiffersFromTheCity) {
  RoutePoint p;
  p.SetCity("Berlin");
  p.SetAltCityName("Berlin");
  EXPECT_STREQ(p.GetSuburb(), "");
  p.SetAltCityName("Spandau");
  EXPECT_STREQ(p.GetSuburb(), "Spandau");
  // A name equal to the city is ignored, not stored as empty: the earlier suburb stays.
  p.SetAltCityName("Berlin");
  EXPECT_STREQ(p.GetSuburb(), "Spandau");
}

TEST(RoutePointTest, AssignCopiesTheAddressButNotTheMapIdentifiers) {
  RoutePoint from;
  from.SetCity("Hamburg");
  from.SetMapCityText("HAMBURG");
  from.SetAltCityName("Altona");
  from.SetStreet("Elbchaussee");
  from.SetSideStreet("Hohenzollernring");
  from.SetHouseNumber("12a");
  from.SetZip("22763");
  from.SetName("Museum");
  from.countryCode = 49;
  from.latitude = 53.5;
  from.longitude = 9.9;
  from.reachableByCar = 0;
  from.spareId = 5;
  from.rank = 3;
  from.poiTypeId = 77;
  from.slot = 4;
  from.cityClusterId = 8;
  from.AddMapReference(1, 2, 3);
  from.AddMapReference(4, 5, 6);

  RoutePoint to;
  to.SetCity("Altona");  // the suburb is compared with this city, before the city is copied
  to.SetInfo1("old info");
  to.AddMapReference(9, 9, 9);
  to.Assign(from);
  EXPECT_STREQ(to.GetCity(), "Hamburg");
  // Altona equals the city the target held when the suburb arrived, so it was dropped, although
  // the city now reads Hamburg.
  EXPECT_STREQ(to.GetSuburb(), "");
  EXPECT_STREQ(to.GetMapCityText(), "HAMBURG");
  EXPECT_STREQ(to.GetStreet(), "Elbchaussee");
  EXPECT_STREQ(to.GetSideStreet(), "");
  EXPECT_STREQ(to.GetHouseNumber(), "12a");
  EXPECT_STREQ(to.GetZip(), "22763");
  EXPECT_STREQ(to.GetName(), "Museum");
  EXPECT_STREQ(to.GetInfo1(), "");  // the other has none
  EXPECT_EQ(to.GetInfo2(), nullptr);
  EXPECT_EQ(to.countryCode, 49);
  EXPECT_DOUBLE_EQ(to.latitude, 53.5);
  EXPECT_DOUBLE_EQ(to.longitude, 9.9);
  EXPECT_EQ(to.reachableByCar, 0);
  EXPECT_EQ(to.spareId, 5);
  EXPECT_EQ(to.rank, 3);
  // The source's 77, 4 and 8 must not come across.
  EXPECT_EQ(to.poiTypeId, 0);
  EXPECT_EQ(to.slot, -1);
  EXPECT_EQ(to.cityClusterId, -1);
  // The target's own reference (9,9,9) is gone: the list is replaced, not extended, and keeps the
  // source's order.
  EXPECT_EQ(to.GetMapReferences(), (std::vector<MapReference>{{1, 2, 3}, {4, 5, 6}}));
}

TEST(RoutePointTest, SortsByRankThenCityThenStreet) {
  // Each key has to decide somewhere: rank puts B after C, the city puts A before C, and the
  // street parts the two A rows.
  struct Point {
    int rank;
    const char* city;
    const char* street;
  } points[] = {{2, "B", "x"}, {1, "C", "x"}, {1, "A", "y"}, {1, "A", "x"}};
  std::vector<std::unique_ptr<RoutePoint>> owned;
  std::vector<RoutePoint*> order;
  for (const Point& p : points) {
    owned.push_back(std::make_unique<RoutePoint>());
    owned.back()->rank = p.rank;
    owned.back()->SetCity(p.city);
    owned.back()->SetStreet(p.street);
    order.push_back(owned.back().get());
  }
  // CompareForSort answers a signed number, while std::sort needs a strict less-than, so equal
  // points must give false.
  std::sort(order.begin(), order.end(),
            [](const RoutePoint* a, const RoutePoint* b) { return RoutePoint::CompareForSort(a, b) < 0; });
  std::vector<std::string> got;
  for (const RoutePoint* p : order) got.push_back(std::to_string(p->rank) + p->GetCity() + p->GetStreet());
  EXPECT_EQ(got, (std::vector<std::string>{"1Ax", "1Ay", "1Cx", "2Bx"}));
}

TEST(RoutePointTest, TitleCasesItsNames) {
  RoutePoint p;
  p.SetCity("MUEHLHEIM AN DER RUHR");
  // The texts are single bytes in Latin-1, where these capital and small letters lie 0x20 apart:
  // DC becomes FC. A hex escape takes in every hex digit that follows, so a letter from A to F
  // directly after one would change the character.
  p.SetMapCityText("M\xDCLHEIM");
  p.SetAltCityName("SPELDORF;1");
  p.SetStreet("AM KAMP");
  p.SetOfficialStreetName("AM KAMP");
  p.SetOrder1Area("NORDRHEIN-WESTFALEN");
  p.SetAreaText2("RUHRGEBIET");
  p.SetSideStreet("HAUPTSTR");  // not title-cased
  p.TitleCaseTexts();           // no name yet: nothing to do for it
  // Words such as an, der and am stay small inside a name, but the first word gets its capital, as
  // in Am Kamp below.
  EXPECT_STREQ(p.GetCity(), "Muehlheim an der Ruhr");
  EXPECT_STREQ(p.GetMapCityText(), "M\xFClheim");
  EXPECT_STREQ(p.GetSuburb(), "Speldorf");
  EXPECT_STREQ(p.GetStreet(), "Am Kamp");
  EXPECT_STREQ(p.GetOfficialStreetName(), "Am Kamp");
  EXPECT_STREQ(p.GetOrder1Area(), "Nordrhein-Westfalen");
  EXPECT_STREQ(p.GetAreaText2(), "Ruhrgebiet");
  EXPECT_STREQ(p.GetSideStreet(), "HAUPTSTR");
  p.SetName("CAF\xC9 AM MARKT");
  p.TitleCaseTexts();
  EXPECT_STREQ(p.GetName(), "Caf\xE9 am Markt");
}

}  // namespace
