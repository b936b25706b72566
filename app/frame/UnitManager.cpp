/*
 * Supplies unit symbols, unit names, the voice phrase for a distance in miles and the clock text,
 * using the modes held in the object. Load sets those modes from the prompter text and the stored
 * settings, the setters change them, and Save writes them back. Texts come through the lookup
 * given at construction, with a built-in fallback where the skin has none.
 */
#include "app/frame/UnitManager.h"

#include <cstdio>
#include <cstring>

#include "app/SettingsAccess.h"
#include "app/frame/NavAppObject.h"
#include "foundation/SkinManager.h"

namespace {

constexpr int kVoicePrompterText = 7000;
constexpr char16_t kSection[] = u"UnitManager";

}  // namespace

UnitManager::UnitManager(SettingsAccess& settings, SkinTextLookup texts) : settings_(settings), texts_(std::move(texts)) {
  if (!texts_) {
    // The skin manager is asked for at each lookup, not once here, so this object can be built
    // before a skin manager exists; until then the fallbacks are used.
    texts_ = [](int number) -> const char* {
      SkinManager* skin = SkinManager::Instance();
      return skin ? skin->GetText(number) : nullptr;
    };
  }
}

UnitManager* UnitManager::Instance() {
  NavAppObject* application = NavAppObject::Get();
  return application ? application->GetUnitManager() : nullptr;
}

// An empty skin text counts as missing, so callers always get the fallback then.
const char* UnitManager::Text(int number, const char* fallback) const {
  const char* text = texts_(number);
  return (text && *text) ? text : fallback;
}

bool UnitManager::Load() {
  const char* prompter = texts_(kVoicePrompterText);
  // "English..." and "USEnglish..." prompters speak miles.
  const bool english =
      prompter && (std::strncmp(prompter, "EnglishVoicePrompter", 7) == 0 ||
                   std::strncmp(prompter, "USEnglishVoicePrompter", 9) == 0);
  // Load resets this flag, so SetShortInMiles has to come after it to have an effect.
  shortInMiles_ = 0;
  std::uint32_t clockDefault = 1;
  if (english) {
    englishVoice_ = 1;
    std::uint32_t mode = 0;
    settings_.ReadDword(kSection, u"UnitMode", mode, 0);
    unitMode_ = static_cast<std::int32_t>(mode);
    // An English voice defaults to the 12-hour clock, other voices to 24 hours; a stored setting
    // overrides either.
    clockDefault = 0;
  } else {
    englishVoice_ = 0;
  }
  std::uint32_t clock = clockDefault;
  settings_.ReadDword(kSection, u"TimeDisplayFormat", clock, clockDefault);
  clock24_ = static_cast<std::int32_t>(clock);
  return true;
}

bool UnitManager::Save() {
  // Without an English voice the stored mode is left untouched, so it is still there when such a
  // voice returns.
  if (englishVoice_) settings_.WriteDword(kSection, u"UnitMode", static_cast<std::uint32_t>(unitMode_));
  settings_.WriteDword(kSection, u"TimeDisplayFormat", static_cast<std::uint32_t>(clock24_));
  return true;
}

const char* UnitManager::GetShortUnitSymbol() {
  if (unitMode_ != kImperial) return Text(50301, "m");
  return shortInMiles_ ? "mls" : Text(50311, "y");
}

const char* UnitManager::GetShortUnitName() {
  if (unitMode_ != kImperial) return Text(50300, "Meter");
  return shortInMiles_ ? "miles" : Text(50310, "yards");
}

const char* UnitManager::GetLongUnitSymbol() {
  return unitMode_ == kImperial ? Text(50312, "mls") : Text(50302, "km");
}

// The unit follows the argument, not the mode held in the object.
const char* UnitManager::GetSpeedUnit(std::int32_t mode) {
  return mode == kImperial ? Text(50313, "mph") : Text(50303, "km/h");
}

int UnitManager::MilesPhraseForDistance(double metres) {
  // Thousandths of a mile; each phrase covers the half mile around its whole miles.
  const auto t = static_cast<long long>(metres / 1.609344);
  // Two miles starts above 1700, not at 1500: 3000 m gives 1864 and phrase 35, while 2700 m gives
  // 1677 and the general phrase.
  if (t <= 1700) return kOtherDistancePhrase;
  constexpr long long kUpperBounds[] = {2551, 3551, 4551, 5551, 6551, 7551, 8551, 9551};
  for (int i = 0; i < 8; ++i) {
    // The index is the number of miles less two: 5000 m gives 3106, below 3551 at index 1, so
    // phrase 36. 15400 m gives 9569, passes every bound and gets the general phrase.
    if (t < kUpperBounds[i]) return kTwoMilesPhrase + i;
  }
  return kOtherDistancePhrase;
}

bool UnitManager::FormatTime(char* buffer, std::size_t capacity, std::uint8_t hour, std::uint8_t minute,
                             const char* suffix) const {
  if (!buffer || capacity == 0) return false;
  int length;
  if (clock24_) {
    // Splitting the minute keeps its leading zero, so 5 prints as 05. The suffix is not used on
    // this clock.
    length = std::snprintf(buffer, capacity, "%d:%d%d", hour, minute / 10, minute % 10);
  } else {
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    length = std::snprintf(buffer, capacity, "%d:%d%d%s%s", shown, minute / 10, minute % 10, suffix ? suffix : "",
                           hour > 11 ? "pm" : "am");
  }
  // snprintf returns the length the whole text needs without its terminator, so a length equal to
  // the capacity already means a cut text.
  return length >= 0 && static_cast<std::size_t>(length) < capacity;
}
