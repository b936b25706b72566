// The state of one outstanding map-data request of a route leg: its id at the server, the failure
// word the server writes, whether it is still pending and whether its results are there. The kind
// is also the tag with which the leg recognises the request's completion. Handles are used under
// the leg's lock only.
#pragma once

#include <cstdint>

#include "engine/mapserver/MapRequestResults.h"

class MapDataServer;

class MapRequestHandle {
 public:
  explicit MapRequestHandle(int kind) : kind(kind) {}
  virtual ~MapRequestHandle() = default;
  MapRequestHandle(const MapRequestHandle&) = delete;
  MapRequestHandle& operator=(const MapRequestHandle&) = delete;

  // A request was submitted at the server: pending, no results yet.
  virtual void Start(MapDataServer* server);
  // Withdraws a pending request at the server; pending and results cleared.
  virtual void Finish();
  // Finish, then Release; failure word 0, no id, no server.
  virtual void Reset();
  // The request ended: not pending; results there unless the failure word is set.
  virtual void OnDone();
  // Frees what the request's results hold.
  virtual void ReleaseResults() = 0;
  // Gives back the results of a request that is not pending.
  void Release();

  bool IsPending() const { return pending != 0; }
  bool HasResults() const { return resultsPresent != 0; }

  int requestId = -1;
  int failure = 0;  // written by the server: 1 when the map data is missing
  int kind;
  std::uint8_t pending = 0;
  std::uint8_t resultsPresent = 0;
  MapDataServer* server = nullptr;
};

// The block search of the leg's start.
class MapRequestHandle1 : public MapRequestHandle {
 public:
  MapRequestHandle1() : MapRequestHandle(1) {}
  ~MapRequestHandle1() override;
  void ReleaseResults() override { found = 0; }
  std::uint8_t found = 0;
};

// The links at the vehicle's position (nearest road); the array is the server's until freed here.
class MapRequestHandle2 : public MapRequestHandle {
 public:
  MapRequestHandle2() : MapRequestHandle(2) {}
  ~MapRequestHandle2() override;
  void ReleaseResults() override;
  NearestRoadResultArray* results = nullptr;
};

// The name record of a route segment.
class MapRequestHandle5 : public MapRequestHandle {
 public:
  MapRequestHandle5() : MapRequestHandle(5) {}
  ~MapRequestHandle5() override;
  void ReleaseResults() override {}
  MapNameRecordCopy record;
  int segmentIndex = -1;
  int routeId = 0;
};
