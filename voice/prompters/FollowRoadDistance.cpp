/*
 * Maps sub-codes to kilometres; subtracting 24 turns 27 into 3.
 */
#include "voice/prompters/FollowRoadDistance.h"

int FollowRoadKilometres(int subCode) {
  if (subCode == 14 || subCode == 15 || subCode == 20) return 1;
  if (subCode == 25 || subCode == 26) return 2;
  if (subCode >= 27 && subCode <= 33) return subCode - 24;
  return 0;
}
