// The address keyboard's completions from the contacts' addresses: the cities of the street
// already entered, the streets of the city, a window of them, and nothing without contacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "destination/freeinput/FreeTargetController.h"
#include "destination/screens/AddressKeyboardController.h"
#include "destination/stores/ContactsDatabase.h"
#include "foundation/String.h"

namespace {

// A minimal contacts reader: the index is filled by hand, as if the device had contacts.
class ContactsWithAddresses : public ContactsDatabase {
 public:
  ContactsWithAddresses() : ContactsDatabase(nullptr) {
    GetIndex().AddAddress(String("Bonn"), String("Markt"));
    GetIndex().AddAddress(String("Berlin"), String("Unter den Linden"));
    GetIndex().AddAddress(String("Bremen"), String("Markt"));
    GetIndex().AddAddress(String("Bremen"), String("Schlachte"));
  }
};

TEST(AddressKeyboardMatchesTest, ContactsOfferCitiesOfTheStreetAndStreetsOfTheCity) {
  FreeTargetController freeInput;
  ContactsWithAddresses contacts;
  freeInput.SetContactsReader(&contacts);
  AddressKeyboardController input;
  input.SetFreeTarget(&freeInput);
  IKeyboardResultSource& matches = input.GetMatchSource();
  struct Case {
    const char* spec;
    const char* street;
    const char* city;
    const char* prefix;
    int first;
    int count;
    std::vector<std::string> expected;
    int total;
  } cases[] = {
      {"AlphaBig,City,900", "Markt", "", "B", 0, 10, {"Bonn", "Bremen"}, 2},
      {"AlphaBig,City,900", "", "", "B", 0, 10, {"Berlin", "Bonn", "Bremen"}, 3},
      {"AlphaBig,City,900", "Nirgendwo", "", "B", 1, 1, {"Bonn"}, 3},
      {"AlphaBig,City,900", "", "", "B", 3, 10, {}, 3},
      {"AlphaBig,City,900", "", "", "B", 7, 10, {}, 3},
      {"AlphaBig,City,900", "", "", "B", -1, 10, {}, 3},
      {"AlphaBig,City,900", "", "", "B", 0, 0, {}, 3},
      {"AlphaBig,Street,901", "", "Bremen", "", 0, 10, {"Markt", "Schlachte"}, 2},
      {"Symbolic,ZipCode,902", "", "", "", 0, 10, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spec) + " " + c.prefix + " from " + std::to_string(c.first));
    freeInput.street = String(c.street);
    freeInput.city = String(c.city);
    input.SetBlockMode(c.spec);
    std::vector<std::string> got;
    EXPECT_EQ(matches.GetMatches(c.prefix, c.first, c.count, got), static_cast<int>(c.expected.size()));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(matches.CountMatches(c.prefix), c.total);
  }
  // Without a contacts reader nothing matches.
  freeInput.SetContactsReader(nullptr);
  input.SetBlockMode("AlphaBig,City,900");
  std::vector<std::string> got;
  EXPECT_EQ(matches.CountMatches("B"), 0);
  EXPECT_EQ(matches.GetMatches("B", 0, 5, got), 0);
}

}  // namespace
