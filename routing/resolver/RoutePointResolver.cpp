#include "routing/resolver/RoutePointResolver.h"

#include "engine/GeoCoord.h"
#include "engine/LockFactory.h"
#include "engine/Lockable.h"
#include "engine/RoutePoint.h"
#include "engine/ScopedLock.h"
#include "routing/DestinationRecord.h"
#include "routing/resolver/LinkPosition.h"

NameCostTable::NameCostTable() {
  for (int column = 0; column < kSize; ++column) Set(0, column, static_cast<std::uint16_t>(5 * column));
  for (int row = 0; row < kSize; ++row) Set(row, 0, static_cast<std::uint16_t>(128 * row));
}

std::vector<std::uint8_t> NameCostTable::ToBytes() const {
  std::vector<std::uint8_t> bytes(kHeaderBytes, 0);
  for (std::uint16_t cell : cells_) {
    bytes.push_back(static_cast<std::uint8_t>(cell & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(cell >> 8));
  }
  return bytes;
}

namespace {
// User values of the resolver's requests: the callback tells them apart by its state.
constexpr std::uintptr_t kBlockSearchValue = 113;
}  // namespace

RoutePointResolver::RoutePointResolver() = default;

RoutePointResolver::~RoutePointResolver() { Shutdown(); }

bool RoutePointResolver::Init(WorkerFactory* workers, LockFactory* locks) {
  if (workers == nullptr || locks == nullptr || files_ == nullptr || cache_ == nullptr) return false;
  workers_ = workers;
  locks_ = locks;
  stepLock_.reset(locks->CreateLock());
  positionLock_.reset(locks->CreateLock());
  if (!stepLock_ || !positionLock_) return false;
  server_.SetMapFiles(files_);
  server_.SetBlockCache(cache_);
  if (!server_.CreateServices(locks, workers) || !server_.Connect()) return false;
  worker_.reset(workers->CreateWorker(this));
  if (!worker_ || !worker_->Start()) return false;
  ready_ = true;
  return true;
}

void RoutePointResolver::Shutdown() {
  if (worker_) {
    worker_->Stop();
    worker_.reset();
  }
  server_.Disconnect();
  server_.CancelAll();
  MapDataServer::FreeResultArray(nearest_);
  MapDataServer::FreeElementLists(shape_);
  ready_ = false;
}

void RoutePointResolver::Reset() {
  state_ = kIdle;
  errorFlag_ = 0;
}

bool RoutePointResolver::Resolve(const DestinationRecord& destination, std::vector<RoutePoint*>* output,
                                 ResolutionListener* listener) {
  if (output == nullptr) return false;
  Outcome outcome;
  bool accepted = false;
  {
    ScopedLock guard(stepLock_.get());
    // Refused in every state but idle, the stepping of a queued input job included.
    if (!ready_ || state_ != kIdle) return false;
    const int geocode = destination.geocodeType;
    if (geocode < 0 || geocode > 2) return false;  // the search jobs are not run here
    listener_ = listener;
    output_ = output;
    Reset();
    auto* point = new RoutePoint();
    point->SetFromDestination(destination);
    output_->push_back(point);
    destination_.SetFromGeoCoord(GeoCoord(destination.latitude, destination.longitude));
    blockFound_ = 0;
    blockFlag_ = 0;
    const int answer = server_.SubmitBlockSearch(destination_, &blockFlag_, &blockFound_, this, &requestId_,
                                                 kBlockSearchValue, kBlockSearchValue);
    if (answer != 0) {
      state_ = kBlockSearch;
      accepted = true;
    } else if (blockFound_ != 0) {
      accepted = true;
      RequestNearestLink(&outcome);
    } else {
      DropOutput();
      state_ = kIdle;
    }
  }
  Deliver(outcome);
  return accepted;
}

void RoutePointResolver::RequestNearestLink(Outcome* outcome) {
  nearestFlag_ = 0;
  MapDataServer::FreeResultArray(nearest_);
  const int answer = server_.SubmitNearestRoad(destination_, MapDataServer::kNoHeading, 0, &nearestFlag_, &nearest_,
                                               this, &requestId_, 0, 0);
  if (answer != 0) {
    state_ = kNearestLinks;
    return;
  }
  OnNearestLinks(outcome);
}

void RoutePointResolver::OnNearestLinks(Outcome* outcome) {
  if (nearest_ == nullptr || nearest_->size() != 1 || output_ == nullptr || output_->empty()) {
    MapDataServer::FreeResultArray(nearest_);
    Finish(ResolutionListener::kNothingFound, outcome);
    return;
  }
  const NearestRoadResult candidate = nearest_->front();
  MapDataServer::FreeResultArray(nearest_);
  // The reference is added once its position on the link is known.
  anchorLink_ = candidate.linkId;
  RequestLinkShape(outcome);
}

void RoutePointResolver::RequestLinkShape(Outcome* outcome) {
  const std::uint32_t link = anchorLink_;
  errorFlag_ = 0;
  MapDataServer::FreeElementLists(shape_);
  polylineCount_ = 0;
  const int answer = server_.SubmitElementPoints(link & 0xE7FFFFFFu, nullptr, nullptr, &errorFlag_, &shape_,
                                                 &polylineCount_, 0, this, &requestId_, 0, 0);
  if (answer != 0) {
    state_ = kLinkShape;
    return;
  }
  SetLinkPosition(outcome);
}

void RoutePointResolver::SetLinkPosition(Outcome* outcome) {
  if (errorFlag_ != 0 || shape_ == nullptr || output_ == nullptr || output_->empty()) {
    MapDataServer::FreeElementLists(shape_);
    Finish(ResolutionListener::kNothingFound, outcome);
    return;
  }
  RoutePoint* point = output_->front();
  const LinkPosition position = ComputeLinkPosition(destination_, *shape_);
  MapDataServer::FreeElementLists(shape_);
  point->AddMapReference(static_cast<std::int32_t>(position.percent), position.kind,
                         static_cast<std::int32_t>(anchorLink_));
  Finish(ResolutionListener::kResolved, outcome);
}

void RoutePointResolver::Finish(int event, Outcome* outcome) {
  if (event != ResolutionListener::kResolved) DropOutput();
  state_ = kIdle;
  outcome->listener = listener_;
  outcome->event = event;
  outcome->value = 0;
}

void RoutePointResolver::DropOutput() {
  if (output_ == nullptr) return;
  for (RoutePoint* point : *output_) delete point;
  output_->clear();
}

void RoutePointResolver::Deliver(const Outcome& outcome) {
  if (outcome.listener != nullptr) outcome.listener->OnResolution(outcome.event, outcome.value);
}

void RoutePointResolver::OnDataReady(std::uintptr_t /*requestId*/, std::uintptr_t /*userValue*/,
                                     std::uintptr_t /*secondValue*/) {
  Outcome outcome;
  {
    ScopedLock guard(stepLock_.get());
    switch (state_) {
      case kBlockSearch:
        if (blockFound_ != 0) {
          RequestNearestLink(&outcome);
        } else {
          Finish(ResolutionListener::kNothingFound, &outcome);
        }
        break;
      case kNearestLinks:
        OnNearestLinks(&outcome);
        break;
      case kLinkShape:
        SetLinkPosition(&outcome);
        break;
      default:
        break;  // a late answer of a cancelled request
    }
  }
  Deliver(outcome);
}

bool RoutePointResolver::Step() {
  ScopedLock guard(stepLock_.get());
  // No search job runs here, so there is nothing to step: the worker sleeps until woken. The map
  // data states move on through the server's callbacks.
  return false;
}

void RoutePointResolver::OnPositionSample(const PositionSample* sample) {
  if (sample == nullptr || sample->fixValid == 0) return;
  ScopedLock guard(positionLock_.get());
  currentPosition_ = *sample;
}

void RoutePointResolver::Cancel() {
  ScopedLock guard(stepLock_.get());
  DropOutput();
  MapDataServer::FreeResultArray(nearest_);
  MapDataServer::FreeElementLists(shape_);
  server_.CancelAll();
  state_ = kIdle;
}
