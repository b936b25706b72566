// Small helpers shared by the snapshot rules: writing a snapshot field with its change flag,
// posting and withdrawing notices, the manoeuvre code of a picture and the reaction distance.
#pragma once

#include <cstdint>

class GuidanceInfo;
class GuidanceNotice;

class RuleSupport {
 public:
  // Writes value into field; on a change also sets flag.
  template <class T, class V>
  static void Put(T& field, V value, std::uint8_t& flag) {
    const T v = static_cast<T>(value);
    if (field != v) {
      field = v;
      flag = 1;
    }
  }

  // Makes the notice current and always flags the notice slot.
  static void Post(GuidanceInfo* info, GuidanceNotice* notice);
  // Removes whatever notice is current; force flags the slot even when none was current.
  static void Withdraw(GuidanceInfo* info, std::uint8_t force);
  // Removes the notice only when it is the current one.
  static void WithdrawOwn(GuidanceInfo* info, GuidanceNotice* notice);
  // Sets the notice again without force (flagged only when it differs from the current one).
  static void SetQuietly(GuidanceInfo* info, GuidanceNotice* notice);
  static bool IsCurrent(const GuidanceInfo* info, const GuidanceNotice* notice);

  // The manoeuvre code of a junction picture (family, exit sector, arm mask).
  static int ManoeuvreCode(int family, int exit, int arms);
  // The family as the notices give it: 16 counts as 1.
  static int NoticeFamily(int family);
  // trunc(speed x 0.8) plus the class's reaction base.
  static int ReactionDistance(int speed, int roadClass);
};

