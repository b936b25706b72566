// What the manoeuvre rules share: the approach and next link of the junction as the context sees
// them, and the angle codes of the junction pictogram.
#pragma once

#include <cstdint>

#include "guidance/context/GuidanceContext.h"

// The first link not passed over from the junction end index; -1 when there is none.
inline std::int32_t ApproachLink(GuidanceContext* context) {
  std::int32_t link = -1;
  if (!context->FindLinkFrom(context->GetJunctionEndIndex(), &link)) return -1;
  return link;
}
// The first link not passed over after the junction; -1 when there is none.
inline std::int32_t NextLink(GuidanceContext* context) {
  std::int32_t link = -1;
  if (!context->FindNextLink(&link)) return -1;
  return link;
}
inline bool SameLink(std::int32_t a, std::int32_t b) {
  return GuidanceContext::LinkNumber(a) == GuidanceContext::LinkNumber(b);
}
// Sector 0-15 of the pictogram for an angle relative to the approach: 0 the approach, 4 at 90
// degrees, 8 straight ahead, 12 at 270 degrees.
inline int DirectionCode(int degrees) {
  return ((static_cast<std::uint16_t>(degrees) * 4 + 45) / 90) % 16;
}
// How far an angle relative to the approach lies from straight ahead, in tenths of a degree, at
// least 15 degrees.
inline int Deviation(int degrees) {
  int d = degrees <= 180 ? 180 - degrees : degrees - 180;
  if (d < 15) d = 15;
  return d * 10;
}
