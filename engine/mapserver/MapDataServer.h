// The road network of the map is read through MapDataServer: small asynchronous requests (the road
// link nearest to a position, the points of an element, the links at a node, the attributes of a
// link, the name record of an element, whether map data exists near a point, ...). The server
// locates and loads the blocks a request needs through the block cache and the index searches,
// decodes the answer into the caller's result objects and reports the end through the caller's
// callback. Each owner (routing manager, route point resolver, route jobs, guidance) has its own.
//
// Submit operations answer 0 when the request finished within the call (results written, no
// callback follows, the id names no request any more) and 1 when it is pending: the callback's
// OnDataReady(request id, user value, second value) follows exactly once, when it has finished
// (found something or set the result flag to 1), unless FinishRequest cancelled it first. The
// caller's result objects must stay valid until then.
//
// Threads and locks. Submissions run on the caller's thread under the request lock. Everything that
// arrives later (a block part, an index search that had to read a page) is only noted by the
// thread that delivers it, which may not take the request lock (the worker holds it while it
// waits for a delivery that has already begun, before it frees the request). The note goes into a
// completion queue under a lock of its own (taken after every other), and the server's worker
// carries the request on under the request lock. The index searches run under the search lock,
// their pages' deliveries too. Callbacks are made by the worker with no lock held, so a callback
// may submit or cancel requests. Lock order: request lock, search lock, block cache main lock,
// memory budget lock, block cache release lock, completion lock; the locator lock is taken alone.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/IdList.h"
#include "engine/MapPoint.h"
#include "engine/NavJob.h"
#include "engine/WorkerFactory.h"
#include "engine/map/BlockRef.h"
#include "engine/mapserver/MapRequestResults.h"
#include "engine/mapserver/NearestRoadCandidates.h"
#include "engine/mapserver/RouteLinkInfo.h"

class BlockCache;
class LockFactory;
class Lockable;
class MapFilesInfo;
class MapDataRequest;

class MapDataServer : public NavJobCallback, public WorkerTask {
 public:
  // Request types.
  enum Type : int {
    kNearestRoad = 1,
    kElementPoints = 3,
    kElementPath = 4,
    kLinkShape = 5,
    kElementName = 6,
    kRunTable = 7,
    kLinkInfo = 8,
    kLinkNode = 9,
    kBlockSearch = 10,
  };
  // Request states.
  enum State : int { kFinished = 0, kSearching = 1, kLoading = 2, kLocating = 3, kInWork = 4 };

  static constexpr std::int16_t kNoHeading = 367;
  static constexpr std::uint8_t kAllPolylines = 255;
  static constexpr int kTooFar = 0x7FFF;
  // Rectangle half-sizes around the point of a nearest-road and of a block search, in map units.
  static constexpr int kNearestRoadMargin = 250;
  static constexpr int kBlockSearchMargin = 10000;
  static constexpr std::uint32_t kMaxPolylinePoints = 260;
  static constexpr std::uint32_t kNearestBlocks = 4;

  MapDataServer();
  ~MapDataServer() override;
  MapDataServer(const MapDataServer&) = delete;
  MapDataServer& operator=(const MapDataServer&) = delete;

  // ---- Set-up by the owner: the map-file summary and the block cache (neither owned), the
  // worker and the locks from the host's factories (owned), then Connect.
  void SetMapFiles(const MapFilesInfo* files) { files_ = files; }
  void SetBlockCache(BlockCache* cache) { cache_ = cache; }
  // Makes the worker and the request, locator and completion locks; false when one is missing.
  bool CreateServices(LockFactory* locks, WorkerFactory* workers);
  // False when the summary, the block cache, the worker or a lock is missing; else starts the worker.
  bool Connect();
  // Stops the worker. Owners call it, then CancelAll, before they destroy the server.
  void Disconnect();
  // Cancels every registered request (no callbacks) and drops the queued completions.
  virtual void CancelAll();

  const MapFilesInfo* GetMapFiles() const { return files_; }
  BlockCache* GetBlockCache() const { return cache_; }
  // The lock of the index searches; stepped jobs that walk an index of their own take it too.
  Lockable* GetSearchLock() const { return searchLock_.get(); }
  int NextRequestId();

  // ---- Submit operations (results: see the header comment). The operations the guidance layers
  // use are virtual: guidance tests answer them from an in-memory road graph.

  // Type 1: the road link nearest to the position, weighed by the heading (degrees, kNoHeading =
  // none); nearestMode searches the four nearest blocks of each level instead of those within
  // kNearestRoadMargin. The result array is created here (at most one record); result flag 1 when
  // no road was found. With kDrivableRoadsOnly added to nearestMode, links without a speed in
  // either direction (closed to motor vehicles) are passed over: a car is matched to a road it
  // may drive, not to the footway beside it.
  static constexpr std::uint8_t kDrivableRoadsOnly = 0x80;
  int SubmitNearestRoad(const MapPoint& position, std::int16_t heading, std::uint8_t nearestMode, int* resultFlag,
                        NearestRoadResultArray** results, NavJobCallback* callback, int* requestId,
                        std::uintptr_t userValue, std::uintptr_t secondValue);
  // Type 3: the points of one polyline of an element, appended to *points (created when null);
  // the element's polyline count; *found tells whether the element starts at *nodeId (both
  // optional).
  int SubmitElementPoints(std::uint32_t elementId, const std::uint32_t* nodeId, std::uint8_t* found,
                          int* resultFlag, MapPointList** points, std::uint32_t* polylineCount,
                          std::uint8_t firstPolyline, NavJobCallback* callback, int* requestId,
                          std::uintptr_t userValue, std::uintptr_t secondValue);
  // Type 4: the points of an element (one polyline, or all with wholeElement) into a new array;
  // reverse fills it from the back, orientByNode sets reverse when *nodeId is the element's last
  // node and clears it when it is the first.
  virtual int SubmitElementPath(std::uint32_t elementId, const std::uint32_t* nodeId, std::uint8_t* found,
                        std::uint8_t reverse, std::uint8_t orientByNode, std::uint8_t wholeElement, int* resultFlag,
                        MapPointList** points, std::uint16_t* pointCount, std::uint32_t* polylineCount,
                        std::uint8_t firstPolyline, NavJobCallback* callback, int* requestId,
                        std::uintptr_t userValue, std::uintptr_t secondValue);
  // Type 5: the links at the start (direction 1) or end (0) node of a link and one weight per link
  // (100 or 50 by the node's turn masks, by its weight mode), both lists created here; *nodeId
  // receives the node's id (optional).
  virtual int SubmitLinkShape(std::uint32_t linkId, std::uint8_t direction, IdList** links, ByteArray** weights,
                      std::uint32_t* nodeId, int* resultFlag, NavJobCallback* callback, int* requestId,
                      std::uintptr_t userValue, std::uintptr_t secondValue);
  // Type 6: the name record of an element.
  virtual int SubmitElementScan(std::uint32_t elementId, int* resultFlag, MapNameRecordCopy* record,
                        NavJobCallback* callback, int* requestId, std::uintptr_t userValue,
                        std::uintptr_t secondValue);
  // Type 7: the run table of the element's block's name part.
  int SubmitType7(std::uint32_t elementId, int* resultFlag, RunTableCopy* table, NavJobCallback* callback,
                  int* requestId, std::uintptr_t userValue, std::uintptr_t secondValue);
  // Type 8: the link information of a link; polylineSelector picks one polyline, kAllPolylines
  // every polyline with the lane entries.
  virtual int SubmitType8(std::uint32_t linkId, std::uint8_t polylineSelector, int* resultFlag, RouteLinkInfo* info,
                  NavJobCallback* callback, int* requestId, std::uintptr_t userValue, std::uintptr_t secondValue);
  // Type 9: the node at the start (direction 1) or end (0) of a link, created here.
  virtual int SubmitLinkRequest(std::uint32_t linkId, std::uint8_t direction, int* resultFlag, NavJobCallback* callback,
                        int* requestId, LinkNodeRecord** node, std::uintptr_t userValue, std::uintptr_t secondValue);
  // Type 10: whether blocks of the levels from 2 up lie within kBlockSearchMargin of the point.
  int SubmitBlockSearch(const MapPoint& point, int* resultFlag, std::uint8_t* found, NavJobCallback* callback,
                        int* requestId, std::uintptr_t userValue, std::uintptr_t secondValue);

  // ---- Results the server created; each sets the caller's pointer to null (null: nothing).
  static void FreeResultArray(NearestRoadResultArray*& results);
  static void FreeResultArray(LinkNodeRecord*& node);
  static void FreeElementLists(MapPointList*& points);
  static void FreeLinkShapeResults(IdList*& links, ByteArray*& weights);
  static void FreeWordArray(IdList*& words);

  // 1 when the request existed and was cancelled (no callback follows, what the server created
  // for it is freed, the block references it held are given back); 0 when no request has the id
  // or it is being finished at this moment (its callback comes or has come).
  virtual int FinishRequest(int requestId);

  // -1 without a map-file summary; 2 for the values 10, 44, 100 and 102; 1 for any other value
  // (route calculation and the guidance's country rules ask it; the latter as ClassifyCountryValue).
  int ClassifyValue(int value) const;

  // Completions of the index searches (user value = request id). Called by the delivering thread.
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t secondValue) override;
  // The worker's step: carries on every request whose wait has ended and makes the callbacks of
  // those that finished. Always 0 (the worker sleeps until the next completion).
  int ProcessPending();
  bool Step() override { return ProcessPending() != 0; }

  // ---- Distances of the nearest-road matching, in block units with 16-bit bounds.
  // Distance from P to the segment A-B; kTooFar when too far for the 16-bit arithmetic.
  static int SegmentDistance(const PolylinePoint& a, const PolylinePoint& b, const PolylinePoint& p);
  // The smallest segment distance of the polyline and the index of the first segment with it.
  static int PolylineDistance(const PolylinePoint* points, std::uint32_t count, const PolylinePoint& p,
                              std::uint32_t* segment);

  // ---- For tests and diagnostics.
  std::size_t GetRequestCount() const;
  // Object index lookups started (a block found in the locator cache needs none).
  std::uint32_t GetLocatorLookups() const { return locatorLookups_.load(); }

  // Called by the block part waiters of requests (user value = request id).
  void QueueCompletion(int requestId, int kind);
  // For tests: called with the request type under the request lock whenever a request is about
  // to write its answer into the caller's result objects (written false) and once it has (written
  // true), on the worker for a pending request, so that a test can meet the worker there.
  void SetResultWriteHookForTest(std::function<void(int type, bool written)> hook) {
    resultWriteHook_ = std::move(hook);
  }

 private:
  struct Completion {
    int requestId;
    int kind;  // 0 index search, 1 block part
  };
  struct Callback {
    NavJobCallback* callback;
    int requestId;
    std::uintptr_t userValue;
    std::uintptr_t secondValue;
  };

  int Submit(MapDataRequest* request, int* requestId);
  int RunFirstStep(MapDataRequest* request);
  void Dispatch(MapDataRequest* request, int kind, std::vector<Callback>& done);
  void CancelRequest(MapDataRequest* request);
  void RemoveRequest(int requestId);
  MapDataRequest* FindRequest(int requestId) const;

  // Object-located requests (3, 4, 5, 8, 9) and the name part requests (6, 7).
  int Locate(MapDataRequest* request);
  void RememberLocator(MapDataRequest* request);
  int LoadAndDecode(MapDataRequest* request);
  int LoadNamePart(MapDataRequest* request);
  int Decode(MapDataRequest* request);
  int DecodeElements(MapDataRequest* request);
  int DecodeLinkShape(MapDataRequest* request);
  int DecodeType6(MapDataRequest* request);
  int DecodeType7(MapDataRequest* request);
  int DecodeType8(MapDataRequest* request);
  int DecodeLinkRequest(MapDataRequest* request);
  int FollowOutsideNode(MapDataRequest* request, std::uint32_t nodeId);
  // The node at the requested end of a node request's link (types 5 and 9): true with its index
  // in the loaded block; false when the request has ended (no such link: result flag 1) or gone on
  // to an outside node's block, with *answer the decoder's answer. An outside node's id goes to
  // *outsideNodeId when given.
  bool FindLinkEnd(MapDataRequest* request, std::uint32_t* nodeIndex, int* answer, std::uint32_t* outsideNodeId);
  void ReleaseParts(MapDataRequest* request);
  // Block search (10).
  int RunBlockSearch(MapDataRequest* request, bool resumed);
  // Nearest road (1).
  int RunNearestRoad(MapDataRequest* request);
  int NearestBlockPass(MapDataRequest* request);
  void ScanElements(MapDataRequest* request);
  void NearestResultStep(MapDataRequest* request);
  void BeforeResultWrite(const MapDataRequest* request) const;
  void AfterResultWrite(const MapDataRequest* request) const;

  int nextRequestId_ = 0;
  std::array<ObjectLocator, 3> locatorCache_{};
  std::uint32_t locatorNext_ = 0;
  std::uint32_t locatorValid_ = 0;
  std::atomic<std::uint32_t> locatorLookups_{0};
  const MapFilesInfo* files_ = nullptr;
  BlockCache* cache_ = nullptr;
  std::unordered_map<int, std::unique_ptr<MapDataRequest>> requests_;
  std::vector<Completion> completions_;  // guarded by the completion lock
  std::unique_ptr<WorkerHandle> worker_;
  std::unique_ptr<Lockable> requestLock_;
  std::unique_ptr<Lockable> locatorLock_;
  std::unique_ptr<Lockable> completionLock_;
  std::unique_ptr<Lockable> searchLock_;  // serialises the index searches with their page deliveries
  std::vector<PolylinePoint> scratch_;  // one polyline of the element scan
  std::function<void(int type, bool written)> resultWriteHook_;
};
