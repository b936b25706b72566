// Which configured categories (POI types, traffic event types) a layer shows at a scale, and the
// scale range within which that answer stays the same. Each category is shown from its minimum to
// its maximum scale. The range starts as given; every visible category narrows it to its own
// range; a category whose range ends below the scale raises the range's lower bound past its
// maximum (zooming back in would show it again).
#pragma once

#include <cstdint>

class ScaleVisibility {
 public:
  ScaleVisibility(std::uint16_t scale, std::uint16_t lower, std::uint16_t upper)
      : scale_(scale), lower_(lower), upper_(upper) {}

  // One category; answers whether it is shown at the scale.
  bool Add(std::uint16_t minimum, std::uint16_t maximum);
  bool AnyVisible() const { return visible_; }
  // The range; without a visible category, or when a hidden category ends above the range's lower
  // bound, the lower bound is one above that category's maximum.
  void GetRange(std::uint16_t& lower, std::uint16_t& upper) const;

 private:
  std::uint16_t scale_;
  std::uint16_t lower_;
  std::uint16_t upper_;
  std::uint16_t ceiling_ = 0;  // one above the largest maximum below the scale
  bool visible_ = false;
};
