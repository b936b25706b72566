// The requests of the map data server: one class per request type on a common base. Only the
// server uses them; callers see ids, callbacks and their own result objects.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"
#include "engine/NavJob.h"
#include "engine/map/BlockCache.h"
#include "engine/map/BlockIndexSearch.h"
#include "engine/map/BlockRef.h"
#include "engine/map/ObjectIndexLookup.h"
#include "engine/mapserver/MapDataServer.h"

// One block part that a request loads, and its waiter at the block cache. The waiter only notes
// the outcome (an atomic status that the server reads under its request lock) and queues a
// completion for the server's worker; Drop waits for a delivery that has already begun.
class RequestPart : public NavJobCallback {
 public:
  enum Status : int { kNone = 0, kWaiting = 1, kLoaded = 2, kFailed = 3 };

  void Bind(MapDataServer* server, int requestId) {
    server_ = server;
    requestId_ = requestId;
  }
  // Asks the cache for the part; answers the new status.
  int Request(BlockCache* cache, const BlockKey& key, const BlockLoadTag& tag);
  // Gives back what the part holds: withdraws a waiting load, releases a loaded part.
  void Drop(BlockCache* cache);
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

  int GetStatus() const { return status_.load(std::memory_order_acquire); }
  bool IsWaiting() const { return GetStatus() == kWaiting; }
  bool IsLoaded() const { return GetStatus() == kLoaded; }
  const std::uint8_t* Data() const { return data_; }
  std::uint32_t Size() const { return size_; }

 private:
  MapDataServer* server_ = nullptr;
  BlockCache* cache_ = nullptr;
  int requestId_ = 0;
  const std::uint8_t* data_ = nullptr;  // written by the cache for a compressed part when it arrives
  std::uint32_t size_ = 0;
  BlockHandle handle_ = 0;
  std::atomic<int> status_{kNone};
};

class MapDataRequest {
 public:
  explicit MapDataRequest(int requestType) : type(requestType) {}
  virtual ~MapDataRequest() = default;
  MapDataRequest(const MapDataRequest&) = delete;
  MapDataRequest& operator=(const MapDataRequest&) = delete;

  // Frees what the server created for the caller (a cancelled request).
  virtual void FreeCreatedResults() {}
  void SetResultFlag(int value) {
    if (resultFlag != nullptr) *resultFlag = value;
  }

  std::uintptr_t userValue = 0;
  int id = 0;
  int type;
  int state = MapDataServer::kInWork;
  int* resultFlag = nullptr;
  std::uintptr_t secondValue = 0;
  NavJobCallback* callback = nullptr;
};

// Requests that read the geometry and attribute parts of one block (types 1, 3, 4, 5, 8, 9).
class LocatedRequest : public MapDataRequest {
 public:
  using MapDataRequest::MapDataRequest;
  RequestPart geometry;
  RequestPart attributes;
  std::uint32_t blockId = 0;
};

// Requests about one element or link, whose block is found through the object index.
class ObjectRequest : public LocatedRequest {
 public:
  using LocatedRequest::LocatedRequest;
  ObjectLocator locator;
  std::uint8_t found = 0;
  ObjectIndexLookup lookup;
  std::uint32_t elementId = 0;          // element or link id; for a followed node its node id
  const std::uint32_t* nodeId = nullptr;  // types 3 and 4: the caller's node
  std::uint8_t* foundOut = nullptr;       // types 3 and 4
};

class ElementPointsRequest : public ObjectRequest {  // type 3
 public:
  ElementPointsRequest() : ObjectRequest(MapDataServer::kElementPoints) {}
  void FreeCreatedResults() override {
    if (created && holder != nullptr) MapDataServer::FreeElementLists(*holder);
  }
  std::uint32_t* polylineCount = nullptr;
  std::uint8_t firstPolyline = 0;
  MapPointList** holder = nullptr;
  bool created = false;
};

class ElementPathRequest : public ObjectRequest {  // type 4
 public:
  ElementPathRequest() : ObjectRequest(MapDataServer::kElementPath) {}
  MapPointList** points = nullptr;
  std::uint16_t* pointCount = nullptr;
  std::uint32_t* polylineCount = nullptr;
  std::uint8_t reverse = 0;
  std::uint8_t firstPolyline = 0;
  std::uint8_t orientByNode = 0;
  std::uint8_t wholeElement = 0;
};

// Types 5 and 9 may follow the link's node into the block that holds it.
class NodeRequest : public ObjectRequest {
 public:
  using ObjectRequest::ObjectRequest;
  std::uint32_t linkId = 0;
  std::uint8_t direction = 0;  // 1 start node, 0 end node
  std::uint8_t following = 0;
  std::uint32_t savedNodeId = 0;
};

class LinkShapeRequest : public NodeRequest {  // type 5
 public:
  LinkShapeRequest() : NodeRequest(MapDataServer::kLinkShape) {}
  void FreeCreatedResults() override {
    IdList* noLinks = nullptr;
    ByteArray* noWeights = nullptr;
    MapDataServer::FreeLinkShapeResults(createdLinks && links != nullptr ? *links : noLinks,
                                        createdWeights && weights != nullptr ? *weights : noWeights);
  }
  std::uint32_t* nodeIdOut = nullptr;
  IdList** links = nullptr;
  ByteArray** weights = nullptr;
  bool createdLinks = false;
  bool createdWeights = false;
};

class LinkNodeRequest : public NodeRequest {  // type 9
 public:
  LinkNodeRequest() : NodeRequest(MapDataServer::kLinkNode) {}
  LinkNodeRecord** node = nullptr;
};

class LinkInfoRequest : public ObjectRequest {  // type 8
 public:
  LinkInfoRequest() : ObjectRequest(MapDataServer::kLinkInfo) {}
  std::uint8_t selector = 0;
  RouteLinkInfo* info = nullptr;
};

// Types 6 and 7: the name part of the element's block.
class NamePartRequest : public MapDataRequest {
 public:
  using MapDataRequest::MapDataRequest;
  ObjectLocator locator;
  std::uint8_t found = 0;
  std::uint32_t elementId = 0;
  RequestPart names;
  ObjectIndexLookup lookup;
  MapNameRecordCopy* record = nullptr;  // type 6
  RunTableCopy* table = nullptr;        // type 7
};

class BlockSearchRequest : public MapDataRequest {  // type 10
 public:
  BlockSearchRequest() : MapDataRequest(MapDataServer::kBlockSearch) {}
  IntRect rect;
  std::uint32_t nextLevel = 2;
  BlockRefArray found;
  std::uint8_t* foundFlag = nullptr;
  BlockIndexSearch search;
};

class NearestRoadRequest : public LocatedRequest {  // type 1
 public:
  enum Phase : int { kStartSearch, kSearchWait, kBlockPass };

  NearestRoadRequest() : LocatedRequest(MapDataServer::kNearestRoad) {}
  void FreeCreatedResults() override {
    if (results != nullptr) MapDataServer::FreeResultArray(*results);
  }
  std::uint32_t FoundCount() const { return nearestMode ? nearestCount : static_cast<std::uint32_t>(found.size()); }
  const BlockRef& FoundAt(std::uint32_t i) const { return nearestMode ? nearest[i] : found[i]; }

  IntRect rect;
  MapPoint point;
  int level = 0;                // the level to search next (down to 0)
  std::uint32_t nextBlock = 0;  // the next found block of the level's block pass
  std::uint32_t scanned = 0;    // blocks scanned over all levels
  BlockRef nearest[MapDataServer::kNearestBlocks];
  std::uint32_t nearestCount = 0;
  std::int16_t heading = MapDataServer::kNoHeading;
  std::uint8_t nearestMode = 0;
  bool drivableOnly = false;  // links without any speed are no candidates
  NearestRoadResultArray** results = nullptr;  // the caller's pointer to the array created here
  NearestRoadCandidates candidates;
  BlockIndexSearch search;
  BlockRefArray found;
  Phase phase = kStartSearch;
  bool pairRequested = false;  // the parts of the block at nextBlock are asked for
};
