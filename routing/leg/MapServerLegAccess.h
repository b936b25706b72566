// A route leg's map access over a map-data server (the leg's own): the block search of the start,
// the link under the vehicle, segment shapes, link information and names. Answers go straight to
// the leg, except those of the nearest-road request, whose result array is turned into the link
// here first.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/mapserver/MapDataServer.h"
#include "routing/leg/LegMapAccess.h"

class LockFactory;
class Lockable;

class MapServerLegAccess : public LegMapAccess, public NavJobCallback {
 public:
  // The server is not owned; the lock (from the factory, may be null for single-threaded use)
  // guards the nearest-road requests.
  MapServerLegAccess(MapDataServer* server, LockFactory* locks);
  // A map access with a server of its own over the map files and the block cache (its worker and
  // locks from the factories); null when the server cannot be started.
  static std::unique_ptr<MapServerLegAccess> Create(const MapFilesInfo* files, BlockCache* cache, LockFactory* locks,
                                                    WorkerFactory* workers);
  ~MapServerLegAccess() override;
  MapServerLegAccess(const MapServerLegAccess&) = delete;
  MapServerLegAccess& operator=(const MapServerLegAccess&) = delete;

  int SubmitBlockSearch(const MapPoint& point, int* failed, std::uint8_t* found, NavJobCallback* callback, int* id,
                        std::uintptr_t tag) override;
  int SubmitNearestLink(const MapPoint& point, std::int16_t heading, int* failed, std::uint32_t* link,
                        NavJobCallback* callback, int* id, std::uintptr_t tag) override;
  void CancelAll() override;
  int SubmitSegmentShape(std::uint32_t link, std::uint8_t section, int* failed, MapPointList** points,
                         std::uint32_t* sectionCount, NavJobCallback* callback, int* id, std::uintptr_t tag,
                         std::uintptr_t value) override;
  void FreeShape(MapPointList*& points) override;
  int SubmitLinkInfo(std::uint32_t link, std::uint8_t section, int* failed, RouteLinkInfo* info,
                     NavJobCallback* callback, int* id, std::uintptr_t tag, std::uintptr_t value) override;
  int SubmitSegmentName(std::uint32_t link, int* failed, MapNameRecordCopy* record, NavJobCallback* callback,
                        int* id, std::uintptr_t tag, std::uintptr_t value) override;
  void FinishRequest(int id) override;
  int ClassifyValue(int value) override;

  // The server's answer to a nearest-road request (value: its key here).
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t secondValue) override;

  MapDataServer* GetServer() const { return server_; }

 private:
  struct NearestRequest {
    int flag = 0;
    NearestRoadResultArray* results = nullptr;
    int* failed = nullptr;
    std::uint32_t* link = nullptr;
    NavJobCallback* callback = nullptr;
    std::uintptr_t tag = 0;
  };
  static void Deliver(NearestRequest& request);

  MapDataServer* server_;
  std::unique_ptr<MapDataServer> ownServer_;
  std::unique_ptr<Lockable> lock_;
  std::uintptr_t serial_ = 0;
  std::map<std::uintptr_t, std::unique_ptr<NearestRequest>> nearest_;
};
