/*
 * Looks up small fixed weights for road classes and turn angles; the functions keep no state, and
 * input outside the listed ranges ends in a fallback value.
 */
#include "guidance/context/ManoeuvreWeights.h"

namespace {
// Row: class of the next link; column: class of the other arm.
constexpr int kPairWeights[8][8] = {
    {29, 5, 4, 2, 2, 2, 2, 2},         {40, 29, 5, 4, 2, 2, 2, 2},
    {50, 40, 29, 5, 4, 2, 2, 2},       {60, 50, 40, 29, 5, 4, 2, 2},
    {60, 60, 50, 40, 29, 5, 4, 2},     {60, 60, 60, 50, 40, 29, 5, 4},
    {60, 60, 60, 60, 50, 40, 29, 5},   {60, 60, 60, 60, 60, 50, 40, 29},
};

constexpr int kMinorLimits[17] = {1, 2, 4, 4, 5, 6, 7, 7, 29, 5, 4, 2, 2, 2, 2, 2, 40};
}  // namespace

int RoadClassPairWeight(int classA, int classB) {
  if (classA < 0 || classB < 0 || classA > 7 || classB > 7) return 0;
  // The next link's class picks the row, so the arguments are swapped here: (1, 0) gives 5, but
  // (0, 1) gives 40.
  return kPairWeights[classB][classA];
}

int RoadClassWeight(int roadClass) {
  if (roadClass <= 1) return 5;
  if (roadClass == 2) return 7;
  if (roadClass == 3) return 8;
  return 10;
}

int AngleBandWeight(int tenthsOfDegree) {
  switch (tenthsOfDegree / 100) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      return 10;
    case 5: return 15;
    case 6: return 17;
    case 7: return 21;
    case 8: return 24;
    // Angles from -99 to -1 divide to 0 and take the first case; from -100 down they arrive here.
    default: return tenthsOfDegree < 0 ? 10 : 26;
  }
}

int MinorClassLimit(int roadClass) {
  if (roadClass < 0 || roadClass > 16) return 0;
  return kMinorLimits[roadClass];
}
