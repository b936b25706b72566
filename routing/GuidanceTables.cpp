/*
 * Holds the guidance distances as compile-time arrays and answers lookups by road class.
 * Two-column tables go through Read, which picks the column, and the others are indexed directly;
 * both ways pass the class through ClassIndex first, so a class out of range cannot read past an
 * array. The remaining functions derive a value by a short formula or, for the distance phrase,
 * scan a list of bands. The tables are constant, so calls share no changing state and need no
 * order.
 */
#include "routing/GuidanceTables.h"

namespace {
constexpr int kClasses = 8;

struct TwoColumns {
  int normal[kClasses];
  int wide[kClasses];
};

// Each high table pairs with the low table of the same window, and a -1 has to stand at the same
// class and column in both to mean no window. For class 0 in the normal column the windows are
// 1500..2400, 200..1049 and 0..125: they leave gaps and do not overlap.
constexpr TwoColumns kFirstWindowHigh = {{2400, 749, 549, -1, -1, -1, -1, -1},
                                         {3600, 749, 749, 749, 749, 749, 749, 749}};
constexpr TwoColumns kSecondWindowHigh = {{1049, 425, 325, 325, 225, 170, 170, 125},
                                          {1649, 335, 335, 335, 335, 335, 335, 335}};
constexpr TwoColumns kThirdWindowHigh = {{125, 90, 65, 45, 40, 25, 25, 25}, {-1, -1, -1, -1, -1, -1, -1, -1}};
constexpr TwoColumns kMatchDistance = {{65, 65, 55, 55, 45, 45, 40, 40}, {465, 465, 455, 355, 345, 345, 340, 340}};
// No entry exceeds the match distance of the same class and column; class 4, for example, has 40
// against 45.
constexpr TwoColumns kFollowDistance = {{65, 65, 55, 55, 40, 40, 35, 35}, {465, 465, 455, 355, 340, 340, 335, 335}};
constexpr TwoColumns kFirstWindowLow = {{1500, 480, 430, -1, -1, -1, -1, -1},
                                        {1699, 480, 480, 480, 480, 480, 480, 480}};
constexpr TwoColumns kSecondWindowLow = {{200, 100, 100, 100, 50, 50, 50, 50},
                                         {299, 100, 100, 100, 100, 100, 100, 100}};
constexpr TwoColumns kThirdWindowLow = {{0, 0, 0, 0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1, -1, -1, -1}};

constexpr std::int16_t kReactionBase[kClasses] = {200, 15, 15, 15, 15, 15, 15, 15};
constexpr int kFarLimit[kClasses] = {6000, 1600, 1200, 450, 340, 340, 340, 250};
constexpr int kSideRoadMinimum[kClasses] = {45, 25, 25, 15, 15, 15, 10, 10};
constexpr int kFollowUpGap[kClasses] = {1500, 480, 350, 280, 150, 105, 105, 105};

struct DistanceBand {
  int below;
  int code;
};
// The bands must stay in ascending order of their limit, because DistanceCode stops at the first
// one that fits.
constexpr DistanceBand kDistanceCodes[] = {
    {50, 1},    {75, 3},    {125, 4},   {190, 5},   {275, 6},   {375, 8},   {475, 9},    {575, 10},
    {675, 11},  {775, 12},  {875, 13},  {975, 14},  {1351, 15}, {1851, 20}, {2351, 25},  {2851, 26},
    {3751, 27}, {4751, 28}, {5751, 29}, {6771, 30}, {7771, 31}, {8781, 32}, {9791, 33},  {10751, 34}};
constexpr int kFarDistanceCode = 53;
constexpr int kKeptSubCode = 58;

int ClassIndex(int roadClass) { return roadClass >= 0 && roadClass < kClasses ? roadClass : kClasses - 1; }

int Read(const TwoColumns& table, int roadClass, bool wide) {
  const int i = ClassIndex(roadClass);
  return wide ? table.wide[i] : table.normal[i];
}
}  // namespace

int GuidanceTables::FirstWindowHigh(int c, bool wide) { return Read(kFirstWindowHigh, c, wide); }
int GuidanceTables::SecondWindowHigh(int c, bool wide) { return Read(kSecondWindowHigh, c, wide); }
int GuidanceTables::ThirdWindowHigh(int c, bool wide) { return Read(kThirdWindowHigh, c, wide); }
int GuidanceTables::FirstWindowLow(int c, bool wide) { return Read(kFirstWindowLow, c, wide); }
int GuidanceTables::SecondWindowLow(int c, bool wide) { return Read(kSecondWindowLow, c, wide); }
int GuidanceTables::ThirdWindowLow(int c, bool wide) { return Read(kThirdWindowLow, c, wide); }

bool GuidanceTables::WindowContains(int low, int high, int d) {
  // Without this test a distance of -1 would count as inside an absent window, since -1 <= -1 <=
  // -1 holds.
  if (low == -1 && high == -1) return false;
  return low <= d && d <= high;
}

int GuidanceTables::MatchDistance(int c, bool wide) { return Read(kMatchDistance, c, wide); }
int GuidanceTables::FollowDistance(int c, bool wide) { return Read(kFollowDistance, c, wide); }

std::int16_t GuidanceTables::ReactionBase(int c) { return kReactionBase[ClassIndex(c)]; }
int GuidanceTables::FarLimit(int c) { return kFarLimit[ClassIndex(c)]; }
int GuidanceTables::SideRoadMinimum(int c) { return kSideRoadMinimum[ClassIndex(c)]; }
int GuidanceTables::FollowUpGap(int c) { return kFollowUpGap[ClassIndex(c)]; }

// The division drops the half: speed 55 gives 27 + 5 = 32.
int GuidanceTables::FinalThreshold(std::int16_t speed) { return speed / 2 + 5; }

int GuidanceTables::GetRangeLimit(bool flag) { return flag ? 949 : 249; }

int GuidanceTables::GetMatchThreshold(bool a, bool b) {
  if (a) return b ? 55 : 30;
  return b ? 80 : 55;
}

int GuidanceTables::GetLegDelay(int kind, int value) {
  // Value 100 gives 25 + 30 = 55 here, and 35 for kinds 2 and 3.
  if (kind == 0 || kind == 1) return value / 4 + 30;
  if (kind == 2 || kind == 3) return value / 4 + 10;
  return 45;
}

// The product is computed as int, so 20000 gives 40000 and does not wrap at 16 bits.
int GuidanceTables::Double(std::int16_t value) { return value * 2; }

int GuidanceTables::DistanceCode(int d, int subCode) {
  if (subCode == kKeptSubCode) return kKeptSubCode;
  for (const DistanceBand& band : kDistanceCodes) {
    // The limit itself belongs to the next band: 49 gives code 1, 50 gives code 3, and 10751
    // passes every band and gets the far code.
    if (d < band.below) return band.code;
  }
  return kFarDistanceCode;
}
