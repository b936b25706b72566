/*
 * Maps a percentage onto the icon's states: with 5 states, 60 percent gives 2.4 and shows state 2.
 */
#include "skin/ProgressBar.h"

#include <algorithm>

int ProgressBar::SetPercent(int percent, bool repaint) {
  const int count = GetStateCount();
  if (count == 0) return 0;
  const int clamped = std::clamp(percent, 0, 100);
  const int index = static_cast<int>(static_cast<float>(count - 1) * static_cast<float>(clamped) * 0.01f);
  SetState(index, repaint);
  return index;
}
