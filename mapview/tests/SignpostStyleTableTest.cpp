// The national sign colours: lookups by the key of the road being driven and the key of the road
// the sign shows, the default for every pair the table lacks, and the size of the filled table.
#include <gtest/gtest.h>

#include <string>

#include "mapview/SignpostStyleTable.h"

namespace {

Colour SignpostStyleTableRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Colour colour;
  colour.SetRgba(r, g, b, 255);
  return colour;
}

struct Expected {
  const char* name;
  Colour background;
  Colour text;
  Colour border;
  int width;
};

const Colour kWhite = SignpostStyleTableRgb(255, 255, 255), kBlack = SignpostStyleTableRgb(0, 0, 0), kBlue = SignpostStyleTableRgb(0, 0, 255);
const Colour kGreen = SignpostStyleTableRgb(0, 153, 0), kYellow = SignpostStyleTableRgb(255, 238, 0), kRed = SignpostStyleTableRgb(255, 0, 0);
const Expected kW{"W", kWhite, kBlack, kBlack, 1};
const Expected kB{"B", kBlue, kWhite, kWhite, 1};
const Expected kG{"G", kGreen, kWhite, kWhite, 1};
const Expected kSignpostStyleTableY{"Y", kYellow, kBlack, kBlack, 1};
const Expected kV{"V", kYellow, kWhite, kWhite, 1};
const Expected kR{"R", kWhite, kRed, kRed, 1};
const Expected kU{"U", kWhite, kBlack, kBlue, 2};
const Expected kD{"D", kBlue, kWhite, kWhite, 2};
const Expected kDefault{"default", kWhite, kBlack, kBlack, 1};

TEST(SignpostStyleTableTest, LooksUpTheSchemeOfThePairAndTheDefaultForPairsItLacks) {
  SignpostStyleTable table;
  table.Fill();
  struct Case {
    int current;
    int sign;
    const Expected& style;
  };
  const Case cases[] = {
      {4900, 4903, kSignpostStyleTableY}, {4901, 4903, kB}, {4902, 4900, kB}, {4905, 4905, kW},
      {4300, 4300, kU}, {4300, 4301, kD},
      {4400, 4402, kG}, {4401, 4402, kB},
      {4503, 4500, kR}, {4501, 4500, kB},
      {3303, 3303, kV}, {3300, 3303, kG},
      {8704, 8705, kB}, {8600, 8603, kB}, {8604, 8600, kV},
      {21004, 21004, kG}, {100, 101, kG},
      // The last country row and the first: both filled.
      {5800, 5801, kG},
      // Unknown country, class 6, a sign class beyond the row, mixed countries.
      {9900, 9900, kDefault}, {4906, 4900, kDefault}, {4900, 4906, kDefault},
      {8705, 8700, kDefault}, {8705, 8705, kDefault}, {4900, 4400, kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("(" + std::to_string(c.current) + ", " + std::to_string(c.sign) + ") " + c.style.name);
    const SignpostStyle& style = table.Lookup(c.current, c.sign);
    EXPECT_TRUE(ColourEquals(style.background, c.style.background)) << style;
    EXPECT_TRUE(ColourEquals(style.text, c.style.text)) << style;
    EXPECT_TRUE(ColourEquals(style.border, c.style.border)) << style;
    EXPECT_EQ(style.borderWidth, c.style.width);
    EXPECT_EQ(style.spare, &c.style == &kDefault ? 3 : 5);
  }
}

TEST(SignpostStyleTableTest, HoldsEveryCombinationOfEachCountryOnceFilled) {
  SignpostStyleTable table;
  EXPECT_EQ(table.GetEntryCount(), 0);
  // Empty, every pair gives the default style.
  EXPECT_EQ(&table.Lookup(4900, 4903), &table.GetDefaultStyle());
  table.Fill();
  EXPECT_EQ(table.GetEntryCount(), SignpostStyleTable::kEntryCount);
}

}  // namespace
