// Which end of a link the map-data requests of types 5 and 9 should look at: they take 1 for the
// link's first node and 0 for its second, while a route link carries its direction of travel in
// bit 27 (set: from the second node to the first).
#pragma once

#include <cstdint>

#include "engine/LinkId.h"

// The link number (without the direction bit and the flag bit) that keys every layer map.
inline std::int32_t ArmKey(std::int32_t link) {
  return static_cast<std::int32_t>(link_id::ElementId(static_cast<std::uint32_t>(link)));
}
// The request flag for the node reached at the end of travel on the link.
inline std::uint8_t TravelEndFlag(std::int32_t link) {
  return link_id::IsReversed(static_cast<std::uint32_t>(link)) ? 1 : 0;
}
// The request flag for the node the link starts from in its direction of travel.
inline std::uint8_t TravelStartFlag(std::int32_t link) { return TravelEndFlag(link) == 1 ? 0 : 1; }
inline std::int32_t TurnRound(std::int32_t link) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(link) ^ link_id::kDirectionBit);
}
