// What a traffic request asks for: the area (none for a radius of 0), whether binary parts are
// wanted, and the messages the source already holds (service id and version each), which the
// service then leaves out of its reply.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/MapPoint.h"

struct KnownMessage {
  std::int32_t mId = 0;
  std::uint16_t v = 0;
};

struct TrafficAreaRequest {
  std::uint8_t compressFlag = 1;
  std::int32_t radius = 0;  // 0: no area
  MapPoint centre;
  std::vector<KnownMessage> knownMessages;
  bool hasOwner = false;  // the known messages were collected from a source's book
};
