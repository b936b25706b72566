// The map data a route leg asks for. Answers come back through the leg's NavJobCallback as
// (request id, tag, value). Submits answer 0 when the request finished within the call (results
// written, no callback follows) and 1 while it is pending; the result objects must stay valid
// until the callback came or the request was finished (FinishRequest, CancelAll).
//
// Links are passed with their direction bit (bit 27); sections are counted in driving order.
#pragma once

#include <cstdint>

#include "engine/MapPoint.h"
#include "engine/NavJob.h"
#include "engine/mapserver/MapRequestResults.h"
#include "engine/mapserver/RouteLinkInfo.h"

class LegMapAccess {
 public:
  virtual ~LegMapAccess() = default;
  // Whether map blocks lie near the point.
  virtual int SubmitBlockSearch(const MapPoint& point, int* failed, std::uint8_t* found, NavJobCallback* callback,
                                int* id, std::uintptr_t tag) = 0;
  // The link under the vehicle; 0xFFFFFFFF in *link when none.
  virtual int SubmitNearestLink(const MapPoint& point, std::int16_t heading, int* failed, std::uint32_t* link,
                                NavJobCallback* callback, int* id, std::uintptr_t tag) = 0;
  // Cancels every request (no callback follows for a cancelled one).
  virtual void CancelAll() = 0;

  // The shape of one section of a link in driving order, created in *points (freed with
  // FreeShape), and the number of sections the link has. An access without shapes fails at once.
  virtual int SubmitSegmentShape(std::uint32_t link, std::uint8_t section, int* failed, MapPointList** points,
                                 std::uint32_t* sectionCount, NavJobCallback* callback, int* id, std::uintptr_t tag,
                                 std::uintptr_t value);
  virtual void FreeShape(MapPointList*& points);
  // The link information of one section (counted in the link's own drawing order).
  virtual int SubmitLinkInfo(std::uint32_t link, std::uint8_t section, int* failed, RouteLinkInfo* info,
                             NavJobCallback* callback, int* id, std::uintptr_t tag, std::uintptr_t value);
  // The name record of a link.
  virtual int SubmitSegmentName(std::uint32_t link, int* failed, MapNameRecordCopy* record, NavJobCallback* callback,
                                int* id, std::uintptr_t tag, std::uintptr_t value);
  // Withdraws one pending request.
  virtual void FinishRequest(int id);
  // The class of a map value (1 or 2; -1 without map data).
  virtual int ClassifyValue(int value);
};
