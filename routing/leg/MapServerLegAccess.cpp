/*
 * Passes a leg's map requests on to a map-data server, stripping the direction bit from link ids
 * where a request names a link. Nearest-road requests take a detour: each is kept in nearest_
 * under a serial key that comes back as the user value, so that OnDataReady can reduce the result
 * array to one link and then call the leg with the leg's own tag. lock_ guards that table and the
 * serial number.
 */
#include "routing/leg/MapServerLegAccess.h"

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"

namespace {
constexpr std::uint32_t kDirectionBit = 0x08000000u;
constexpr std::uint32_t kNoLink = 0xFFFFFFFFu;
}  // namespace

MapServerLegAccess::MapServerLegAccess(MapDataServer* server, LockFactory* locks)
    : server_(server), lock_(locks != nullptr ? locks->CreateLock() : nullptr) {}

std::unique_ptr<MapServerLegAccess> MapServerLegAccess::Create(const MapFilesInfo* files, BlockCache* cache,
                                                               LockFactory* locks, WorkerFactory* workers) {
  auto server = std::make_unique<MapDataServer>();
  server->SetMapFiles(files);
  server->SetBlockCache(cache);
  if (!server->CreateServices(locks, workers) || !server->Connect()) return nullptr;
  auto access = std::make_unique<MapServerLegAccess>(server.get(), locks);
  // Moving the unique_ptr leaves the server at the same address, so the raw pointer given to the
  // constructor stays valid.
  access->ownServer_ = std::move(server);
  return access;
}

MapServerLegAccess::~MapServerLegAccess() {
  // An own server stops its worker first, so that no answer comes while the requests go.
  if (ownServer_) ownServer_->Disconnect();
  CancelAll();
}

int MapServerLegAccess::SubmitBlockSearch(const MapPoint& point, int* failed, std::uint8_t* found,
                                          NavJobCallback* callback, int* id, std::uintptr_t tag) {
  return server_->SubmitBlockSearch(point, failed, found, callback, id, tag, 0);
}

// Writes kNoLink when the flag is set or the array is absent or empty, otherwise the first
// element's link. The array is freed either way.
void MapServerLegAccess::Deliver(NearestRequest& request) {
  const bool found = request.flag == 0 && request.results != nullptr && !request.results->empty();
  *request.failed = request.flag;
  *request.link = found ? request.results->front().linkId : kNoLink;
  MapDataServer::FreeResultArray(request.results);
}

int MapServerLegAccess::SubmitNearestLink(const MapPoint& point, std::int16_t heading, int* failed,
                                          std::uint32_t* link, NavJobCallback* callback, int* id,
                                          std::uintptr_t tag) {
  ScopedLock hold(lock_.get());
  auto request = std::make_unique<NearestRequest>();
  request->failed = failed;
  request->link = link;
  request->callback = callback;
  request->tag = tag;
  NearestRequest* r = request.get();
  const std::uintptr_t key = ++serial_;
  // The entry goes in before the submit because the server writes through pointers into it; r
  // stays valid since only the unique_ptr moves.
  nearest_.emplace(key, std::move(request));
  const int answer = server_->SubmitNearestRoad(point, heading, 0, &r->flag, &r->results, this, id, key, 0);
  // An answer of 0 means the request is already settled: the link is written here and the callback
  // is not called.
  if (answer == 0) {
    Deliver(*r);
    nearest_.erase(key);
  }
  return answer;
}

void MapServerLegAccess::OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t) {
  NavJobCallback* callback = nullptr;
  std::uintptr_t tag = 0;
  {
    ScopedLock hold(lock_.get());
    auto it = nearest_.find(userValue);
    // A key that is gone was cancelled or answered before; the leg's pointers must not be written
    // then.
    if (it == nearest_.end()) return;
    Deliver(*it->second);
    callback = it->second->callback;
    tag = it->second->tag;
    nearest_.erase(it);
  }
  if (callback != nullptr) callback->OnDataReady(handle, tag, 0);
}

void MapServerLegAccess::CancelAll() {
  // Runs before lock_ is taken, so that an answer on its way can still get the lock in
  // OnDataReady.
  server_->CancelAll();
  ScopedLock hold(lock_.get());
  for (auto& [key, request] : nearest_) MapDataServer::FreeResultArray(request->results);
  nearest_.clear();
}

int MapServerLegAccess::SubmitSegmentShape(std::uint32_t link, std::uint8_t section, int* failed,
                                           MapPointList** points, std::uint32_t* sectionCount,
                                           NavJobCallback* callback, int* id, std::uintptr_t tag,
                                           std::uintptr_t value) {
  // The link 0x08000123, for example, asks for element 0x123 with reverse 1.
  const std::uint8_t reverse = (link & kDirectionBit) != 0 ? 1 : 0;
  return server_->SubmitElementPath(link & ~kDirectionBit, nullptr, nullptr, reverse, 0, 0, failed, points, nullptr,
                                    sectionCount, section, callback, id, tag, value);
}

void MapServerLegAccess::FreeShape(MapPointList*& points) { MapDataServer::FreeElementLists(points); }

int MapServerLegAccess::SubmitLinkInfo(std::uint32_t link, std::uint8_t section, int* failed, RouteLinkInfo* info,
                                       NavJobCallback* callback, int* id, std::uintptr_t tag, std::uintptr_t value) {
  return server_->SubmitType8(link & ~kDirectionBit, section, failed, info, callback, id, tag, value);
}

int MapServerLegAccess::SubmitSegmentName(std::uint32_t link, int* failed, MapNameRecordCopy* record,
                                          NavJobCallback* callback, int* id, std::uintptr_t tag,
                                          std::uintptr_t value) {
  return server_->SubmitElementScan(link & ~kDirectionBit, failed, record, callback, id, tag, value);
}

void MapServerLegAccess::FinishRequest(int id) { server_->FinishRequest(id); }

int MapServerLegAccess::ClassifyValue(int value) { return server_->ClassifyValue(value); }
