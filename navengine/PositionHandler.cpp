#include "navengine/PositionHandler.h"

#include "engine/ClampedInt.h"
#include "engine/ComponentRegistry.h"
#include "engine/EngineStorage.h"
#include "engine/LockFactory.h"
#include "engine/MapQueryProvider.h"
#include "engine/ScopedLock.h"
#include "engine/layers/MapQueryProvider1.h"
#include "engine/layers/MapQueryProvider2.h"
#include "engine/map/MapFileSet.h"
#include "routing/follow/RouteFollower.h"

namespace {

// The overlay layer guards its set with a plain lock: it is handed the handler's reader/writer lock,
// taken exclusively.
class ExclusiveLockable : public Lockable {
 public:
  explicit ExclusiveLockable(RwLock* lock) : lock_(lock) {}
  int Lock() override { return lock_->LockExclusive(); }
  int Unlock() override { return lock_->UnlockExclusive(); }

 private:
  RwLock* lock_;
};

void RemoveId(IdList& ids, std::uint32_t id) {
  const int at = ids.Find(id);
  if (at >= 0) ids.RemoveAt(at);
}

}  // namespace

PositionHandler::~PositionHandler() { WriteTrace(); }

void PositionHandler::ConnectProviders(LockFactory* lockFactory) {
  lockFactory_ = lockFactory;
  if (lockFactory_ != nullptr) overlayLock_.reset(lockFactory_->CreateRwLock());
  if (overlayLock_ != nullptr) overlayHold_ = std::make_unique<ExclusiveLockable>(overlayLock_.get());
  if (registry_ == nullptr) return;
  const MapFilesInfo* files = mapFiles_ != nullptr ? mapFiles_->GetInfo() : nullptr;
  overviewLayer_ = registry_->Find(kOverviewLayerId);
  if (overviewLayer_ != nullptr) {
    if (auto* overview = dynamic_cast<MapQueryProvider2*>(overviewLayer_)) overview->Bind(blockCache_, files, lockFactory_);
    overviewLayer_->Activate();
  }
  overlayLayer_ = registry_->Find(kOverlayLayerId);
  if (overlayLayer_ != nullptr) {
    if (auto* overlay = dynamic_cast<MapQueryProvider1*>(overlayLayer_)) overlay->Bind(overlayHold_.get(), files);
    overlayLayer_->Activate();
  }
}

void PositionHandler::Activate() {
  if (registry_ != nullptr) {
    if (overviewLayer_ != nullptr) registry_->activeIds.Add(kOverviewLayerId);
    if (overlayLayer_ != nullptr) registry_->activeIds.Add(kOverlayLayerId);
  }
  active = 1;
}

void PositionHandler::Deactivate() {
  if (registry_ != nullptr) {
    if (overviewLayer_ != nullptr) RemoveId(registry_->activeIds, kOverviewLayerId);
    if (overlayLayer_ != nullptr) RemoveId(registry_->activeIds, kOverlayLayerId);
  }
  active = 0;
}

void PositionHandler::Shutdown() {
  Deactivate();
  if (overlayLayer_ != nullptr) {
    overlayLayer_->Deactivate();
    // The lock it was given goes with the handler.
    if (auto* overlay = dynamic_cast<MapQueryProvider1*>(overlayLayer_)) overlay->Bind(nullptr, nullptr);
  }
  if (overviewLayer_ != nullptr) overviewLayer_->Deactivate();
  overlayLayer_ = nullptr;
  overviewLayer_ = nullptr;
  overlayHold_.reset();
  overlayLock_.reset();
}

void PositionHandler::OnPositionSample(const PositionSample* sample) {
  if (sample != nullptr) OnPosition(*sample);
}

void PositionHandler::OnPosition(const PositionSample& sample) {
  ScopedLock hold(engineLock_);
  // From now on the trace holds the stored one (read below) and this run's points.
  traceLoaded_ = true;
  MapPoint here = sample.mapPosition;
  if (trace.count > 0) {
    MapPoint last = trace.last.mapPosition;
    accumulated += last.DistanceCm(here) / 100;
    if (accumulated > kStoreDistance) {
      trace.StorePoint(sample, accumulated);
      accumulated = 0;
    }
  } else {
    // The first position of this run: continue the trace of the last run when it ended here.
    accumulated = 0;
    const bool read = ReadTrace();
    if (read) trace.Rebase();
    if (read && trace.count > 0) {
      MapPoint last = trace.last.mapPosition;
      const int distanceCm = last.DistanceCm(here);
      if (distanceCm > kStaleDistanceCm) {
        trace.Reset();
        trace.SetLastPoint(sample);
        trace.StorePoint(sample, 0);
      } else {
        // The stored count is the file's: held to the range instead of wrapping.
        accumulated = ClampToInt32(std::int64_t{trace.accumulated} + distanceCm / 100);
        if (accumulated > kStoreDistance) {
          trace.StorePoint(sample, accumulated);
          accumulated = 0;
        }
      }
    } else {
      trace.StorePoint(sample, 0);
    }
  }
  SetLastPointFrom(sample);
  trace.accumulated = accumulated;
  previous = sample;
}

void PositionHandler::SetLastPointFrom(const PositionSample& sample) {
  MapPoint matchedPoint;
  std::uint8_t headingValid = 0;
  std::int16_t heading = 0;
  if (routeFollower != nullptr && routeFollower->GetMatchedPosition(&matchedPoint, &headingValid, &heading)) {
    // The vehicle's place on the route, moving as the vehicle moves.
    PositionSample matched = sample;
    matched.mapPosition = MapPoint(matchedPoint.x, matchedPoint.y);
    matched.position.SetFromMapPoint(matched.mapPosition);
    trace.SetLastPoint(matched);
    trace.matched = 1;
  } else {
    trace.SetLastPoint(sample);
    trace.matched = 0;
  }
}

bool PositionHandler::ReadTrace() {
  if (traceStorage_ == nullptr) return false;
  std::uint8_t image[PositionTrace::kFileSize];
  std::uint32_t bytesRead = 0;
  if (!traceStorage_->ReadFile(PositionTrace::kFileName, image, sizeof image, bytesRead)) return false;
  return trace.Decode(image, bytesRead);
}

void PositionHandler::WriteTrace() {
  // A run without a position never read the stored trace: writing its empty one would erase it.
  if (traceStorage_ == nullptr || !traceLoaded_) return;
  trace.GetLastGeoCoord();
  std::uint8_t image[PositionTrace::kFileSize];
  trace.Encode(image);
  traceStorage_->WriteFile(PositionTrace::kFileName, image, sizeof image);
}
