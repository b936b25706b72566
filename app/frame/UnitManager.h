// The program's display units: metric or imperial distances and speeds, and a 12-hour or 24-hour
// clock. Imperial units are offered only with an English voice (skin text 7000 names the voice
// prompter), since the voice must speak the same units. The unit symbols and names come from skin
// texts with built-in defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class SettingsAccess;

class UnitManager {
 public:
  static constexpr std::int32_t kMetric = 0;
  static constexpr std::int32_t kImperial = 1;
  // Voice phrases: 2 to 9 miles, and the one for any other distance.
  static constexpr int kTwoMilesPhrase = 35;
  static constexpr int kOtherDistancePhrase = 53;

  // The skin's text of a number, null when missing.
  using SkinTextLookup = std::function<const char*(int number)>;

  // Without a lookup the texts come from the skin manager's main frame.
  explicit UnitManager(SettingsAccess& settings, SkinTextLookup texts = nullptr);

  // The program's unit manager (the application object's); null before the screens made it.
  static UnitManager* Instance();

  // Reads the voice and the settings "UnitMode" and "TimeDisplayFormat"; true.
  bool Load();
  // Writes "TimeDisplayFormat", and "UnitMode" only with an English voice; true.
  bool Save();

  const char* GetShortUnitSymbol();
  const char* GetShortUnitName();
  const char* GetLongUnitSymbol();
  // Mode 1: miles per hour, anything else: kilometres per hour.
  const char* GetSpeedUnit(std::int32_t mode);

  static double KmToMiles(double km) { return km / 1.609344; }
  static double MetresToMiles(double metres) { return metres / 1609.344; }
  // The voice phrase for a distance in metres: 2 to 9 miles have their own.
  static int MilesPhraseForDistance(double metres);
  // "9:05" on the 24-hour clock; "12:07 am" (suffix " ") on the 12-hour clock. The text is cut to
  // the buffer's capacity; false when it did not fit.
  bool FormatTime(char* buffer, std::size_t capacity, std::uint8_t hour, std::uint8_t minute, const char* suffix) const;

  std::int32_t GetUnitMode() const { return unitMode_; }
  void SetUnitMode(std::int32_t mode) { unitMode_ = mode; }
  bool IsShortInMiles() const { return shortInMiles_ != 0; }
  void SetShortInMiles(bool miles) { shortInMiles_ = miles ? 1 : 0; }
  bool HasEnglishVoice() const { return englishVoice_ != 0; }
  bool Is24HourClock() const { return clock24_ != 0; }
  void Set24HourClock(bool on) { clock24_ = on ? 1 : 0; }

 private:
  const char* Text(int number, const char* fallback) const;

  SettingsAccess& settings_;
  SkinTextLookup texts_;
  std::int32_t unitMode_ = kMetric;
  std::uint8_t shortInMiles_ = 0;
  std::uint8_t englishVoice_ = 0;
  std::int32_t clock24_ = 1;
};
