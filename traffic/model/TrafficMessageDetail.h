// The located part of a traffic message: where the situation lies (points, links, rectangles,
// names), how long it is, what it costs in time, and the flags that route following and the
// reroute logic set on it. A detail owns its points and rectangles; copying copies them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/IdList.h"
#include "engine/IntRect.h"
#include "engine/MapPoint.h"
#include "foundation/HashMap.h"
#include "foundation/LinkedList.h"

class TrafficMessageDetail {
 public:
  static constexpr int kNameSize = 64;           // 63 characters and a NUL
  static constexpr std::uint32_t kBlockBuckets = 17;
  static constexpr std::uint32_t kUnknownDelay = 0xFFFFFFFFu;

  TrafficMessageDetail();
  // Full copy.
  TrafficMessageDetail(const TrafficMessageDetail& other);
  TrafficMessageDetail& operator=(const TrafficMessageDetail& other);
  virtual ~TrafficMessageDetail();

  // classValues, speedCap and minSpeed only.
  void CopySummary(const TrafficMessageDetail& other);
  // Deletes this detail's rectangles, then appends a copy of every non-null rectangle of other.
  void CopyRects(const TrafficMessageDetail& other);
  // The delay of the part of the situation that lies on the route, in seconds: delay scaled by
  // the route links' share of length. The stored delay when there are no route links, no length
  // or the delay is unknown.
  std::uint32_t EstimateDelay() const;

  // Copies at most 63 characters and a NUL; a null text zeroes the field.
  static void CopyName(char (&field)[kNameSize], const char* text);

  std::vector<std::unique_ptr<IntRect>> rects;  // map rectangles the situation covers (entries may be null)
  std::int32_t situationKey = -1;   // location code of the primary location; -1 none
  std::uint32_t maxLength = 0;      // largest length seen for the situation
  char startLocation[kNameSize] = {};
  char endLocation[kNameSize] = {};
  char startRoad[kNameSize] = {};
  char endRoad[kNameSize] = {};
  char roadNumber[kNameSize] = {};
  std::uint8_t roadNumberPreferred = 0;  // roadNumber is a preferred name of the map
  std::uint8_t onRoute = 0;              // some link lies on the remaining route
  std::int32_t routeStart = -1;  // largest remaining leg distance of the matched elements (m); -1 unset
  std::int32_t routeEnd = -1;    // smallest remaining leg distance of the matched elements (m); -1 unset
  std::int16_t heading = -1;     // degrees from the start point towards the second point
  std::uint8_t lastLinkSet = 0;
  std::uint8_t firstLinkSet = 0;
  std::uint32_t length = 0;         // metres of the affected stretch
  std::uint32_t freeFlowSpeed = 0;  // average speed without the incident
  std::uint32_t expectedSpeed = 0;  // average speed with the incident; 1 when unknown or blocked
  std::uint32_t delay = 0;          // seconds lost; kUnknownDelay = unknown
  IdList classValues;               // speed per road class; not empty = route-relevant
  std::uint32_t speedCap = 0;       // above 0: caps every link's speed
  std::int32_t minSpeed = 3;        // lowest speed route calculation assumes on the stretch
  std::uint8_t avoid = 0;           // route calculation is asked to avoid the message
  std::int32_t nearestElement = -1; // matched route element with the smallest route distance
  std::uint8_t rerouteRequested = 0;
  std::uint8_t changedSinceReroute = 0;
  std::uint32_t lastLink = 0;
  std::uint32_t firstLink = 0;
  IdList links;                          // road links of the extent
  std::unique_ptr<MapPoint> position;        // where the message is shown on the map
  std::unique_ptr<MapPoint> secondPosition;  // a further point of the extent
  std::vector<MapPoint> shapePoints;         // points along the extent
  IntMap blocks;                             // map block numbers of the links (key = value)
  IntPairList routeLinks;                    // (link, length in metres) of the links on the route
};
