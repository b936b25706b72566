#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "search/names/NameEditDistance.h"
#include "search/names/NameVariantMatch.h"

namespace {

TEST(MatchNameVariantTest, RestAfterThePrefixInTheFirstSpellingThatHoldsIt) {
  const struct {
    const char* name;
    const char* prefix;
    int answer;
    const char* rest;
  } cases[] = {
      {"BAHNHOFSTRASSE", "BAHN", 1, "HOFSTRASSE"},
      {"M\xDCHLWEG", "MUEH", 1, "LWEG"},        // only the spelled form has UE
      {"M\xDCHLWEG", "MUH", 1, "LWEG"},         // the folded form
      {"M\xDCHLWEG", "M\xDCH", 1, "LWEG"},      // as stored
      {"21ST STREET", "2FIR", 1, "ST STREET"},  // only the 1ST is an ordinal
      {"100TH AVE", "HUND", 1, "REDTH AVE"},
      {"GRO\xDF" "E STR.", "GROSS", 1, "E STR "},  // sharp s folds to SS, punctuation to a blank
      {"ST.-JOHANN", "ST  J", 1, "OHANN"},
      {"ABC", "", 1, "ABC"},
      {"ABC", nullptr, 1, "ABC"},
      {"ABC", "X", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NavString out("untouched");
    EXPECT_EQ(MatchNameVariant(c.name, c.prefix, out), c.answer);
    EXPECT_STREQ(out.CStr(), c.rest);
  }
}

TEST(MatchNameVariantTest, EmptyNamesAndLongNames) {
  NavString out("untouched");
  EXPECT_EQ(MatchNameVariant(nullptr, "A", out), 0);
  EXPECT_EQ(MatchNameVariant("", "A", out), 0);
  EXPECT_STREQ(out.CStr(), "untouched");

  // Spellings hold 255 characters: the name is cut, and so is a spelling that grows.
  const std::string umlauts(300, '\xDC');
  EXPECT_EQ(MatchNameVariant(umlauts.c_str(), "", out), 1);
  EXPECT_EQ(out.GetLength(), kNameSpellingCapacity);
  EXPECT_EQ(MatchNameVariant(umlauts.c_str(), "UE", out), 1);
  EXPECT_EQ(out.GetLength(), kNameSpellingCapacity - 2);
  const std::string tail = std::string(254, 'A') + "XY";
  EXPECT_EQ(MatchNameVariant(tail.c_str(), "AX", out), 1);
  EXPECT_STREQ(out.CStr(), "");
  EXPECT_EQ(MatchNameVariant(tail.c_str(), "XY", out), 0);
}

class NameEditDistanceTest : public ::testing::Test {
 protected:
  NameEditDistanceTest() { FillNameDistanceBorders(cells.data()); }
  unsigned Distance(const char* pattern, const char* text) { return NameEditDistance(cells.data(), pattern, text); }

  std::array<std::uint16_t, kNameDistanceSize * kNameDistanceSize> cells{};
};

TEST_F(NameEditDistanceTest, WeightedDistances) {
  const struct {
    const char* pattern;
    const char* text;
    unsigned distance;
  } cases[] = {
      {"BERG", "BERG", 0},
      {"BERG", "BERGSTRASSE", 7},   // seven letters at 1 each
      {"BERG", "BERG STRASSE", 1},  // the blank; nothing after it
      {"BERG", "BURG", 140},        // E and U in different groups
      {"BERG", "B\xC9RG", 14},      // E and É in one group
      {"B", "B", 0},
      {"B", "BAD", 2},
      {"BAD", "B", 96},             // the two letters beyond the text cost 48 each
      {"", "BERG", 1},
      {nullptr, "BERG", 1},
      {"BERG", "", 1000000},
      {"BERG", nullptr, 1000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern ? c.pattern : "(null)") + " / " + (c.text ? c.text : "(null)"));
    EXPECT_EQ(Distance(c.pattern, c.text), c.distance);
  }
}

TEST_F(NameEditDistanceTest, NamesBeyond39CharactersCompareOnTheirFirst39) {
  const std::string base(39, 'K');
  EXPECT_EQ(Distance((base + "ABC").c_str(), (base + "XYZ").c_str()), 0u);
  EXPECT_EQ(Distance(base.c_str(), (base + "XYZ").c_str()), 0u);
  EXPECT_GT(Distance((std::string(38, 'K') + "A").c_str(), base.c_str()), 0u);
  // The table's borders stay as the owner filled them.
  EXPECT_EQ(cells[1], 5);
  EXPECT_EQ(cells[kNameDistanceSize], 128);
}

}  // namespace
