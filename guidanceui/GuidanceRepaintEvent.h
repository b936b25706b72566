// The repaint request that a manoeuvre status element posts itself when the status observable
// tells it of a change: the toolkit's user event with one more value, 2. Posting is the only
// thing the observer does on the notifying thread; the repaint runs on the user-interface thread.
#pragma once

#include <cstdint>

#include "skin/SkinEvents.h"

class GuidanceRepaintEvent : public SEV_USER {
 public:
  std::int32_t third = 2;
};
