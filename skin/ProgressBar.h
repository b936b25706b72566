// A progress bar ("progressbar"): an n-state icon whose state follows a percentage.
#pragma once

#include "skin/NStateIcon.h"

class ProgressBar : public NStateIcon {
 public:
  static constexpr int kKind = 20;
  explicit ProgressBar(SkinNode* node) : NStateIcon(node, 0) { kind_ = kKind; }

  // The percentage, clamped to 0 .. 100, picks state (N - 1) x percent / 100 rounded toward
  // zero; returns the state shown (0 without states).
  int SetPercent(int percent, bool repaint);
};
