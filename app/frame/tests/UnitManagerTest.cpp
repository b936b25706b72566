/*
 * Runs UnitManager against stored numbers in MemorySettings and a lookup function for skin texts.
 * The first test takes each row through Load, the getters and Save, so the same manager shows both
 * what it reads and what it writes back. The other tests leave Load out and set the modes
 * directly, or call the static distance functions, which need no manager.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/frame/UnitManager.h"
#include "app/tests/support/MemorySettings.h"

namespace {

// Skin texts by number for the unit manager.
struct SkinTexts {
  std::map<int, std::string> texts;
  // The returned function keeps the address of this object, so the object must stay in place for
  // as long as a manager may call it. The text handed out belongs to the map entry and ends with
  // it; an unknown number gives null.
  UnitManager::SkinTextLookup Lookup() {
    return [this](int number) -> const char* {
      auto it = texts.find(number);
      return it == texts.end() ? nullptr : it->second.c_str();
    };
  }
};

// Marks a row without a stored time format: the number is then left out of the settings, so the
// row tests the default clock.
constexpr std::uint32_t kUnset = 0xFFFFFFFFu;

}  // namespace

// The voice decides whether imperial units and the stored unit mode count; the clock defaults to
// 12 hours with an English voice.
TEST(UnitManagerTest, VoiceSettingsAndSkinTextsGiveTheUnits) {
  struct Case {
    const char* prompter;  // skin text 7000, null: missing
    std::uint32_t unitMode;
    std::uint32_t timeFormat;
    std::map<int, std::string> texts;
    bool english;
    bool clock24;
    const char* shortSymbol;
    const char* shortName;
    const char* longSymbol;
    const char* speed;
  } cases[] = {
      {"USEnglishVoicePrompter", 1, kUnset, {}, true, false, "y", "yards", "mls", "mph"},
      {"EnglishVoicePrompter", 1, kUnset, {{50311, "yd"}, {50312, "mi"}, {50313, ""}}, true, false, "yd", "yards", "mi",
       "mph"},
      {"EnglishVoicePrompter", 0, 1, {}, true, true, "m", "Meter", "km", "km/h"},
      {"FrenchVoicePrompter", 1, kUnset, {{50301, "mt"}, {50300, "metre"}, {50302, "Km"}}, false, true, "mt", "metre",
       "Km", "km/h"},
      {"EnglishUK", 1, 0, {}, true, false, "y", "yards", "mls", "mph"},  // the first seven letters count
      {"USEngl", 1, kUnset, {}, false, true, "m", "Meter", "km", "km/h"},
      {nullptr, 1, kUnset, {}, false, true, "m", "Meter", "km", "km/h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompter ? c.prompter : "no prompter");
    MemorySettings settings;
    settings.numbers[{u"UnitManager", u"UnitMode"}] = c.unitMode;
    if (c.timeFormat != kUnset) settings.numbers[{u"UnitManager", u"TimeDisplayFormat"}] = c.timeFormat;
    // Works on a copy of the row's texts, because the prompter name is added to it and the table
    // is const.
    SkinTexts texts{c.texts};
    if (c.prompter) texts.texts[7000] = c.prompter;
    // Declared after the settings and the texts, so it is destroyed before both of them.
    UnitManager units(settings, texts.Lookup());
    ASSERT_TRUE(units.Load());
    EXPECT_EQ(units.HasEnglishVoice(), c.english);
    EXPECT_EQ(units.Is24HourClock(), c.clock24);
    EXPECT_STREQ(units.GetShortUnitSymbol(), c.shortSymbol);
    EXPECT_STREQ(units.GetShortUnitName(), c.shortName);
    EXPECT_STREQ(units.GetLongUnitSymbol(), c.longSymbol);
    // Asks with the manager's own mode, not the stored one: the French row stores 1 and still
    // expects km/h.
    EXPECT_STREQ(units.GetSpeedUnit(units.GetUnitMode()), c.speed);

    // Save keeps the unit mode of a foreign voice out of the settings.
    settings.numbers.clear();
    units.SetUnitMode(UnitManager::kImperial);
    ASSERT_TRUE(units.Save());
    EXPECT_EQ(settings.numbers.count({u"UnitManager", u"UnitMode"}), c.english ? 1u : 0u);
    const std::uint32_t timeFormat = settings.numbers[{u"UnitManager", u"TimeDisplayFormat"}];
    EXPECT_EQ(timeFormat, c.clock24 ? 1u : 0u);
  }
}

// Load is not called here, and the built-in texts are expected although the lookup would answer
// "x" for any number.
TEST(UnitManagerTest, ShortDistancesInMilesUseTheMileTexts) {
  MemorySettings settings;
  UnitManager units(settings, [](int) -> const char* { return "x"; });
  units.SetUnitMode(UnitManager::kImperial);
  units.SetShortInMiles(true);
  EXPECT_STREQ(units.GetShortUnitSymbol(), "mls");
  EXPECT_STREQ(units.GetShortUnitName(), "miles");
}

// Between about 1.7 and 9.5 miles the expected phrase is 33 plus the miles: 8047 m is 5.0 miles
// and gives 38. Distances outside that range, zero and negative ones give 53. Close pairs such as
// 2735 and 2738 m (1.699 and 1.701 miles) hold the limits in place.
TEST(UnitManagerTest, MilesPhrasesAndConversions) {
  struct Case {
    double metres;
    int phrase;
  } cases[] = {{1000, 53},   {2735, 53},  {2738, 35}, {3218, 35},  {4105, 35}, {4106, 36},
               {8047, 38},  {15288, 42}, {15372, 53}, {20000, 53}, {0, 53},    {-5000, 53}};
  for (const Case& c : cases) {
    EXPECT_EQ(UnitManager::MilesPhraseForDistance(c.metres), c.phrase) << c.metres << " m";
  }
  EXPECT_DOUBLE_EQ(UnitManager::KmToMiles(1.609344), 1.0);
  EXPECT_DOUBLE_EQ(UnitManager::MetresToMiles(16093.44), 10.0);
}

// The buffer's capacity bounds the text; the 12-hour clock shows 12 for midnight and noon.
TEST(UnitManagerTest, TimesOnBothClocksWithinTheBuffer) {
  // The capacity includes the terminating null: with 5, "12:07 am" is cut to the four characters
  // "12:0" and the call returns false. The suffix stands between the time and am or pm, and the
  // 24-hour rows expect no trace of it.
  struct Case {
    bool clock24;
    int hour, minute;
    const char* suffix;
    std::size_t capacity;
    bool fits;
    const char* text;
  } cases[] = {
      {true, 9, 5, " ", 16, true, "9:05"},      {true, 23, 59, "", 16, true, "23:59"},
      {false, 0, 7, " ", 16, true, "12:07 am"}, {false, 13, 7, " ", 16, true, "1:07 pm"},
      {false, 12, 0, "", 16, true, "12:00pm"},  {false, 11, 30, " ", 16, true, "11:30 am"},
      {false, 0, 7, " ", 5, false, "12:0"},     {true, 10, 10, "", 3, false, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MemorySettings settings;
    UnitManager units(settings, [](int) -> const char* { return nullptr; });
    units.Set24HourClock(c.clock24);
    // Filled beforehand, so a call that writes nothing fails the text comparison. No row's
    // capacity may exceed these 16 bytes.
    char buffer[16] = "unchanged";
    EXPECT_EQ(units.FormatTime(buffer, c.capacity, static_cast<std::uint8_t>(c.hour),
                               static_cast<std::uint8_t>(c.minute), c.suffix),
              c.fits);
    EXPECT_STREQ(buffer, c.text);
  }
}
