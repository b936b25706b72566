/*
 * Collects categories through Add, then reports the scale range over which the answers hold.
 */
#include "engine/layers/ScaleVisibility.h"

#include <algorithm>

bool ScaleVisibility::Add(std::uint16_t minimum, std::uint16_t maximum) {
  if (scale_ < minimum) return false;
  if (maximum < scale_) {
    const std::uint16_t above = maximum == 65535 ? 65535 : static_cast<std::uint16_t>(maximum + 1);
    ceiling_ = std::max(ceiling_, above);
    return false;
  }
  visible_ = true;
  lower_ = std::max(lower_, minimum);
  upper_ = std::min(upper_, maximum);
  return true;
}

void ScaleVisibility::GetRange(std::uint16_t& lower, std::uint16_t& upper) const {
  lower = lower_;
  upper = upper_;
  // At scale 10, a category shown 5 to 20 and one ending at 7 give lower bound 8.
  if (!visible_ || lower < ceiling_) lower = ceiling_;
}
