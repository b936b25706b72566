#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/CountryLevel.h"
#include "support/MapServerFixture.h"
#include "support/NameIndexMaps.h"

namespace {

IndexedCountry Country(std::uint8_t code, bool withIndex = true) {
  IndexedCountry c{.code = code};
  if (withIndex) c.places = {{"ORT", Place(1)}};
  return c;
}

class CountryLevelTest : public ::testing::Test {
 protected:
  std::vector<std::string> Items(int first, int last, std::vector<int>* codes = nullptr) {
    DestinationList list;
    level.FetchItems(&list, first, last);
    EXPECT_TRUE(level.IsDone());
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
      names.push_back(list.GetAt(i)->GetCountry());
      if (codes != nullptr) codes->push_back(list.GetAt(i)->countryCode);
    }
    return names;
  }
  int Count() {
    int count = -1;
    level.CountMatches(&count);
    return count;
  }
  std::string Next() {
    std::vector<std::uint8_t> chars;
    level.ListNextChars(&chars);
    return std::string(chars.begin(), chars.end());
  }

  // File 0: Germany, Austria without a place index, Switzerland. File 1: Liechtenstein, Germany
  // again, 48 and 50, which the name map names DEUTSCHLAND and DEUTSCH.
  ServerHarness harness{{BuildIndexedMap({Country(49), Country(43, false), Country(41)}),
                         BuildIndexedMap({Country(75), Country(49), Country(48), Country(50), Country(44)})}};
  CountryLevel level{&harness.server};
  const std::map<int, std::string> names = {{49, "DEUTSCHLAND"}, {48, "DEUTSCHLAND"},   {75, "LIECHTENSTEIN"},
                                            {41, "SCHWEIZ"},     {43, "\xD6STERREICH"}, {50, "DEUTSCH"}};
};

// Each searchable country once, with the code of the file that named it first; a name that
// begins one added before is a country of its own; countries without a place index or a name
// are left out. Listed depth first, children by the high bits of their character, newest first.
TEST_F(CountryLevelTest, EveryCountryOnceInTrieOrder) {
  level.SetNameMap(names);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(Next(), "LDS");
  std::vector<int> codes;
  EXPECT_EQ(Items(0, 10, &codes), (std::vector<std::string>{"LIECHTENSTEIN", "DEUTSCH", "DEUTSCHLAND", "SCHWEIZ"}));
  EXPECT_EQ(codes, (std::vector<int>{75, 50, 49, 41}));
  EXPECT_EQ(Items(1, 2), (std::vector<std::string>{"DEUTSCH", "DEUTSCHLAND"}));
  EXPECT_TRUE(Items(4, 10).empty());
}

// Characters are looked up as given; one that no name continues changes nothing.
TEST_F(CountryLevelTest, TypingDeletingAndTexts) {
  level.SetNameMap(names);
  level.TypeChar('d');
  EXPECT_STREQ(level.GetText(), "");
  for (const char c : std::string("DEUX")) level.TypeChar(static_cast<std::uint8_t>(c));
  EXPECT_TRUE(level.IsDone());
  EXPECT_STREQ(level.GetText(), "DEU");
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Next(), "T");
  level.DeleteChar();
  level.DeleteChar();
  level.DeleteChar();
  level.DeleteChar();  // at the start: nothing to delete
  EXPECT_STREQ(level.GetText(), "");
  EXPECT_EQ(Count(), 4);

  // Only the first three characters match: they stay, and nothing is offered.
  level.SetText("LIEBE");
  EXPECT_STREQ(level.GetText(), "LIE");
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Next(), "");
  EXPECT_TRUE(Items(0, 10).empty());
  level.TypeChar('C');
  EXPECT_STREQ(level.GetText(), "LIE");
  // Deleting goes back to the candidates of the text kept.
  level.DeleteChar();
  EXPECT_STREQ(level.GetText(), "LIE");
  EXPECT_EQ(Items(0, 10), (std::vector<std::string>{"LIECHTENSTEIN"}));

  // A new name map counts from the next reset on.
  level.SetNameMap({{41, "SCHWEIZ"}});
  EXPECT_EQ(Items(0, 10).size(), 1u);
  level.Reset();
  EXPECT_STREQ(level.GetText(), "");
  EXPECT_EQ(Items(0, 10), (std::vector<std::string>{"SCHWEIZ"}));
}

}  // namespace
