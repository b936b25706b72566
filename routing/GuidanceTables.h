// The guidance tuning tables: small constant tables indexed by road class (0 the fastest, 7 also
// meaning none) with a few derived values. Announcements and the snapshot read the windows; the
// route leg, route matching and route following read the leg delay and the distance thresholds,
// which is why the tables live with route calculation, below the guidance that also uses them.
//
// Every two-column table takes its second column when the current segment has the wide-tolerance
// bit (0x1000). Distances are metres, speeds km/h. A class outside 0..7 reads class 7.
//
// Route matching's off-route distance (Lookup4 in the follower's vocabulary) is MatchDistance, its
// advance distance (Lookup5) FollowDistance.
#pragma once

#include <cstdint>

class GuidanceTables {
 public:
  // Upper and lower ends of the three announcement windows; -1 at both ends is no window.
  static int FirstWindowHigh(int roadClass, bool wide);
  static int SecondWindowHigh(int roadClass, bool wide);
  static int ThirdWindowHigh(int roadClass, bool wide);
  static int FirstWindowLow(int roadClass, bool wide);
  static int SecondWindowLow(int roadClass, bool wide);
  static int ThirdWindowLow(int roadClass, bool wide);
  // A window [low, high] contains d when low <= d <= high; -1 at both ends never contains one.
  static bool WindowContains(int low, int high, int d);

  // Off-route distance of route matching.
  static int MatchDistance(int roadClass, bool wide);
  // Advance distance of route following.
  static int FollowDistance(int roadClass, bool wide);

  // Reaction distance = trunc(speed x 0.8) + this value.
  static std::int16_t ReactionBase(int roadClass);
  // Beyond this distance the following manoeuvre is dropped.
  static int FarLimit(int roadClass);
  // Least distance at which a side-road count is spoken in the last stage.
  static int SideRoadMinimum(int roadClass);
  // Largest gap at which the following manoeuvre is attached as a follow-up.
  static int FollowUpGap(int roadClass);

  // speed / 2 + 5 of the 16-bit speed.
  static int FinalThreshold(std::int16_t speed);
  // 949 when set, else 249.
  static int GetRangeLimit(bool flag);
  // Heading tolerance of route matching: a set gives 30 (b clear) or 55; a clear gives 80 (b set)
  // or 55.
  static int GetMatchThreshold(bool a, bool b);
  // Hand-over threshold of a new route: kinds 0 and 1 value / 4 + 30, kinds 2 and 3 value / 4 + 10,
  // any other kind 45.
  static int GetLegDelay(int kind, int value);
  // The 16-bit value times 2.
  static int Double(std::int16_t value);
  // The distance phrase code of distance d; a current sub-code of 58 stays 58.
  static int DistanceCode(int d, int subCode);
};
