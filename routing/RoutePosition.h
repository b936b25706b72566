// Where the vehicle is on a route and what lies ahead of it: the current segment and edge, the next
// and following manoeuvre, the tagged side segments before them and the stretch around the next
// manoeuvre. Route matching and progress write it; the guidance reads it through the route.
#pragma once

#include <cstdint>

#include "engine/MapPoint.h"

class ManoeuvreSignal;

struct RoutePosition {
  std::int32_t currentSegment = 0;
  std::int32_t shapeIndex = 0;          // edge within the current segment
  std::int32_t nextManoeuvre = 0;       // index of the next segment with a manoeuvre
  std::int32_t followingManoeuvre = 0;  // the manoeuvre after that one
  MapPoint matchedPoint;                // foot point of the last match
  std::uint8_t destinationAhead = 0;    // the leg ends before any further manoeuvre
  std::uint8_t countB = 0;              // tagged segments before the next manoeuvre
  std::uint8_t countA = 0;
  std::uint8_t countBAfter = 0;         // the same after it
  std::uint8_t countAAfter = 0;
  std::int32_t distanceToA = 0;         // metres to the first tagged segment of each kind
  std::int32_t distanceToB = 0;
  std::uint8_t historyA = 0;            // shift registers of tagged segments
  std::uint8_t historyB = 0;
  std::uint8_t stretchValid = 0;
  std::int32_t stretchFirst = -1;       // segment indices
  std::int32_t stretchLast = -1;
  std::int32_t stretchDistance = -1;    // metres
  std::int32_t stretchLength = -1;
  std::uint8_t stretchCountA = 0;
  std::uint8_t stretchCountB = 0;
  std::int32_t followingDistance = -1;
  std::int32_t distanceToNextManoeuvre = 0;
  std::uint8_t headingValid = 0;
  std::int16_t heading = 0;             // heading of the matched edge
  std::uint8_t candidateUsed = 0;       // the last match went through the candidate list
  std::uint8_t remainingValid = 0;      // the last remaining distance had a segment with geometry
  std::uint8_t nextManoeuvreFound = 0;  // the distance to the next manoeuvre, or to the leg's end, is known
  std::int32_t remainingOnSegment = 0;  // metres left on the current segment
  std::int32_t distanceToFollowing = 0;
  std::uint8_t followingValid = 0;
  std::int16_t currentSection = 0;
  ManoeuvreSignal* nextManoeuvreRecord = nullptr;
};
