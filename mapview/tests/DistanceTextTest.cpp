// The distance texts of the guidance screens and the traffic texts, in the C locale, for each
// unit setting: metric, imperial with yards, imperial with miles for short distances, and no unit
// manager at all.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "app/frame/UnitManager.h"
#include "app/tests/support/MemorySettings.h"
#include "mapview/DistanceText.h"

namespace {

enum class Units { kMetric, kYards, kMiles, kNone };

const char* Name(Units units) {
  switch (units) {
    case Units::kMetric: return "metric";
    case Units::kYards: return "imperial";
    case Units::kMiles: return "miles mode";
    case Units::kNone: return "no unit manager";
  }
  return "?";
}

class DistanceTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr); }

  // The unit manager of the setting, with the skin's built-in unit texts.
  UnitManager* Manager(Units units) {
    if (units == Units::kNone) return nullptr;
    manager_.SetUnitMode(units == Units::kMetric ? UnitManager::kMetric : UnitManager::kImperial);
    manager_.SetShortInMiles(units == Units::kMiles);
    return &manager_;
  }

  // The number and the unit, joined as the distance box joins them.
  std::string Joined(std::int32_t metres, Units units) {
    char number[64] = {};
    char unit[64] = {};
    FormatDistanceNumber(metres, true, number, sizeof number, Manager(units));
    FormatDistanceUnit(metres, false, unit, sizeof unit, Manager(units));
    std::string text = number;
    if (!text.empty() && text.size() <= 3) text += ' ';
    return text + unit;
  }

  MemorySettings settings_;
  UnitManager manager_{settings_, [](int) -> const char* { return nullptr; }};
};

TEST_F(DistanceTextTest, CoarseStepsBelow975MetresTenthsBelowTenAndWholeUnitsAbove) {
  struct Case {
    Units units;
    std::int32_t metres;
    const char* text;
  };
  const Case cases[] = {
      // Metres in steps of 25 up to 100, of 50 above, halves up.
      {Units::kMetric, 12, "0 m"},
      {Units::kMetric, 13, "25 m"},
      {Units::kMetric, 100, "100 m"},
      {Units::kMetric, 101, "100 m"},
      {Units::kMetric, 125, "150 m"},
      {Units::kMetric, 974, "950 m"},
      // Kilometres: one decimal below 9975 m, and a four-character number joins its unit.
      {Units::kMetric, 975, "1.0 km"},
      {Units::kMetric, 9974, "10.0km"},
      {Units::kMetric, 9975, "10 km"},
      {Units::kMetric, 10499, "10 km"},
      {Units::kMetric, 10500, "11 km"},
      // Imperial: yards below 975 m, counted in yards before rounding (974 m are 1065 yards).
      {Units::kYards, 10, "0 y"},
      {Units::kYards, 12, "25 y"},
      {Units::kYards, 50, "50 y"},
      {Units::kYards, 500, "550 y"},
      {Units::kYards, 950, "1050y"},
      {Units::kYards, 974, "1050y"},
      {Units::kYards, 975, "0.6 mls"},
      {Units::kYards, 15959, "10.0mls"},
      {Units::kYards, 15000, "9.4 mls"},
      {Units::kYards, 15960, "10 mls"},
      // Miles for short distances: two decimals below 975 m.
      {Units::kMiles, 100, "0.06mls"},
      {Units::kMiles, 974, "0.61mls"},
      {Units::kMiles, 975, "0.6 mls"},
      // No unit manager: metric numbers, no unit.
      {Units::kNone, 13, "25 "},
      {Units::kNone, 974, "950 "},
      {Units::kNone, 9974, "10.0"},
      {Units::kNone, 10500, "11 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.units)) + " " + std::to_string(c.metres) + " m");
    EXPECT_EQ(Joined(c.metres, c.units), c.text);
  }
}

TEST_F(DistanceTextTest, LongNamesAndFineStepsFollowTheUnitManager) {
  struct Case {
    Units units;
    std::int32_t metres;
    bool longNames;
    const char* unit;
  };
  const Case cases[] = {
      {Units::kMetric, 500, true, "Meter"},
      {Units::kMetric, 500, false, "m"},
      {Units::kMetric, 975, true, "km"},
      {Units::kYards, 500, true, "yards"},
      {Units::kMiles, 500, true, "miles"},
      {Units::kMiles, 500, false, "mls"},
      {Units::kYards, 975, true, "mls"},
      {Units::kNone, 500, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.units)) + " " + std::to_string(c.metres) + (c.longNames ? " long" : " short"));
    char unit[16] = {};
    FormatDistanceUnit(c.metres, c.longNames, unit, sizeof unit, Manager(c.units));
    EXPECT_STREQ(unit, c.unit);
  }
  // Without coarse steps short distances keep the tenths of the long unit.
  char number[16] = {};
  FormatDistanceNumber(500, false, number, sizeof number, Manager(Units::kMetric));
  EXPECT_STREQ(number, "0.5");
  // A small buffer cuts the text and stays terminated.
  char small[3] = {'x', 'x', 'x'};
  FormatDistanceNumber(12345, true, small, sizeof small, Manager(Units::kMetric));
  EXPECT_STREQ(small, "12");
}

TEST_F(DistanceTextTest, TrafficDistancesEndWithABlank) {
  struct Case {
    Units units;
    std::uint32_t kilometres;
    const char* text;
  };
  const Case cases[] = {
      {Units::kMetric, 12, "12 km "},
      {Units::kMetric, 0, "0 km "},
      {Units::kYards, 12, "7.5 mls "},
      {Units::kYards, 16, "9.9 mls "},
      {Units::kYards, 17, "10 mls "},
      {Units::kMiles, 17, "10 mls "},
      {Units::kNone, 12, "12  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.units)) + " " + std::to_string(c.kilometres) + " km");
    char text[32] = {};
    FormatTrafficDistance(c.kilometres, text, sizeof text, Manager(c.units));
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
