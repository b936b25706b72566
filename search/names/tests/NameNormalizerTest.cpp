#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/names/CountryNameRules.h"
#include "search/names/NameNormalizer.h"

namespace {

std::vector<std::string> Strings(const NavStringArray& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetSize(); ++i) out.emplace_back(list[i].CStr());
  return out;
}

struct VariantCase {
  int country;
  const char* text;
  std::vector<std::string> variants;
  int answer;
};

// Latin-1 letters used below: \xDC Ü, \xFC ü, \xDF sharp s, \xC9 É, \xD6 Ö.
TEST(NormalizeStreetNameTest, VariantsOfTailsThenWholeName) {
  const VariantCase cases[] = {
      // WEG is a stop word; ALTEN WEG is a usable tail.
      {49, "AM ALTEN WEG", {"ALTEN WEG", "AM ALTEN WEG"}, 1},
      // The full stop becomes a trailing blank; no tail of blanks only.
      {49, "M\xDCLLERSTR.", {"MUELLERSTR ", "M\xDCLLERSTR ", "MULLERSTR "}, 3},
      // Lower case typed: upper-cased first.
      {49, "m\xFCllerstr", {"MUELLERSTR", "M\xDCLLERSTR", "MULLERSTR"}, 3},
      // RUE and its blank go before the tails are built.
      {33, "RUE DE LA PAIX", {"LA PAIX", "PAIX", "DE LA PAIX"}, 1},
      // Every leading road word of the list in turn.
      {10, "AVENUE PLACE DU X", {"DU X"}, 1},
      {44, "ROUTE DE ROAD", {"DE ROAD"}, 1},
      // A stop word of another country's list is a usable tail.
      {33, "GROSSE WEG", {"WEG", "GROSSE WEG"}, 1},
      {39, "VIA DELLA ROSA", {"ROSA"}, 1},
      {41, "ALL\xC9" "E VIA DEI MILLE", {"MILLE"}, 1},
      {34, "CALLE MAYOR", {"MAYOR"}, 1},
      {100, "FIRST AVENUE", {"1ST AVE"}, 1},  // AVE is a stop word
      // Sharp s typed whole and in a long hyphenated name: always SS.
      {49, "Stra\xDF" "e", {"STRASSE"}, 1},
      {49, "Geschwister-Scholl-Stra\xDF" "e", {"SCHOLL STRASSE", "GESCHWISTER SCHOLL STRASSE"}, 1},
      {0, "", {""}, 1},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(c.text);
    NavStringArray list;
    list.AddCStr("left over");
    EXPECT_EQ(NormalizeStreetName(c.country, c.text, list), c.answer);
    EXPECT_EQ(Strings(list), c.variants);
  }
}

TEST(NormalizeStreetNameTest, TailsOfStopWordsAndShortTailsAreDropped) {
  NavStringArray list;
  const NavString key("AB");
  EXPECT_EQ(AddNameVariants(49, key, list, false), 1);
  EXPECT_EQ(AddNameVariants(49, NavString("STRASSE"), list, false), 1);
  EXPECT_EQ(AddNameVariants(49, NavString("STRA\xDF" "E"), list, false), 1);  // a stop word once spelled with SS
  EXPECT_EQ(AddNameVariants(100, NavString("NORTH"), list, false), 1);
  EXPECT_EQ(list.GetSize(), 0);
  // Every spelling of a whole name, and of a tail that passes.
  EXPECT_EQ(AddNameVariants(0, NavString("\xC5" "RHUS"), list, false), 3);  // Å: written out and folded alike
  EXPECT_EQ(Strings(list), (std::vector<std::string>{"ARHUS", "\xC5" "RHUS", "ARHUS"}));
}

TEST(CountryNameRulesTest, UsShortFormsReplaceWholeWordsOnly) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"FIRST AVENUE", "1ST AVE"},
      {"FIRSTLY", "FIRSTLY"},
      {"FIRST", "1ST"},
      {"AVENUE OF THE FIRST", "AVE OF THE 1ST"},
      {"TWENTY ONE MILE ROAD", "20 1 MILE RD"},
      {"SEVENTEENTH STREET", "17TH ST"},
      {"MAIN STREET EAST", "MAIN ST EAST"},
      {"ROADWAY", "ROADWAY"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    NavString s(c.text);
    EXPECT_EQ(NormalizeForCountry(s, 210), 1);
    EXPECT_STREQ(s.CStr(), c.expected);
  }
}

TEST(CountryNameRulesTest, LeadingRoadWordsByCountry) {
  const struct {
    int country;
    const char* text;
    const char* expected;
  } cases[] = {
      {49, "ALLEE DER KOSMONAUTEN", "DER KOSMONAUTEN"},
      {49, "ALLEESTRASSE", "ALLEESTRASSE"},  // not followed by a blank
      {49, "RUE X", "RUE X"},                // another country's word
      {200, "BOULEVARD QUAI Y", "Y"},
      {32, "RUE  - DU PONT", "DU PONT"},     // the separators after the word go with it
      {39, "VIA VIALE ROMA", "VIALE ROMA"},  // the first group stops at its first word
      {39, "PIAZZA DEL DUOMO", "DUOMO"},
      {41, "VIA DEL CORSO", "CORSO"},
      {50, "CALLE CALLE", "CALLE"},
      {1, "RUE X", "RUE X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    NavString s(c.text);
    NormalizeForCountry(s, c.country);
    EXPECT_STREQ(s.CStr(), c.expected);
  }
}

TEST(CountryNameRulesTest, ReplaceWordAnswers) {
  std::string s = "ON";
  EXPECT_EQ(ReplaceWord(s, "ONE", "1"), 0);
  s = "ONEONE";
  EXPECT_EQ(ReplaceWord(s, "ONE", "1"), 1);
  EXPECT_EQ(s, "ONEONE");
  s = "ONE ONE ONE";
  ReplaceWord(s, "ONE", "1");
  EXPECT_EQ(s, "1 1 1");
}

TEST(MakeNameIndexKeyTest, WhatAUserTypes) {
  const struct {
    int country;
    const char* text;
    const char* key;
  } cases[] = {
      {49, "Caspar-D.-Friedrich-Stra\xDF" "e", "CASPAR D FRIEDRICH STRASSE"},
      {49, "  Am  Markt ", "AM MARKT"},
      {49, "M\xFChlweg", "M\xDCHLWEG"},  // not spelled out
      {49, "Allee der Kosmonauten", "DER KOSMONAUTEN"},
      {33, "Rue de la Paix", "DE LA PAIX"},
      {100, "First Avenue", "1ST AVE"},
      {49, "---", ""},
      {49, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(MakeNameIndexKey(c.text, c.country).CStr(), c.key);
  }
}

}  // namespace
