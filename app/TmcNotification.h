// A status report of the RDS-TMC receiver for the screens: what happened (the id), the station text
// and the two reception health values at that moment.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

class TmcNotification {
 public:
  // Tuning progress, a station name, a seek starting, and every tick of the station search.
  static constexpr std::int32_t kStation = 2;
  // A TMC message arrived (the library's two message notices).
  static constexpr std::int32_t kMessage = 4;
  static constexpr std::int32_t kMessageOther = 5;
  // The tuner became ready; the station was lost.
  static constexpr std::int32_t kFound = 7;
  static constexpr std::int32_t kLost = 8;

  TmcNotification() = default;
  TmcNotification(std::int32_t id, std::string text, std::int32_t tmcHealth, std::int16_t rdsHealth)
      : id(id), text(std::move(text)), tmcHealth(tmcHealth), rdsHealth(rdsHealth) {}
  virtual ~TmcNotification() = default;
  TmcNotification(const TmcNotification&) = default;
  TmcNotification& operator=(const TmcNotification&) = default;

  std::int32_t id = 0;
  std::string text;            // 8-bit; "^n^" is the display's line break
  std::int32_t tmcHealth = 0;  // 1 to 4, 0 when the library reports something else
  std::int16_t rdsHealth = 0;  // ten times the library's value

  // The state of a reception icon of `states` states for a reception level 0 to 4 (tmcHealth):
  // icons with fewer states fold the higher levels onto the ones they have; -1 for another level.
  static int ReceptionIconState(int level, int states) {
    switch (level) {
      case 0: return 0;
      case 1: return states > 2 ? 1 : 0;
      case 2: return states > 2 ? 2 : 1;
      case 3: return states > 3 ? 3 : 0;
      case 4: return states > 4 ? 4 : (states == 3 || states == 4 ? 2 : 1);
      default: return -1;
    }
  }
};
