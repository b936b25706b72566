/*
 * Answers queries about roads, names and blocks as small state machines that wait for map data
 * without blocking. Each public submit method fills a request, which Submit registers and starts
 * on the caller's thread; a step returns 0 when the request is done and 1 when it waits.
 * Deliveries note their outcome and queue a completion, which ProcessPending passes to Dispatch
 * for the next step. Callbacks then run without a lock, and their requests are removed. The
 * request lock guards registry and states. Files, cache and services must be in place before
 * Connect.
 */
#include "engine/mapserver/MapDataServer.h"

#include <algorithm>
#include <utility>

#include "engine/IntegerSquareRoot.h"
#include "engine/LinkId.h"
#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "engine/map/MapAttributePart.h"
#include "engine/map/MapBlock.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapDataResult.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/MapIndexPage.h"
#include "engine/mapserver/MapDataRequest.h"

namespace {

// The levels a search walks: the file set refuses a file that counts more than its index holds,
// and a summary filled in by other means is held to the same bound, so a loop never runs on a
// count the files cannot back.
std::uint32_t SearchedLevels(const MapFilesInfo& files) {
  return std::min(files.levelCount, IndexDirectoryWord::kDetailLevels);
}

// Load tags of the server's block parts.
constexpr BlockLoadTag kPartTag{0x0FFFFFFF, 7};
constexpr BlockLoadTag kNamePartTag{0x0FFFFFFF, 8};
constexpr BlockLoadTag kScanTag{0xFFFFFFFF, 7};

// Tells what a completion reports: an index page moves on a request that is searching or locating,
// a block part one that is loading. Dispatch ignores a kind that does not fit the state.
constexpr int kIndexCompletion = 0;
constexpr int kPartCompletion = 1;

// Rectangle of the point +- margin (left, top, right, bottom with y growing northwards).
IntRect RectAround(const MapPoint& p, int margin) {
  const double x = p.x, y = p.y;
  // The top edge has the larger y: point (100, 200) with margin 50 gives left 50, top 250, right
  // 150, bottom 150.
  return IntRect(static_cast<int>(x - margin), static_cast<int>(y + margin), static_cast<int>(x + margin),
                 static_cast<int>(y - margin));
}

// Ids keep the block id above the low byte, so 0x12305 is element 5 of block 0x123.
std::uint32_t ElementIndex(std::uint32_t id) { return id & 0xFFu; }

}  // namespace

// ---- RequestPart

int RequestPart::Request(BlockCache* cache, const BlockKey& key, const BlockLoadTag& tag) {
  // The old handle and data are forgotten, not released, so the part must have been dropped
  // before. Bind comes first too, as its request id goes to the cache as the user value.
  cache_ = cache;
  data_ = nullptr;
  size_ = 0;
  handle_ = 0;
  // Waiting before the cache is asked: a delivery on another thread may overtake the answer.
  status_.store(kWaiting, std::memory_order_release);
  // The cache gets the address of data_ and may fill it later, so the part must stay where it is
  // while it waits. The status answered at the end can already be that of a delivery which came in
  // meanwhile.
  const int result = cache->GetBlock(key, &data_, &handle_, static_cast<std::uintptr_t>(requestId_), this, tag);
  if (result == kMapDataReady) {
    size_ = cache->GetDataSize(data_);
    status_.store(kLoaded, std::memory_order_release);
  } else if (result != kMapDataPending) {
    data_ = nullptr;
    status_.store(kFailed, std::memory_order_release);
  }
  // A pending part's size is noted by its delivery.
  return GetStatus();
}

// Takes no request lock: Drop runs with that lock held and may be waiting for this very call to
// end, so taking it here would block both threads for good.
void RequestPart::OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t result) {
  if (result == kMapDataReady && cache_ != nullptr) size_ = cache_->GetDataSize(data_);
  // Once the status says loaded, a Drop on another thread no longer waits for this call and the
  // part's request may be deleted at once: nothing of the part is read after the store.
  MapDataServer* server = server_;
  const int requestId = requestId_;
  // The release order pairs with the acquire load in GetStatus: a thread that sees kLoaded also
  // sees the size and data written before it.
  status_.store(result == kMapDataReady ? kLoaded : kFailed, std::memory_order_release);
  // The completion carries an id, not a pointer, so one that outlives its request is simply not
  // found by ProcessPending.
  if (server != nullptr) server->QueueCompletion(requestId, kPartCompletion);
}

void RequestPart::Drop(BlockCache* cache) {
  // Works for each status, and a second call finds nothing left to give back; RemoveRequest relies
  // on that when a decoder has already released the parts.
  if (GetStatus() == kWaiting) {
    // Once CancelWait returns, a delivery that had not begun is withdrawn; one that had begun on
    // another thread is waited for, so that it has happened.
    if (cache->CancelWait(handle_, this)) cache->WaitForCalls(this);
    // Still waiting means that no delivery took place, so there is no data to release.
    if (GetStatus() == kWaiting) status_.store(kNone, std::memory_order_release);
  }
  // The status is read afresh because the delivery just waited for may have loaded the part, and
  // its data would otherwise stay held in the cache.
  if (GetStatus() == kLoaded && data_ != nullptr) cache->ReleaseByData(data_);
  data_ = nullptr;
  size_ = 0;
  // kNone is also what makes LoadAndDecode and LoadNamePart ask for a part, so a dropped part can
  // be used for another block.
  status_.store(kNone, std::memory_order_release);
}

// ---- Set-up

MapDataServer::MapDataServer() { scratch_.reserve(kMaxPolylinePoints); }

MapDataServer::~MapDataServer() {
  // The worker is stopped before the requests go, since both work on the same registry.
  Disconnect();
  CancelAll();
}

bool MapDataServer::CreateServices(LockFactory* locks, WorkerFactory* workers) {
  if (locks == nullptr || workers == nullptr) return false;
  // The four locks guard different things: the registry and request states, the cache of found
  // locators, the completion queue, and the index searches, which are handed theirs through
  // SetLock.
  requestLock_.reset(locks->CreateLock());
  locatorLock_.reset(locks->CreateLock());
  completionLock_.reset(locks->CreateLock());
  searchLock_.reset(locks->CreateLock());
  worker_.reset(workers->CreateWorker(this));
  // What was created stays in place even if something else is lacking; Connect tests them all
  // again before it starts the worker.
  return requestLock_ && locatorLock_ && completionLock_ && searchLock_ && worker_;
}

bool MapDataServer::Connect() {
  if (files_ == nullptr || cache_ == nullptr || !worker_ || !requestLock_ || !locatorLock_ || !completionLock_ ||
      !searchLock_) {
    return false;
  }
  return worker_->Start();
}

void MapDataServer::Disconnect() {
  // Requests stay registered and deliveries go on queueing completions; CancelAll is what clears
  // them.
  if (worker_) worker_->Stop();
}

void MapDataServer::CancelAll() {
  if (!requestLock_) return;
  // FinishRequest takes this lock again below, so it must be one that the same thread can take
  // more than once.
  ScopedLock guard(requestLock_.get());
  std::vector<int> ids;
  ids.reserve(requests_.size());
  // The ids are copied first because FinishRequest erases from the map, which would break a loop
  // over it.
  for (const auto& [id, request] : requests_) ids.push_back(id);
  for (int id : ids) FinishRequest(id);
  // Taken inside the request lock. This order is free of deadlock because QueueCompletion and
  // ProcessPending let go of the completion lock before they take any other lock of the server.
  ScopedLock completions(completionLock_.get());
  completions_.clear();
}

int MapDataServer::NextRequestId() {
  ScopedLock guard(requestLock_.get());
  // Draws from the counter that Submit uses, so an id given out here is not given to a request as
  // well.
  return nextRequestId_++;
}

std::size_t MapDataServer::GetRequestCount() const {
  ScopedLock guard(requestLock_.get());
  return requests_.size();
}

int MapDataServer::ClassifyValue(int value) const {
  if (files_ == nullptr) return -1;
  return value == 10 || value == 44 || value == 100 || value == 102 ? 2 : 1;
}

// ---- Result containers

void MapDataServer::FreeResultArray(NearestRoadResultArray*& results) {
  // Deleting null does nothing and the caller's pointer is cleared through the reference, so
  // freeing twice does no harm. The other free functions work alike.
  delete results;
  results = nullptr;
}

void MapDataServer::FreeResultArray(LinkNodeRecord*& node) {
  delete node;
  node = nullptr;
}

void MapDataServer::FreeElementLists(MapPointList*& points) {
  delete points;
  points = nullptr;
}

void MapDataServer::FreeLinkShapeResults(IdList*& links, ByteArray*& weights) {
  FreeWordArray(links);
  delete weights;
  weights = nullptr;
}

void MapDataServer::FreeWordArray(IdList*& words) {
  delete words;
  words = nullptr;
}

// ---- Submission

int MapDataServer::Submit(MapDataRequest* raw, int* requestId) {
  // Ownership is taken at once, so the early return below deletes the request too.
  std::unique_ptr<MapDataRequest> request(raw);
  if (!requestLock_ || cache_ == nullptr || files_ == nullptr) {
    // Not set up: nothing can be read.
    request->SetResultFlag(1);
    // The caller gets back no result objects that were made for this request, and its id variable
    // is left as it was.
    request->FreeCreatedResults();
    return 0;
  }
  // Held during the whole first step. A delivery that arrives meanwhile can only be queued, so the
  // worker does not meet the request before its waiting state has been set.
  ScopedLock guard(requestLock_.get());
  request->id = nextRequestId_++;
  // Written before the lock is released, so the caller's variable is filled by the time a callback
  // can name the id.
  if (requestId != nullptr) *requestId = request->id;
  request->state = kInWork;
  request->SetResultFlag(0);
  MapDataRequest* r = request.get();
  requests_[r->id] = std::move(request);
  // An answer of 1 promises a later callback. With 0 the request has finished inside this call: no
  // callback follows, the result flag tells the outcome, and result objects created for the caller
  // stay with it.
  if (RunFirstStep(r) != 0) return 1;
  RemoveRequest(r->id);
  return 0;
}

int MapDataServer::RunFirstStep(MapDataRequest* request) {
  switch (request->type) {
    case kNearestRoad:
      return RunNearestRoad(request);
    case kBlockSearch:
      return RunBlockSearch(request, false);
    case kElementName:
    case kRunTable:
      // Locate answers 0 both for a block that was found and for one that does not exist; the
      // loading step tells them apart by the found flag.
      return Locate(request) != 0 ? 1 : LoadNamePart(request);
    default:
      return Locate(request) != 0 ? 1 : LoadAndDecode(request);
  }
}

int MapDataServer::SubmitNearestRoad(const MapPoint& position, std::int16_t heading, std::uint8_t nearestMode,
                                     int* resultFlag, NearestRoadResultArray** results, NavJobCallback* callback,
                                     int* requestId, std::uintptr_t userValue, std::uintptr_t secondValue) {
  auto* r = new NearestRoadRequest;
  r->resultFlag = resultFlag;
  r->callback = callback;
  r->userValue = userValue;
  r->secondValue = secondValue;
  r->point = position;
  r->heading = heading;
  // The road filter travels as a bit of the mode, so it is cut out here and nearestMode can be
  // tested for non-zero alone.
  r->nearestMode = nearestMode & static_cast<std::uint8_t>(~kDrivableRoadsOnly);
  r->drivableOnly = (nearestMode & kDrivableRoadsOnly) != 0;
  r->rect = RectAround(position, kNearestRoadMargin);
  // The search starts at the highest level and counts down to 0. Without files the level is -1,
  // and Submit refuses the request anyway.
  r->level = files_ != nullptr ? static_cast<int>(SearchedLevels(*files_)) - 1 : -1;
  if (results != nullptr) {
    *results = new NearestRoadResultArray;
    // The pointer is kept so that a cancelled request can free the array. The caller's pointer has
    // just been overwritten, so an older array must have been freed before the call.
    r->results = results;
  }
  return Submit(r, requestId);
}

int MapDataServer::SubmitElementPoints(std::uint32_t elementId, const std::uint32_t* nodeId, std::uint8_t* found,
                                       int* resultFlag, MapPointList** points, std::uint32_t* polylineCount,
                                       std::uint8_t firstPolyline, NavJobCallback* callback, int* requestId,
                                       std::uintptr_t userValue, std::uintptr_t secondValue) {
  // Refused before anything is created; neither the flag nor the id is written.
  if (callback == nullptr || resultFlag == nullptr) return 0;
  auto* r = new ElementPointsRequest;
  r->resultFlag = resultFlag;
  r->callback = callback;
  r->userValue = userValue;
  r->secondValue = secondValue;
  r->elementId = elementId;
  // Only the address is kept and it is read when the block has been decoded, so the caller's node
  // must live until the request ends. The output pointers carry the same condition.
  r->nodeId = nodeId;
  r->foundOut = found;
  r->polylineCount = polylineCount;
  r->firstPolyline = firstPolyline;
  r->holder = points;
  if (points != nullptr && *points == nullptr) {
    *points = new MapPointList;
    // Marks the list as made here: cancelling frees it then, while a list the caller brought along
    // is left alone.
    r->created = true;
  }
  return Submit(r, requestId);
}

int MapDataServer::SubmitElementPath(std::uint32_t elementId, const std::uint32_t* nodeId, std::uint8_t* found,
                                     std::uint8_t reverse, std::uint8_t orientByNode, std::uint8_t wholeElement,
                                     int* resultFlag, MapPointList** points, std::uint16_t* pointCount,
                                     std::uint32_t* polylineCount, std::uint8_t firstPolyline,
                                     NavJobCallback* callback, int* requestId, std::uintptr_t userValue,
                                     std::uintptr_t secondValue) {
  if (callback == nullptr || resultFlag == nullptr) return 0;
  auto* r = new ElementPathRequest;
  r->resultFlag = resultFlag;
  r->callback = callback;
  r->userValue = userValue;
  r->secondValue = secondValue;
  r->elementId = elementId;
  r->nodeId = nodeId;
  r->foundOut = found;
  r->reverse = reverse;
  r->orientByNode = orientByNode;
  r->wholeElement = wholeElement;
  // No list is made at this point; DecodeElements creates one once the whole path has been read,
  // so a cancelled request has nothing to free.
  r->points = points;
  r->pointCount = pointCount;
  r->polylineCount = polylineCount;
  r->firstPolyline = firstPolyline;
  return Submit(r, requestId);
}

int MapDataServer::SubmitLinkShape(std::uint32_t linkId, std::uint8_t direction, IdList** links, ByteArray** weights,
                                   std::uint32_t* nodeId, int* resultFlag, NavJobCallback* callback, int* requestId,
                                   std::uintptr_t userValue, std::uintptr_t secondValue) {
  if (callback == nullptr || resultFlag == nullptr) return 0;
  auto* r = new LinkShapeRequest;
  r->resultFlag = resultFlag;
  r->callback = callback;
  r->userValue = userValue;
  r->secondValue = secondValue;
  r->elementId = linkId;
  // Kept apart from elementId, which FollowOutsideNode replaces with a node id. DecodeLinkShape
  // still needs the link itself to find it among the node's links.
  r->linkId = linkId;
  r->direction = direction;
  r->nodeIdOut = nodeId;
  r->links = links;
  r->weights = weights;
  // Lists the caller already holds are emptied and reused, never replaced (nothing leaks).
  if (links != nullptr) {
    if (*links == nullptr) {
      *links = new IdList;
      // Links and weights are marked separately, as the caller may supply one list and have the
      // other created.
      r->createdLinks = true;
    } else {
      (*links)->RemoveAll();
    }
  }
  if (weights != nullptr) {
    if (*weights == nullptr) {
      *weights = new ByteArray;
      r->createdWeights = true;
    } else {
      (*weights)->RemoveAll();
    }
  }
  return Submit(r, requestId);
}

int MapDataServer::SubmitElementScan(std::uint32_t elementId, int* resultFlag, MapNameRecordCopy* record,
                                     NavJobCallback* callback, int* requestId, std::uintptr_t userValue,
                                     std::uintptr_t secondValue) {
  if (callback == nullptr || resultFlag == nullptr) return 0;
  auto* r = new NamePartRequest(kElementName);
  r->resultFlag = resultFlag;
  r->callback = callback;
  r->userValue = userValue;
  r->secondValue = secondValue;
  r->elementId = elementId;
  r->record = record;
  return Submit(r, requestId);
}

int MapDataServer::SubmitType7(std::uint32_t elementId, int* resultFlag, RunTableCopy* table,
                               NavJobCallback* callback, int* requestId, std::uintptr_t userValue,
                               std::uintptr_t secondValue) {
  if (callback == nullptr || resultFlag == nullptr) return 0;
  auto* r = new NamePartRequest(kRunTable);
  r->resultFlag = resultFlag;
  r->callback = callback;
  r->userValue = userValue;
  r->secondValue = secondValue;
  r->elementId = elementId;
  r->table = table;
  return Submit(r, requestId);
}

int MapDataServer::SubmitType8(std::uint32_t linkId, std::uint8_t polylineSelector, int* resultFlag,
                               RouteLinkInfo* info, NavJobCallback* callback, int* requestId,
                               std::uintptr_t userValue, std::uintptr_t secondValue) {
  if (callback == nullptr || resultFlag == nullptr) return 0;
  auto* r = new LinkInfoRequest;
  r->resultFlag = resultFlag;
  r->callback = callback;
  r->userValue = userValue;
  r->secondValue = secondValue;
  r->elementId = linkId;
  // Either the index of one polyline or kAllPolylines; DecodeType8 treats the two quite
  // differently.
  r->selector = polylineSelector;
  r->info = info;
  return Submit(r, requestId);
}

int MapDataServer::SubmitLinkRequest(std::uint32_t linkId, std::uint8_t direction, int* resultFlag,
                                     NavJobCallback* callback, int* requestId, LinkNodeRecord** node,
                                     std::uintptr_t userValue, std::uintptr_t secondValue) {
  if (callback == nullptr || resultFlag == nullptr) return 0;
  auto* r = new LinkNodeRequest;
  r->resultFlag = resultFlag;
  r->callback = callback;
  r->userValue = userValue;
  r->secondValue = secondValue;
  r->elementId = linkId;
  r->linkId = linkId;
  r->direction = direction;
  r->node = node;
  return Submit(r, requestId);
}

int MapDataServer::SubmitBlockSearch(const MapPoint& point, int* resultFlag, std::uint8_t* found,
                                     NavJobCallback* callback, int* requestId, std::uintptr_t userValue,
                                     std::uintptr_t secondValue) {
  auto* r = new BlockSearchRequest;
  r->resultFlag = resultFlag;
  r->callback = callback;
  r->userValue = userValue;
  r->secondValue = secondValue;
  r->rect = RectAround(point, kBlockSearchMargin);
  // The flag is set to 1 on success and not written otherwise, so the caller has to clear it
  // beforehand.
  r->foundFlag = found;
  return Submit(r, requestId);
}

// ---- Registry, cancellation, completions

MapDataRequest* MapDataServer::FindRequest(int requestId) const {
  // The request lock must be held, for the pointer as well as for the search, since another thread
  // could otherwise remove the request.
  const auto it = requests_.find(requestId);
  return it != requests_.end() ? it->second.get() : nullptr;
}

void MapDataServer::RemoveRequest(int requestId) {
  const auto it = requests_.find(requestId);
  if (it == requests_.end()) return;
  // Every path gives its parts back itself; this only guards against one that would not.
  MapDataRequest* request = it->second.get();
  // The type decides the cast: name requests hold a single part, a block search holds none, and
  // the others derive from LocatedRequest, which ReleaseParts expects.
  if (request->type == kElementName || request->type == kRunTable) {
    static_cast<NamePartRequest*>(request)->names.Drop(cache_);
  } else if (request->type != kBlockSearch) {
    ReleaseParts(request);
  }
  requests_.erase(it);
}

int MapDataServer::FinishRequest(int requestId) {
  if (!requestLock_) return 0;
  ScopedLock guard(requestLock_.get());
  MapDataRequest* request = FindRequest(requestId);
  // A finished request may have its callback running right now, so it can no longer be cancelled.
  // An answer of 1 means that no callback will come.
  if (request == nullptr || request->state == kInWork || request->state == kFinished) return 0;
  CancelRequest(request);
  RemoveRequest(requestId);
  return 1;
}

void MapDataServer::CancelRequest(MapDataRequest* request) {
  // The index searches take the search lock around their cancel, so a page that is being
  // delivered to them cannot overlap it.
  switch (request->type) {
    case kNearestRoad: {
      auto* r = static_cast<NearestRoadRequest*>(request);
      // The search is stopped before the parts are dropped. Either call has nothing to do when the
      // request is at another stage, so the state need not be looked at.
      r->search.Cancel();
      r->geometry.Drop(cache_);
      r->attributes.Drop(cache_);
      break;
    }
    case kBlockSearch:
      static_cast<BlockSearchRequest*>(request)->search.Cancel();
      break;
    case kElementName:
    case kRunTable: {
      auto* r = static_cast<NamePartRequest*>(request);
      r->lookup.Cancel();
      r->names.Drop(cache_);
      break;
    }
    default: {
      // Covers the element and link types, which all derive from ObjectRequest.
      auto* r = static_cast<ObjectRequest*>(request);
      r->lookup.Cancel();
      r->geometry.Drop(cache_);
      r->attributes.Drop(cache_);
      break;
    }
  }
  // Also sets the caller's pointers to the freed objects to null, because the free functions take
  // them by reference.
  request->FreeCreatedResults();
  request->state = kFinished;
}

void MapDataServer::QueueCompletion(int requestId, int kind) {
  {
    // This is the only lock taken here, so deliveries can be queued from any thread while another
    // one holds the request lock.
    ScopedLock guard(completionLock_.get());
    completions_.push_back({requestId, kind});
  }
  // Woken after the lock is released, so the worker does not have to wait for it straight away.
  if (worker_) worker_->Wake();
}

void MapDataServer::OnDataReady(std::uintptr_t, std::uintptr_t userValue, std::uintptr_t) {
  // The index searches were started with the request id as their user value.
  QueueCompletion(static_cast<int>(userValue), kIndexCompletion);
}

int MapDataServer::ProcessPending() {
  std::vector<Completion> work;
  {
    ScopedLock guard(completionLock_.get());
    // Swapping empties the queue in one step; completions that arrive during the work below are
    // left for another pass.
    work.swap(completions_);
  }
  if (work.empty()) return 0;
  std::vector<Callback> done;
  {
    ScopedLock guard(requestLock_.get());
    for (const Completion& c : work) {
      MapDataRequest* request = FindRequest(c.requestId);
      // A completion of a cancelled request finds nothing and is passed over.
      if (request != nullptr) Dispatch(request, c.kind, done);
    }
  }
  // Callbacks run with no lock held; their requests stay registered (finished) meanwhile, so that
  // FinishRequest answers 0 for them.
  for (const Callback& c : done) {
    if (c.callback != nullptr) c.callback->OnDataReady(static_cast<std::uintptr_t>(c.requestId), c.userValue, c.secondValue);
  }
  if (!done.empty()) {
    ScopedLock guard(requestLock_.get());
    // The ids are looked up again under the lock instead of keeping pointers across the callbacks,
    // during which other threads may change the registry.
    for (const Callback& c : done) RemoveRequest(c.requestId);
  }
  return 0;
}

void MapDataServer::Dispatch(MapDataRequest* request, int kind, std::vector<Callback>& done) {
  int result = 1;
  switch (request->state) {
    case kSearching:
      // Each waiting state accepts one kind of completion; another kind is left over from an
      // earlier step and must not move the request on.
      if (kind != kIndexCompletion) return;
      request->state = kInWork;
      if (request->type == kBlockSearch) {
        result = RunBlockSearch(request, true);
      } else {
        // The search has delivered its blocks, so RunNearestRoad must go on with them and not
        // start the same level again.
        static_cast<NearestRoadRequest*>(request)->phase = NearestRoadRequest::kBlockPass;
        result = RunNearestRoad(request);
      }
      break;
    case kLoading: {
      if (kind != kPartCompletion) return;
      if (request->type == kElementName || request->type == kRunTable) {
        auto* r = static_cast<NamePartRequest*>(request);
        if (r->names.IsWaiting()) return;
        request->state = kInWork;
        result = LoadNamePart(request);
      } else {
        auto* r = static_cast<LocatedRequest*>(request);
        // Both parts queue a completion of their own. The first may find the other part still
        // waiting, and a late one may find the next block's parts waiting; either way the request
        // stays as it is until both have an outcome.
        if (r->geometry.IsWaiting() || r->attributes.IsWaiting()) return;
        request->state = kInWork;
        result = request->type == kNearestRoad ? RunNearestRoad(request) : LoadAndDecode(request);
      }
      break;
    }
    case kLocating:
      if (kind != kIndexCompletion) return;
      request->state = kInWork;
      // The lookup finished in the background, so Locate had no chance to store its result.
      RememberLocator(request);
      result = request->type == kElementName || request->type == kRunTable ? LoadNamePart(request)
                                                                              : LoadAndDecode(request);
      break;
    default:
      // A request that is finished or in work has nothing to wait for, so this completion is a
      // late one.
      return;
  }
  // The step ran into another wait and has set the state for it.
  if (result != 0) return;
  request->state = kFinished;
  // Copied by value, so the callbacks need not touch the request once the lock is gone.
  done.push_back({request->callback, request->id, request->userValue, request->secondValue});
}

// ---- Locating and loading

namespace {

// Name requests and object requests hold the same lookup fields but have no common base with them;
// this gathers the addresses so that Locate can serve both.
struct LocateTarget {
  ObjectLocator* locator;
  std::uint8_t* found;
  ObjectIndexLookup* lookup;
  std::uint32_t id;
};

LocateTarget TargetOf(MapDataRequest* request) {
  if (request->type == MapDataServer::kElementName || request->type == MapDataServer::kRunTable) {
    auto* r = static_cast<NamePartRequest*>(request);
    return {&r->locator, &r->found, &r->lookup, r->elementId};
  }
  auto* r = static_cast<ObjectRequest*>(request);
  return {&r->locator, &r->found, &r->lookup, r->elementId};
}

}  // namespace

int MapDataServer::Locate(MapDataRequest* request) {
  const LocateTarget t = TargetOf(request);
  // The index knows blocks, not elements, so the lookup and the locator cache both work with the
  // block part of the id.
  const std::uint32_t blockId = link_id::BlockId(t.id);
  *t.found = 0;
  {
    ScopedLock guard(locatorLock_.get());
    // Slots are filled from 0 upwards, so the first locatorValid_ entries are the ones in use.
    for (std::uint32_t i = 0; i < locatorValid_; ++i) {
      if (locatorCache_[i].id == blockId) {
        *t.locator = locatorCache_[i];
        *t.found = 1;
        return 0;
      }
    }
  }
  t.lookup->Bind(cache_, files_);
  t.lookup->SetLock(searchLock_.get());
  // Counts the lookups that the locator cache could not answer.
  ++locatorLookups_;
  // The search keeps the addresses of the locator and the found flag and fills them when its page
  // arrives; both are members of the request, which is registered and stays in place until then.
  if (t.lookup->Start(blockId, t.locator, t.found, static_cast<std::uintptr_t>(request->id), this) != 0) {
    request->state = kLocating;
    return 1;
  }
  RememberLocator(request);
  return 0;
}

void MapDataServer::RememberLocator(MapDataRequest* request) {
  const LocateTarget t = TargetOf(request);
  // A block that was not found is not remembered, so asking for it again searches the index again.
  if (!*t.found) return;
  ScopedLock guard(locatorLock_.get());
  // The cache is a ring: once it is full, the oldest entry is overwritten. With four slots the
  // next position goes 3, 0, 1 while the valid count stays at 4. Two requests that missed the same
  // block may store it twice, which costs a slot but changes no answer.
  locatorCache_[locatorNext_] = *t.locator;
  locatorNext_ = (locatorNext_ + 1) % static_cast<std::uint32_t>(locatorCache_.size());
  locatorValid_ = std::min<std::uint32_t>(locatorValid_ + 1, static_cast<std::uint32_t>(locatorCache_.size()));
}

int MapDataServer::LoadAndDecode(MapDataRequest* request) {
  auto* r = static_cast<ObjectRequest*>(request);
  // No such block in the index: the request ends here with its flag set.
  if (!r->found) {
    r->SetResultFlag(1);
    return 0;
  }
  // This method runs again after a wait; the statuses then show that the parts have been asked
  // for, and the step goes on from there.
  if (r->geometry.GetStatus() == RequestPart::kNone && r->attributes.GetStatus() == RequestPart::kNone) {
    // For a followed node this becomes the node's block, and the decoders build full ids from it.
    r->blockId = r->locator.id;
    r->geometry.Bind(this, r->id);
    r->attributes.Bind(this, r->id);
    // The order is crossed: the geometry is part B of the locator and the attributes are part A.
    r->geometry.Request(cache_, r->locator.partB, kPartTag);
    r->attributes.Request(cache_, r->locator.partA, kPartTag);
  }
  // A part found in the cache is loaded at once, so often no wait is needed; one waiting part is
  // enough to stop.
  if (r->geometry.IsWaiting() || r->attributes.IsWaiting()) {
    r->state = kLoading;
    return 1;
  }
  if (!r->geometry.IsLoaded() || !r->attributes.IsLoaded()) {
    // A part that cannot be read: the request finds nothing.
    ReleaseParts(r);
    r->SetResultFlag(1);
    return 0;
  }
  return Decode(r);
}

int MapDataServer::LoadNamePart(MapDataRequest* request) {
  auto* r = static_cast<NamePartRequest*>(request);
  if (!r->found) {
    r->SetResultFlag(1);
    return 0;
  }
  if (r->names.GetStatus() == RequestPart::kNone) {
    r->names.Bind(this, r->id);
    // Names are part C and are loaded alone, as nothing of the geometry is needed for them.
    r->names.Request(cache_, r->locator.partC, kNamePartTag);
  }
  if (r->names.IsWaiting()) {
    r->state = kLoading;
    return 1;
  }
  if (!r->names.IsLoaded()) {
    r->names.Drop(cache_);
    r->SetResultFlag(1);
    return 0;
  }
  return r->type == kElementName ? DecodeType6(r) : DecodeType7(r);
}

void MapDataServer::ReleaseParts(MapDataRequest* request) {
  // The request must be of a type derived from LocatedRequest; name requests and block searches
  // must not come here.
  auto* r = static_cast<LocatedRequest*>(request);
  r->geometry.Drop(cache_);
  r->attributes.Drop(cache_);
}

int MapDataServer::Decode(MapDataRequest* request) {
  // Each decoder gives the parts back itself on all its ways out. Only a link request that follows
  // its node to another block can answer 1 here.
  switch (request->type) {
    case kElementPoints:
    case kElementPath:
      return DecodeElements(request);
    case kLinkShape:
      return DecodeLinkShape(request);
    case kLinkInfo:
      return DecodeType8(request);
    case kLinkNode:
      return DecodeLinkRequest(request);
    default:
      ReleaseParts(request);
      return 0;
  }
}

// ---- Decoders

namespace {

struct LoadedBlock {
  MapBlock block;
  MapAttributePart attributes;
  MapElement element;
  MapAttributeEntry entry;
  // Set once block, attributes, element and entry have all been read; the other members mean
  // nothing without it. Use them only while the request still holds its parts.
  bool valid = false;
};

// The element (by the id's low byte) and its attribute entry in the request's loaded parts.
LoadedBlock FindElement(const LocatedRequest* r, std::uint32_t id) {
  LoadedBlock b;
  b.block = MapBlock(r->geometry.Data(), r->geometry.Size());
  b.attributes = MapAttributePart(r->attributes.Data(), r->attributes.Size());
  // Tested first, so that no element is looked up in a part whose structure does not hold.
  if (!b.block.IsValid() || !b.attributes.IsValid()) return b;
  b.element = b.block.GetElementView(ElementIndex(id));
  const auto entry = b.attributes.GetEntry(ElementIndex(id));
  if (!b.element.IsValid() || !entry) return b;
  b.entry = *entry;
  b.valid = true;
  return b;
}

// Whether the node end of the element matches the caller's node: a node of another block by its
// full id, a node of this block by its index against the id's low byte.
bool NodeMatches(const MapAttributePart& attrs, const MapAttributeEntry& e, bool first, std::uint32_t node) {
  const bool external = first ? e.FirstNodeExternal() : e.LastNodeExternal();
  const std::uint8_t index = first ? e.firstNode : e.lastNode;
  if (external) {
    // For an outside node the index selects a word of the attribute part that holds the full id; a
    // word that cannot be read matches no node.
    const auto word = attrs.ReadItemWord(index);
    return word && *word == node;
  }
  return index == (node & 0xFFu);
}

// The attribute items of a polyline: behind the length byte, or, for the element's last polyline,
// the item chain right behind its header.
const std::uint8_t* PolylineItems(const MapPolyline& p, bool last, std::uint32_t& length) {
  length = 0;
  if (!p.IsValid() || !p.HasItems()) return nullptr;
  if (!last) return p.Items(length);
  const std::uint32_t header = p.GetHeaderSize(true);
  const std::uint32_t size = p.GetSize(true);
  if (size <= header) return nullptr;
  // A size of 20 with a header of 12 leaves 8 bytes of items, starting at byte 12.
  length = size - header;
  return p.Data() + header;
}

// Calls f(item, item size) for each item of the chain inside length bytes.
template <typename F>
void ForEachItem(const std::uint8_t* items, std::uint32_t length, F f) {
  std::uint32_t at = 0;
  while (items != nullptr && at < length) {
    const std::uint8_t type = items[at] & 0x7F;
    // Types 1 and 2 have fixed sizes of 2 and 3 bytes; any other type states its whole size in its
    // second byte.
    std::uint32_t size = type == 1 ? 2 : type == 2 ? 3 : 0;
    if (type != 1 && type != 2) {
      if (at + 2 > length) return;
      size = items[at + 1];
      // A stated size of 0 would keep the loop on the same item for ever, and one of 1 would not
      // even cover the size byte.
      if (size < 2) return;
    }
    // An item that runs past the end is not handed out, so f can rely on size bytes being
    // readable.
    if (at + size > length) return;
    f(items + at, size);
    // Bit 7 says that another item follows. In 81 05 03 08 the first item has type 1 and takes two
    // bytes, and the second starts at byte 2 with type 3 and size 8.
    if (!(items[at] & 0x80)) return;
    at += size;
  }
}

// A lane entry from an attribute item of type 3: count at byte 6, two i16 at bytes 2 and 4, the
// words from byte 8 (their number at byte 7) and then one byte pair per item.
RouteLaneEntry LaneEntry(const std::uint8_t* item, std::uint32_t size) {
  RouteLaneEntry entry;
  if (size < 8) return entry;
  entry.valueA = static_cast<std::int16_t>(ReadU16Le(item + 2));
  entry.valueB = static_cast<std::int16_t>(ReadU16Le(item + 4));
  entry.count = item[6];
  const std::uint32_t words = item[7];
  for (std::uint32_t j = 0; j < entry.count; ++j) {
    // The byte pairs stand behind the words: with two words, pair 1 is at 8 + 8 + 2 = 18.
    const std::uint32_t at = 8 + 4 * words + 2 * j;
    if (at + 2 > size) break;
    const std::uint8_t first = item[at], second = item[at + 1];
    RouteLaneItem lane;
    // This flag is stored inverted: a clear bit gives 1.
    lane.flagA = (first & 0x01) == 0 ? 1 : 0;
    lane.flagB = (first >> 1) & 0x01;
    lane.codeHigh = second >> 4;
    lane.codeLow = second & 0x0F;
    lane.value = first >> 4;
    if (lane.flagB) {
      // With flagB the upper four bits are not the value but the number of a word: 3 selects the
      // word at byte 20. A word outside the item reads as 0.
      const std::uint32_t wordAt = 8 + 4 * lane.value;
      lane.value = wordAt + 4 <= size ? ReadU32Le(item + wordAt) : 0;
    }
    entry.items.push_back(lane);
  }
  return entry;
}

}  // namespace

int MapDataServer::DecodeElements(MapDataRequest* request) {
  auto* r = static_cast<ObjectRequest*>(request);
  const LoadedBlock b = FindElement(r, r->elementId);
  if (!b.valid) {
    ReleaseParts(r);
    r->SetResultFlag(1);
    return 0;
  }
  // Elements of header form 3 count as having no polylines.
  const std::uint32_t polylines = b.element.HeaderForm() == 3 ? 0 : b.element.PolylineCount();
  bool givenIsFirst = false, givenIsLast = false;
  if (r->nodeId != nullptr) {
    givenIsFirst = NodeMatches(b.attributes, b.entry, true, *r->nodeId);
    givenIsLast = NodeMatches(b.attributes, b.entry, false, *r->nodeId);
    // Reports whether the node is the element's first end; 0 stands both for its last end and for
    // a node that matches neither.
    if (r->foundOut != nullptr) *r->foundOut = givenIsFirst ? 1 : 0;
  }
  std::vector<MapPoint> points;
  if (r->type == kElementPoints) {
    auto* t = static_cast<ElementPointsRequest*>(r);
    if (t->polylineCount != nullptr) *t->polylineCount = polylines;
    const MapPolyline p = b.element.GetPolyline(t->firstPolyline);
    // The two hook calls bracket the writing of the result and are made on the failing path as
    // well.
    BeforeResultWrite(r);
    if (!b.block.GetPolylinePoints(p, b.entry.firstNode, b.entry.lastNode, points)) {
      r->SetResultFlag(1);
    } else if (t->holder != nullptr && *t->holder != nullptr) {
      (*t->holder)->insert((*t->holder)->end(), points.begin(), points.end());
    }
    AfterResultWrite(r);
    ReleaseParts(r);
    return 0;
  }

  auto* t = static_cast<ElementPathRequest*>(r);
  if (t->polylineCount != nullptr) *t->polylineCount = polylines;
  bool reverse = t->reverse != 0;
  if (t->orientByNode && r->nodeId != nullptr) {
    // Turns the path so that it starts at the given node. The last end is tested first, so an
    // element that starts and ends at the same node comes out reversed; a node that matches
    // neither end leaves the caller's choice in force.
    if (givenIsLast) {
      reverse = true;
    } else if (givenIsFirst) {
      reverse = false;
    }
  }
  std::uint32_t start = t->firstPolyline;
  // Counts from the other end when reversed: polyline 1 of 5 becomes 5 - 1 - 1 = 3.
  if (reverse && polylines > 1 && start < polylines) start = polylines - start - 1;
  if (t->wholeElement) start = 0;
  const std::uint32_t end = t->wholeElement ? polylines : std::min(start + 1, polylines);
  // Gather first, so that a polyline that cannot be read leaves nothing half-written.
  std::vector<MapPoint> all;
  // False from the start when there is nothing to read, such as an index beyond the last polyline,
  // which then ends as a failure.
  bool complete = start < end;
  for (std::uint32_t i = start; i < end && complete; ++i) {
    complete = b.block.GetPolylinePoints(b.element.GetPolyline(i), b.entry.firstNode, b.entry.lastNode, points);
    all.insert(all.end(), points.begin(), points.end());
  }
  // The points have been copied out, so the block is no longer needed.
  ReleaseParts(r);
  // The count is handed over in 16 bits, so a longer path is refused rather than reported with a
  // wrapped count.
  if (!complete || all.size() > 0xFFFF) {
    r->SetResultFlag(1);
    return 0;
  }
  // Done once over the gathered points, which turns the order of the polylines and of the points
  // inside them together.
  if (reverse) std::reverse(all.begin(), all.end());
  if (t->points != nullptr) {
    // Unlike the element points request, which appends to the caller's list, the path replaces
    // what the list held.
    if (*t->points == nullptr) *t->points = new MapPointList;
    (*t->points)->assign(all.begin(), all.end());
  }
  if (t->pointCount != nullptr) *t->pointCount = static_cast<std::uint16_t>(all.size());
  return 0;
}

int MapDataServer::FollowOutsideNode(MapDataRequest* request, std::uint32_t nodeId) {
  auto* r = static_cast<NodeRequest*>(request);
  r->savedNodeId = nodeId;
  // Makes FindLinkEnd take the saved node on the second pass instead of looking up the link again
  // in a block that does not hold it.
  r->following = 1;
  // Dropping sets the parts back to kNone; without that, LoadAndDecode would take the old block's
  // parts for those of the new one.
  ReleaseParts(r);
  // Locate derives the block from elementId, so the node id now leads it to the node's block.
  r->elementId = nodeId;
  r->found = 0;
  r->state = kInWork;
  if (Locate(r) != 0) return 1;
  return LoadAndDecode(r);
}

bool MapDataServer::FindLinkEnd(MapDataRequest* request, std::uint32_t* nodeIndex, int* answer,
                                std::uint32_t* outsideNodeId) {
  auto* r = static_cast<NodeRequest*>(request);
  *answer = 0;
  // True means that the node index belongs to the block now loaded. On false the caller must
  // return the answer at once, since the request has failed, is waiting, or has been decoded
  // completely in a nested call.
  if (r->following) {
    *nodeIndex = r->savedNodeId & 0xFFu;
    return true;
  }
  const LoadedBlock b = FindElement(r, r->linkId);
  if (!b.valid) {
    ReleaseParts(r);
    r->SetResultFlag(1);
    return false;
  }
  *nodeIndex = r->direction == 1 ? b.entry.firstNode : b.entry.lastNode;
  const bool outside = r->direction == 1 ? b.entry.FirstNodeExternal() : b.entry.LastNodeExternal();
  if (!outside) return true;
  // For an outside node the number in the entry is not a node index but the position of the word
  // that holds the node's full id.
  const auto word = b.attributes.ReadItemWord(*nodeIndex);
  if (!word) {
    ReleaseParts(r);
    r->SetResultFlag(1);
    return false;
  }
  // Stored before the other block is loaded, so the caller learns the node id even if that block
  // cannot be read.
  if (outsideNodeId != nullptr) *outsideNodeId = *word;
  *answer = FollowOutsideNode(r, *word);
  return false;
}

int MapDataServer::DecodeLinkShape(MapDataRequest* request) {
  auto* r = static_cast<LinkShapeRequest*>(request);
  MapAttributePart attrs(r->attributes.Data(), r->attributes.Size());
  std::uint32_t nodeIndex = 0;
  int answer = 0;
  // A followed node may already have been decoded inside this call, so nothing of the request is
  // touched after a false.
  if (!FindLinkEnd(r, &nodeIndex, &answer, r->nodeIdOut)) return answer;
  const MapNodeRecord record = attrs.GetNodeRecord(nodeIndex);
  if (!record.IsValid()) {
    ReleaseParts(r);
    r->following = 0;
    r->SetResultFlag(1);
    return 0;
  }
  const std::uint32_t blockId = r->blockId;
  // Node 5 of block 0x123 has the id 0x12305. After a follow this is the node's block, not the
  // link's.
  if (r->nodeIdOut != nullptr) *r->nodeIdOut = nodeIndex | (blockId << 8);
  IdList* links = r->links != nullptr ? *r->links : nullptr;
  ByteArray* weights = r->weights != nullptr ? *r->weights : nullptr;
  // The arriving link's slot: the link whose element index and block equal the request's link.
  const std::uint32_t arriving = link_id::ElementId(r->linkId);
  int a = -1;
  std::uint32_t slot = 0;
  // Slots number the local links first and the external ones after them; the turn masks use the
  // same numbering, so both loops have to advance the same counter.
  for (std::uint32_t k = 0; k < record.LocalCount(); ++k, ++slot) {
    // Local links are stored as an index only and need the block id added; external ones come as
    // full ids.
    const std::uint32_t id = record.LocalLink(k) | (blockId << 8);
    if (links != nullptr) links->Add(id);
    // Only the first match counts, should a link appear twice at the node.
    if (a < 0 && link_id::ElementId(id) == arriving) a = static_cast<int>(slot);
  }
  for (std::uint32_t k = 0; k < record.ExternalCount(); ++k, ++slot) {
    const std::uint32_t id = record.ExternalLink(k);
    if (links != nullptr) links->Add(id);
    if (a < 0 && link_id::ElementId(id) == arriving) a = static_cast<int>(slot);
  }
  if (weights != nullptr) {
    const std::uint8_t mode = record.Mode();
    // A mode above 1 adds no weights at all, so the list can be shorter than that of the links.
    for (std::uint32_t k = 0; k < record.LinkCount() && mode <= 1; ++k) {
      // Without the arriving link among the node's links there is no turn data to apply.
      const bool allowed = mode == 0 || a < 0 || ((record.Mask(k) >> a) & 1u) != 0;
      // With the arriving link in slot 2, a mask of 0100 binary allows the turn and gives 100,
      // while 0011 gives 50.
      weights->Add(allowed ? 100 : 50);
    }
  }
  r->following = 0;
  ReleaseParts(r);
  return 0;
}

int MapDataServer::DecodeLinkRequest(MapDataRequest* request) {
  auto* r = static_cast<LinkNodeRequest*>(request);
  std::uint32_t nodeIndex = 0;
  int answer = 0;
  if (!FindLinkEnd(r, &nodeIndex, &answer, nullptr)) return answer;
  const MapBlock block(r->geometry.Data(), r->geometry.Size());
  // Wide blocks store node coordinates in 32 bits, others in 16, so the entries differ in size and
  // have different readers.
  const std::uint8_t* node = block.IsWide() ? block.GetLongEntry(nodeIndex) : block.GetShortEntry(nodeIndex);
  r->following = 0;
  if (node == nullptr) {
    ReleaseParts(r);
    r->SetResultFlag(1);
    return 0;
  }
  LinkNodeRecord record;
  record.nodeId = nodeIndex | (r->blockId << 8);
  record.nodeByte = node[0];
  // The coordinates are passed on as stored, without the block's origin or step. They start behind
  // the node byte: x at 1, and y at 5 in a wide entry or at 3 in a short one.
  record.storedX = block.IsWide() ? ReadU32Le(node + 1) : ReadU16Le(node + 1);
  record.storedY = block.IsWide() ? ReadU32Le(node + 5) : ReadU16Le(node + 3);
  // Everything needed has been copied into record, so the caller's object is filled after the
  // parts are gone.
  ReleaseParts(r);
  if (r->node != nullptr) {
    // Created on success only, which leaves a cancelled or failed request with nothing to free.
    if (*r->node == nullptr) *r->node = new LinkNodeRecord;
    **r->node = record;
  }
  return 0;
}

int MapDataServer::DecodeType6(MapDataRequest* request) {
  auto* r = static_cast<NamePartRequest*>(request);
  // Picks the one record that belongs to the element; without a target object the request still
  // counts as a success.
  if (r->record != nullptr && r->record->Assign(r->names.Data(), r->names.Size(), ElementIndex(r->elementId)) != 1) {
    r->SetResultFlag(1);
  }
  r->names.Drop(cache_);
  return 0;
}

int MapDataServer::DecodeType7(MapDataRequest* request) {
  auto* r = static_cast<NamePartRequest*>(request);
  // Takes the whole part: the element id has served only to find the block.
  if (r->table != nullptr) r->table->Assign(r->names.Data(), r->names.Size());
  r->names.Drop(cache_);
  return 0;
}

int MapDataServer::DecodeType8(MapDataRequest* request) {
  auto* r = static_cast<LinkInfoRequest*>(request);
  const LoadedBlock b = FindElement(r, r->elementId);
  const bool all = r->selector == kAllPolylines;
  const std::uint32_t polylines = b.valid && b.element.HeaderForm() != 3 ? b.element.PolylineCount() : 0;
  // When all polylines are asked for, the first one supplies the values that exist once per
  // polyline.
  const MapPolyline selected = b.valid ? b.element.GetPolyline(all ? 0 : r->selector) : MapPolyline();
  // Tested before the first write, so a failed request leaves the caller's record untouched.
  if (!b.valid || !selected.IsValid() || r->info == nullptr) {
    ReleaseParts(r);
    r->SetResultFlag(1);
    return 0;
  }
  RouteLinkInfo& info = *r->info;
  const MapElement& e = b.element;
  const MapAttributeEntry& entry = b.entry;
  info.flagByte0 = entry.IsJunctionSection() ? 1 : 0;
  info.length = entry.Length();
  info.elementFlag4 = 0;
  info.roundabout = 0;
  // These two flags describe the whole element, so they are gathered over all polylines even when
  // a single one is selected.
  for (std::uint32_t i = 0; i < polylines; ++i) {
    const MapPolyline p = e.GetPolyline(i);
    if (!p.IsValid()) break;
    if (p.Byte1() & 0x04) info.elementFlag4 = 1;
    if (p.Byte1() & 0x08) info.roundabout = 1;
  }
  info.byte10 = e.Bit3() ? 1 : 0;
  info.attributeKind = e.HeaderForm();
  info.roadClass = e.Kind();
  // Bits 3 to 5 of the flags: 0x28 gives 5.
  info.linkKind = (selected.Flags() >> 3) & 0x07;
  info.upperKind = selected.LineAttribute();
  // A stored speed of 20 is reported as 60.
  info.forwardSpeed = static_cast<std::uint16_t>(entry.SpeedOwn() * 3);
  info.backwardSpeed = static_cast<std::uint16_t>(entry.SpeedAgainst() * 3);
  const bool mirrored = (b.block.Data()[MapBlockHead::kFlagsAt] & 0x04) != 0;
  // In a mirrored block the sectors run the other way round, so 2 becomes 5.
  info.firstNodeSector = mirrored ? static_cast<std::uint8_t>(7 - entry.StartSector()) : entry.StartSector();
  info.secondNodeSector = mirrored ? static_cast<std::uint8_t>(7 - entry.EndSector()) : entry.EndSector();
  info.value16 = b.attributes.PartByte();
  if (e.HeaderForm() == 1) info.attributeByte = e.HeaderByte();
  info.passOver = selected.Byte1() & 0x01;
  info.extraFlag = e.HasValue() ? 1 : 0;
  info.extraValue = e.Value();
  // A node id that cannot be read is reported as 0.
  info.firstNode = b.attributes.FirstNodeId(entry, r->blockId).value_or(0);
  info.secondNode = b.attributes.LastNodeId(entry, r->blockId).value_or(0);
  info.furtherValue = e.HeaderForm() == 2 ? e.HeaderWord() : 0;
  // Stays at 255 when no item of type 1 turns up, and whenever all polylines are asked for.
  info.laneByte = 255;
  // Has to happen before entries are appended below, as the caller may pass a record that was
  // filled before.
  info.ReleaseItems();
  if (all) {
    MapPolyline p = e.GetPolyline(0);
    for (std::uint32_t i = 0; i < polylines && p.IsValid(); ++i) {
      std::uint32_t length = 0;
      // The last polyline keeps its items in a different place, so the helper must be told which
      // one it is.
      const std::uint8_t* items = PolylineItems(p, i + 1 == polylines, length);
      ForEachItem(items, length, [&info](const std::uint8_t* item, std::uint32_t size) {
        if ((item[0] & 0x7F) == 3) info.entries.push_back(LaneEntry(item, size));
      });
      // Each polyline is found from the one before it, so the walk steps on only while another one
      // follows.
      if (i + 1 < polylines) p = e.GetPayload(&p);
    }
  } else {
    std::uint32_t length = 0;
    const std::uint8_t* items = PolylineItems(selected, r->selector + 1u == polylines, length);
    bool taken = false;
    ForEachItem(items, length, [&info, &taken](const std::uint8_t* item, std::uint32_t) {
      // ForEachItem cannot be stopped from inside, so the flag makes the first item of type 1 win
      // over later ones.
      if (!taken && (item[0] & 0x7F) == 1) {
        info.laneByte = item[1];
        taken = true;
      }
    });
  }
  ReleaseParts(r);
  return 0;
}

// ---- Block search (type 10)

int MapDataServer::RunBlockSearch(MapDataRequest* request, bool resumed) {
  auto* r = static_cast<BlockSearchRequest*>(request);
  // A level whose search had to wait is judged here, as the loop below would only start it again.
  // If it found nothing, the loop goes on with the next level.
  if (resumed) {
    // The level's search had to wait and has now finished.
    if (!r->found.empty()) {
      if (r->foundFlag != nullptr) *r->foundFlag = 1;
      r->found.clear();
      return 0;
    }
    ++r->nextLevel;
  }
  r->search.Bind(cache_, files_);
  r->search.SetLock(searchLock_.get());
  for (; r->nextLevel < SearchedLevels(*files_); ++r->nextLevel) {
    r->found.clear();
    // The search writes into the request's own array, which is still there when the pages arrive
    // after this method has returned.
    if (r->search.StartInRect(r->nextLevel, r->rect, &r->found, static_cast<std::uintptr_t>(r->id), this) != 0) {
      r->state = kSearching;
      return 1;
    }
    // One block on any level settles the question, so higher levels are not searched.
    if (!r->found.empty()) {
      if (r->foundFlag != nullptr) *r->foundFlag = 1;
      r->found.clear();
      return 0;
    }
  }
  return 0;
}

// ---- Nearest road (type 1)

int MapDataServer::RunNearestRoad(MapDataRequest* request) {
  auto* r = static_cast<NearestRoadRequest*>(request);
  // Alternates between searching a level and scanning its blocks. All progress is kept in the
  // request, so after a wait the loop is entered again and the phase leads back to the right
  // place.
  for (;;) {
    if (r->phase == NearestRoadRequest::kStartSearch) {
      // All levels are done. The result step either settles the outcome or sets the level back to
      // 0 for one more try.
      if (r->level < 0) {
        NearestResultStep(r);
        if (r->level < 0) return 0;
        continue;  // the nearest-mode retry of level 0
      }
      // Starts the level afresh; candidates and the scanned count are kept, because they gather
      // over all levels.
      r->found.clear();
      r->nearestCount = 0;
      r->nextBlock = 0;
      r->pairRequested = false;
      r->search.Bind(cache_, files_);
      r->search.SetLock(searchLock_.get());
      const auto uid = static_cast<std::uintptr_t>(r->id);
      const int result =
          r->nearestMode ? r->search.StartNearest(static_cast<std::uint32_t>(r->level), r->point, r->nearest,
                                                  kNearestBlocks, &r->nearestCount, uid, this)
                         : r->search.StartInRect(static_cast<std::uint32_t>(r->level), r->rect, &r->found, uid, this);
      if (result == 1) {
        r->phase = NearestRoadRequest::kSearchWait;
        r->state = kSearching;
        return 1;
      }
      // A level whose search cannot be started is left out, and the others are still tried.
      if (result != 0) {
        --r->level;
        continue;
      }
      r->phase = NearestRoadRequest::kBlockPass;
    }
    if (r->phase == NearestRoadRequest::kSearchWait) r->phase = NearestRoadRequest::kBlockPass;
    // Provisional: the result step writes the final flag. The first two tests tell a fresh pass
    // from one resumed after a wait.
    if (r->nextBlock == 0 && !r->pairRequested && r->FoundCount() == 0) r->SetResultFlag(1);
    // A waiting pass leaves the phase at kBlockPass, so that the next call comes straight back
    // here.
    if (NearestBlockPass(r) != 0) return 1;
    --r->level;
    r->phase = NearestRoadRequest::kStartSearch;
  }
}

int MapDataServer::NearestBlockPass(MapDataRequest* request) {
  auto* r = static_cast<NearestRoadRequest*>(request);
  while (r->nextBlock < r->FoundCount()) {
    if (!r->pairRequested) {
      const BlockRef& ref = r->FoundAt(r->nextBlock);
      // Counts blocks asked for, even those whose parts turn out unreadable; the result step uses
      // it to tell an empty area from one without a suitable road.
      ++r->scanned;
      r->blockId = ref.blockId;
      r->geometry.Bind(this, r->id);
      r->attributes.Bind(this, r->id);
      // Set so that a resumed pass does not ask for, or count, the same block twice.
      r->pairRequested = true;
      r->geometry.Request(cache_, ref.geometryKey, kScanTag);
      // Both parts are asked for before any waiting, so they can load side by side.
      r->attributes.Request(cache_, ref.attributeKey, kScanTag);
    }
    if (r->geometry.IsWaiting() || r->attributes.IsWaiting()) {
      r->state = kLoading;
      return 1;
    }
    // A block with an unreadable part is skipped, and the search goes on with the next one.
    if (r->geometry.IsLoaded() && r->attributes.IsLoaded()) ScanElements(r);
    ReleaseParts(r);
    r->pairRequested = false;
    ++r->nextBlock;
  }
  return 0;
}

void MapDataServer::ScanElements(MapDataRequest* request) {
  auto* r = static_cast<NearestRoadRequest*>(request);
  const MapBlock block(r->geometry.Data(), r->geometry.Size());
  const MapAttributePart attrs(r->attributes.Data(), r->attributes.Size());
  if (!block.IsValid() || !attrs.IsValid()) return;
  // A step of 0 would divide by zero below, so it counts as 1.
  const std::int64_t step = block.GetStep() != 0 ? block.GetStep() : 1;
  const auto toBlock = [step](std::int64_t v, std::int64_t origin) {
    // Brings the position into block units: 1257 with origin 1000 and step 10 becomes 25. The
    // position may lie outside the block, hence signed values and the clamp.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>((v - origin) / step, INT32_MIN, INT32_MAX));
  };
  const PolylinePoint query{toBlock(r->point.x, block.Head().minX), toBlock(r->point.y, block.Head().minY)};
  const std::uint32_t count = block.Head().elementCount;
  for (std::uint32_t n = 0; n < count; ++n) {
    const MapElement element = block.GetElementView(n);
    const auto entry = attrs.GetEntry(n);
    if (!element.IsValid() || !entry || element.HeaderForm() == 3) continue;
    const std::uint8_t directionClass = DirectionClass(entry->w1);
    if (r->drivableOnly && directionClass == 0) continue;
    const std::uint32_t linkId = n | (r->blockId << 8);
    // Null asks for the first polyline; passing the current one at the end of the loop asks for
    // the one after it.
    MapPolyline p = element.GetPayload(nullptr);
    for (std::uint32_t i = 0; i < element.PolylineCount() && p.IsValid(); ++i) {
      // The polyline's points in block units: first point, deltas, last point.
      scratch_.clear();
      std::uint8_t firstNode = entry->firstNode, lastNode = entry->lastNode;
      // Such a polyline runs against the order of the element's nodes, so its first point is the
      // last node.
      if (p.SwapsNodes()) std::swap(firstNode, lastNode);
      std::uint32_t sx = 0, sy = 0;
      bool ok = true;
      // An end point is either a node of the block or stored in the polyline itself; a node that
      // cannot be read drops this polyline only.
      if (p.FirstIsNode()) {
        ok = block.GetNode(firstNode, sx, sy);
      } else {
        sx = p.GetFirstX();
        sy = p.GetFirstY();
      }
      PolylinePoint point{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
      if (ok) scratch_.push_back(point);
      // The + 1 keeps a place for the last point, so the list stays within kMaxPolylinePoints and
      // within the space reserved by the constructor.
      for (std::uint32_t d = 0; ok && d < p.DeltaCount() && scratch_.size() + 1 < kMaxPolylinePoints; ++d) {
        // Deltas build on each other, whereas the last point is absolute and is not reached
        // through them.
        point.x += p.DeltaX(d);
        point.y += p.DeltaY(d);
        scratch_.push_back(point);
      }
      if (ok && p.LastIsNode()) {
        ok = block.GetNode(lastNode, sx, sy);
      } else if (ok) {
        sx = p.GetSecondX();
        sy = p.GetSecondY();
      }
      if (ok) {
        scratch_.push_back({static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)});
        std::uint32_t segment = 0;
        const int d = PolylineDistance(scratch_.data(), static_cast<std::uint32_t>(scratch_.size()), query, &segment);
        // Blocks may have different steps, so distances are compared in map units: 12 units at
        // step 10 score 120. The 64-bit score is held against the threshold before it is narrowed
        // to int.
        const std::int64_t score = static_cast<std::int64_t>(d) * step;
        if (score <= r->candidates.GetThreshold()) {
          r->candidates.Insert(static_cast<int>(score), scratch_.data(), static_cast<std::uint32_t>(scratch_.size()),
                               linkId, segment, directionClass);
        }
      }
      if (i + 1 < element.PolylineCount()) p = element.GetPayload(&p);
    }
  }
}

void MapDataServer::NearestResultStep(MapDataRequest* request) {
  auto* r = static_cast<NearestRoadRequest*>(request);
  // At least one block was asked for, so the answer is settled here and no second try follows.
  if (r->scanned > 0) {
    NearestRoadCandidates::Choice choice;
    if (r->candidates.Choose(r->heading, choice)) {
      // Replaces a provisional 1 that a level without blocks may have left.
      r->SetResultFlag(0);
      BeforeResultWrite(r);
      if (r->results != nullptr && *r->results != nullptr) {
        NearestRoadResult result;
        result.segmentIndex = choice.segmentIndex;
        // The chosen direction of travel is packed into the link id as an extra bit.
        result.linkId = choice.linkId | (choice.reverse ? link_id::kDirectionBit : 0u);
        (*r->results)->push_back(result);
      }
      AfterResultWrite(r);
    } else {
      // Blocks without a single road: nothing was found.
      r->SetResultFlag(1);
    }
    return;
  }
  r->SetResultFlag(1);
  // No block lay within the rectangle on any level, so level 0 is searched once more for the
  // nearest blocks. The mode is now set, so a second failure leaves the level below 0 and ends the
  // request.
  if (!r->nearestMode) {
    r->nearestMode = 1;
    r->level = 0;
    r->phase = NearestRoadRequest::kStartSearch;
  }
}

void MapDataServer::BeforeResultWrite(const MapDataRequest* request) const {
  // Runs with the request lock held, so the hook must not wait for a thread that needs this lock.
  if (resultWriteHook_) resultWriteHook_(request->type, false);
}

void MapDataServer::AfterResultWrite(const MapDataRequest* request) const {
  if (resultWriteHook_) resultWriteHook_(request->type, true);
}

// ---- Distances

int MapDataServer::SegmentDistance(const PolylinePoint& a, const PolylinePoint& b, const PolylinePoint& p) {
  // Two equal points give no direction to measure against.
  if (a == b) return kTooFar;
  const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
  const std::int64_t dy = static_cast<std::int64_t>(b.y) - a.y;
  // With both sides inside 16 bits the sum of the squares is at most 2 to the power of 31 and fits
  // the unsigned 32-bit value below.
  if (dx < -0x8000 || dx > 0x7FFF || dy < -0x8000 || dy > 0x7FFF) return kTooFar;
  const std::uint32_t lengthSquared = static_cast<std::uint32_t>(dx * dx + dy * dy);
  const std::int64_t length = IntegerSquareRoot(lengthSquared);
  if (length == 0) return kTooFar;
  const std::int64_t pax = static_cast<std::int64_t>(p.x) - a.x, pay = static_cast<std::int64_t>(p.y) - a.y;
  const std::int64_t pbx = static_cast<std::int64_t>(p.x) - b.x, pby = static_cast<std::int64_t>(p.y) - b.y;
  const auto inRange = [](std::int64_t v) { return v >= -0x7FFF && v <= 0x7FFE; };
  // The same kind of bound for the point: both squared distances stay below 2 to the power of 31,
  // so the later cast loses nothing.
  if (!inRange(pax) || !inRange(pay) || !inRange(pbx) || !inRange(pby)) return kTooFar;
  // The cross product divided by the length is the height above the line. For a = (0, 0), b =
  // (100, 0) and p = (30, 40) it is 4000 / 100 = 40.
  std::int64_t perpendicular = (pay * dx - pax * dy) / length;
  if (perpendicular < 0) perpendicular = -perpendicular;
  if (perpendicular >= 0x7FFF) return kTooFar;
  const std::int64_t toA = pax * pax + pay * pay;
  const std::int64_t toB = pbx * pbx + pby * pby;
  const std::int64_t side = length * length + perpendicular * perpendicular;
  // The side is the squared distance from one end to a point at this height above the other end.
  // While neither end is farther away than that, the foot of the height lies on the segment. For
  // (30, 40) the values 2500 and 6500 stay below 11600, so 40 is the answer; for (130, 40) the
  // first is 18500 and the nearer end decides, with the root of 2500, which is 50.
  if (side >= toA && side >= toB) return static_cast<int>(perpendicular);
  const std::uint32_t nearer = static_cast<std::uint32_t>(std::min(toA, toB));
  const std::uint32_t distance = IntegerSquareRoot(nearer);
  // The square root of a 32-bit value is below 0x10000; what does not fit 15 bits is too far.
  return distance >= 0x8000 ? kTooFar : static_cast<int>(distance);
}

int MapDataServer::PolylineDistance(const PolylinePoint* points, std::uint32_t count, const PolylinePoint& p,
                                    std::uint32_t* segment) {
  int best = kTooFar;
  std::uint32_t bestSegment = 0;
  // Written as i + 1 < count so that an empty list does not underflow; fewer than two points give
  // kTooFar.
  for (std::uint32_t i = 0; i + 1 < count; ++i) {
    const int d = SegmentDistance(points[i], points[i + 1], p);
    // A strict comparison keeps the first of several equally near segments. When every segment is
    // too far the index stays 0, so it means something only together with a distance below
    // kTooFar.
    if (d < best) {
      best = d;
      bestSegment = i;
    }
  }
  if (segment != nullptr) *segment = bestSegment;
  return best;
}
