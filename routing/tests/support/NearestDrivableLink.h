// The link of the nearest road a car may drive (not the footway beside one) to a point, as the map
// data server answers it at once on a map whose blocks it reads without waiting; 0 when none.
#pragma once

#include <cstdint>

#include "engine/MapPoint.h"
#include "engine/NavJob.h"
#include "engine/mapserver/MapDataServer.h"

inline std::uint32_t NearestDrivableLink(MapDataServer& server, const MapPoint& p) {
  struct NoCallback : NavJobCallback {
    void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {}
  } callback;
  int flag = 0, id = 0;
  NearestRoadResultArray* results = nullptr;
  server.SubmitNearestRoad(p, MapDataServer::kNoHeading, MapDataServer::kDrivableRoadsOnly, &flag, &results, &callback,
                           &id, 0, 0);
  const std::uint32_t link = results != nullptr && !results->empty() ? results->front().linkId : 0;
  MapDataServer::FreeResultArray(results);
  return link;
}
