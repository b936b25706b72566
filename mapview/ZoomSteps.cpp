/*
 * Searches one table of scales whose falling order makes the first match the coarsest step that
 * fits.
 */
#include "mapview/ZoomSteps.h"

namespace {

constexpr std::uint32_t kSteps[kZoomStepCount] = {15000, 12500, 10000, 7500, 5000, 2500, 1250, 750, 500,
                                                  300,   150,   75,    40,   20,   10,   5,    2,   1};

}  // namespace

int ZoomStepIndex(std::uint32_t scale) {
  // Scale 600 passes 750 and stops at 500, index 8.
  int i = kFirstZoomStep;
  while (i <= kLastZoomStep && kSteps[i] > scale) ++i;
  return i;
}

std::uint32_t ZoomStepValue(int index) {
  return index < kFirstZoomStep || index > kLastZoomStep ? 0 : kSteps[index];
}
