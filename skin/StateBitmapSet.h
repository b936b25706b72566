// The appearance record of the button classes: a bitmap for each look (disabled, enabled, pushed,
// focussed, selected) and the icon strip, and a fill colour for each look. Empty when made; the
// button that builds it fills it from its node and the record deletes its bitmaps with itself.
#pragma once

#include <memory>

#include "foundation/Colour.h"

class BitmapReference;

struct StateBitmapSet {
  StateBitmapSet();
  StateBitmapSet(const StateBitmapSet&) = delete;
  StateBitmapSet& operator=(const StateBitmapSet&) = delete;
  ~StateBitmapSet();

  std::unique_ptr<BitmapReference> disabled;
  std::unique_ptr<BitmapReference> enabled;
  std::unique_ptr<BitmapReference> pushed;
  std::unique_ptr<BitmapReference> focussed;
  std::unique_ptr<BitmapReference> selected;
  std::unique_ptr<BitmapReference> icon;
  int spare1 = 0;  // two integers of the record that nothing reads
  int spare2 = 0;
  Colour disabledColour;
  Colour enabledColour;
  Colour pushedColour;
  Colour focussedColour;
  Colour selectedColour;
};
