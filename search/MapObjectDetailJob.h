// Reads the geometry of a map object's first link and yields the point in the middle of it (the
// position of a street found by name). One element-points request per polyline of the link; the
// job is done when the last has been answered, or when one could not be read.
//
// Threads: the server answers on its worker and only wakes the listener; Step, on the owner's
// thread, takes the answers up. Restart and deletion may come at any time.
#pragma once

#include <cstdint>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/NavJob.h"
#include "engine/mapserver/MapRequestResults.h"
#include "search/ServerRequest.h"

class PartTableEntry;

// The point halfway along the polyline (lengths summed in whole map units); the first point when
// the polyline has no length. False without points.
bool PolylineMidpoint(const MapPointList& points, MapPoint& out);

class MapObjectDetailJob : public ServerRequestJob {
 public:
  // Takes up the answers that have come; done after the last polyline.
  void Step() override;
  // Withdraws a pending request and drops the points; state 1.
  void Restart() override;

  // The first link of reference streetCode of the street entry (see MapObjectReference.h); done
  // at once, without points, when the reference holds no link.
  void Start(std::uint32_t streetCode, const PartTableEntry& streetEntry, MapDataServer* server);
  void StartForLink(std::uint32_t linkId, MapDataServer* server);

  // After done: the middle of the link as latitude and longitude (and in map units); drops the
  // points. False when there were none.
  bool GetMidpoint(GeoCoord& out, MapPoint* mapPoint = nullptr);
  const MapPointList& GetPoints() const { return points_; }

 private:
  void Request(std::uint32_t polyline);
  // Collects answered polylines and asks for the next, until one is pending or the link is read.
  void Advance();

  std::uint32_t linkId_ = 0;
  std::uint32_t polylines_ = 0;  // of the link, known from the first answer
  std::uint32_t next_ = 0;       // the polyline asked for
  MapPointList points_;
};
