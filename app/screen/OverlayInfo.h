// A function unit's overlay state: priority 0 means no overlay, higher priorities lie above lower
// ones; a modal overlay locks the main menu while it is on top.
#pragma once

#include <cstdint>

struct OverlayInfo {
  std::int32_t priority = 0;
  bool modal = false;
};
