#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/LetterFolding.h"

namespace {

TEST(LetterFolding, GroupsOfCapitals) {
  struct Case {
    unsigned char c;
    int group;
    int expected;
  };
  const Case cases[] = {
      {0xC9, -1, 2}, {0xC9, 1, -1}, {0xC9, 2, 2},    // E-acute
      {'B', -1, -1}, {0, -1, -1},   {' ', -1, 0},    // plain B, terminator, blank
      {0xB0, -1, 0}, {0xB4, 0, 0},  {0xC4, -1, 1},   // degree sign, acute accent, A-umlaut
      {0xD8, -1, 4}, {0xDC, -1, 5}, {0xD1, -1, 6},   // O-stroke, U-umlaut, N-tilde
      {0xDD, -1, 7}, {'Y', -1, 7},  {0xD0, -1, 8},   // Y-acute, Y, Eth
      {0xC7, -1, 9}, {0xDF, -1, 10}, {0xE4, -1, -1}, // C-cedilla, sharp s, small a-umlaut
      {'A', 11, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.c} << " in " << c.group);
    EXPECT_EQ(GetLetterGroup(c.c, c.group), c.expected);
  }
}

int Compare(const char* a, const char* b) { return CompareFoldedNames(&a, &b); }

TEST(LetterFolding, CompareFoldedNamesRules) {
  EXPECT_GT(Compare("49#Z\xFC", "49#Za"), 0);                  // u-umlaut folds to U, after A
  EXPECT_EQ(Compare("1#\xC4gypten", "2#Aachen"), 0);           // A-umlaut against A: equal whatever follows
  EXPECT_LT(Compare("x#Ab", "y#Abc"), 0);                      // prefix first
  EXPECT_GT(Compare("x#Abc", "y#Ab"), 0);
  EXPECT_LT(Compare("#stra\xDF" "e", "#STRASSE"), 0);          // sharp s counts as one S, then E meets S
  EXPECT_LT(Compare("#Bar", "#Cello"), 0);
  EXPECT_EQ(Compare("#\xC9toile", "#Etoile"), 0);
  EXPECT_EQ(Compare("Zebra", "Apfel"), 0);                     // without "#" both are empty
}

TEST(LetterFolding, SortsAccentedCountryNames) {
  std::vector<const char*> names = {"43#\xD6sterreich", "49#Deutschland", "33#France", "385#Hrvatska",
                                    "420#\xC8vora", "46#Sverige", "36#Magyarorsz\xE1g", "45#Danmark"};
  std::qsort(names.data(), names.size(), sizeof(const char*), CompareFoldedNames);
  std::vector<std::string> sorted(names.begin(), names.end());
  const std::vector<std::string> expected = {"45#Danmark", "49#Deutschland", "420#\xC8vora", "33#France",
                                             "385#Hrvatska", "36#Magyarorsz\xE1g", "43#\xD6sterreich",
                                             "46#Sverige"};
  EXPECT_EQ(sorted, expected);
}

}  // namespace
