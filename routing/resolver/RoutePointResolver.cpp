/*
 * Turns a destination into route points. One with coordinates goes through a chain of map-data
 * requests: block search, nearest road, link shape, then the percentage along the link. A request
 * answered at once lets the chain run on in the same call; otherwise state_ records the wait and
 * OnDataReady resumes it. Other destinations become a search job that Step advances on the worker,
 * which also runs queued input jobs when the resolver is idle. These paths share state_, output_
 * and listener_ under the step lock, and leave their event in an Outcome that is delivered after
 * the lock is released.
 */
#include "routing/resolver/RoutePointResolver.h"

#include <algorithm>

#include "engine/GeoCoord.h"
#include "engine/LinkId.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "engine/LockFactory.h"
#include "engine/Lockable.h"
#include "engine/RoutePoint.h"
#include "engine/ScopedLock.h"
#include "routing/DestinationRecord.h"
#include "routing/resolver/LinkPosition.h"

// Both loops write cell (0, 0), each time with 0. The last cells hold 5 x 39 = 195 and 128 x 39 =
// 4992, so the casts to 16 bits lose nothing; cells outside row 0 and column 0 stay zero.
NameCostTable::NameCostTable() {
  for (int column = 0; column < kSize; ++column) Set(0, column, static_cast<std::uint16_t>(5 * column));
  for (int row = 0; row < kSize; ++row) Set(row, 0, static_cast<std::uint16_t>(128 * row));
}

std::vector<std::uint8_t> NameCostTable::ToBytes() const {
  std::vector<std::uint8_t> bytes(kHeaderBytes, 0);
  // Low byte first: 4992 (0x1380) is stored as 0x80, 0x13. With the header the result is 16 + 1600
  // x 2 = 3216 bytes long.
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

// SetMapFiles and SetBlockCache must have been called before, as a null there makes it fail. The
// locks are created before the server and the worker because Step and the callbacks take them.
bool RoutePointResolver::Init(WorkerFactory* workers, LockFactory* locks) {
  if (workers == nullptr || locks == nullptr || files_ == nullptr || cache_ == nullptr) return false;
  workers_ = workers;
  locks_ = locks;
  stepLock_.reset(locks->CreateLock());
  positionLock_.reset(locks->CreateLock());
  queueLock_.reset(locks->CreateLock());
  if (!stepLock_ || !positionLock_ || !queueLock_) return false;
  server_.SetMapFiles(files_);
  server_.SetBlockCache(cache_);
  if (!server_.CreateServices(locks, workers) || !server_.Connect()) return false;
  NavJob::SetDefaultServer(&server_);
  if (slot_ != nullptr) slot_->SetResolver(this);
  worker_.reset(workers->CreateWorker(this));
  if (!worker_ || !worker_->Start()) return false;
  // Set last, so that Resolve and StartPrefixSearch refuse until all the steps above have
  // succeeded.
  ready_ = true;
  return true;
}

// Takes things down from the outside in: the worker first, then the links through which others
// reach the resolver, then the jobs, and the server with its result holders at the end.
void RoutePointResolver::Shutdown() {
  if (worker_) {
    worker_->Stop();
    worker_.reset();
  }
  // The search input no longer reaches a resolver that is going.
  if (slot_ != nullptr && slot_->GetResolver() == this) slot_->SetResolver(nullptr);
  // Cleared only while it still points to this server, so that another default set in the meantime
  // stays in place.
  if (NavJob::GetDefaultServer() == &server_) NavJob::SetDefaultServer(nullptr);
  {
    ScopedLock guard(stepLock_.get());
    StopSearch();
    if (stepping_ != nullptr) stepping_->Stop();
    stepping_ = nullptr;
  }
  {
    ScopedLock guard(queueLock_.get());
    queue_.clear();
  }
  server_.Disconnect();
  // Must come before the two frees below: pending requests write their answers into nearest_ and
  // shape_.
  server_.CancelAll();
  MapDataServer::FreeResultArray(nearest_);
  MapDataServer::FreeElementLists(shape_);
  ready_ = false;
}

// Leaves listener_, output_ and search_ as they are; Resolve and StartPrefixSearch rely on this,
// as they set the first two just before calling it. Both hold the step lock at that point.
void RoutePointResolver::Reset() {
  state_ = kIdle;
  errorFlag_ = 0;
  {
    ScopedLock guard(positionLock_.get());
    nearbyPending_ = false;
  }
  stepping_ = nullptr;
}

// True means that the request was taken on, not that a point was found. The listener may even hear
// the final event before this returns, when the server answers all requests at once.
bool RoutePointResolver::Resolve(const DestinationRecord& destination, std::vector<RoutePoint*>* output,
                                 ResolutionListener* listener) {
  if (output == nullptr) return false;
  Outcome outcome;
  bool accepted = false;
  {
    ScopedLock guard(stepLock_.get());
    // Refused in every state but idle, the stepping of a queued input job included, and while a
    // search around the vehicle waits for its position.
    if (!ready_ || state_ != kIdle || IsNearbyPending()) return false;
    const int geocode = destination.geocodeType;
    // Types 0 to 2 are resolved by their coordinates; others, such as -1 or 3, need a search job
    // and so a factory.
    if (geocode < 0 || geocode > 2) {
      if (searchJobs_ == nullptr) return false;
      listener_ = listener;
      output_ = output;
      Reset();
      return StartSearch(destination);
    }
    listener_ = listener;
    output_ = output;
    Reset();
    // The point goes into the output before it is anchored. Later steps fill in output_->front()
    // and a failure deletes the whole content, so the caller has to pass an empty vector.
    auto* point = new RoutePoint();
    point->SetFromDestination(destination);
    output_->push_back(point);
    destination_.SetFromGeoCoord(GeoCoord(destination.latitude, destination.longitude));
    blockFound_ = 0;
    blockFlag_ = 0;
    const int answer = server_.SubmitBlockSearch(destination_, &blockFlag_, &blockFound_, this, &requestId_,
                                                 kBlockSearchValue, kBlockSearchValue);
    // A non-zero answer means that the request is pending and OnDataReady will continue; on zero
    // blockFound_ already holds the result.
    if (answer != 0) {
      state_ = kBlockSearch;
      accepted = true;
    } else if (blockFound_ != 0) {
      accepted = true;
      RequestNearestLink(&outcome);
    } else {
      // Refused on the spot: the caller learns it from the false result, the outcome stays empty
      // and the listener hears nothing.
      DropOutput();
      state_ = kIdle;
    }
  }
  Deliver(outcome);
  return accepted;
}

// Second request of the chain, reached from Resolve or from OnDataReady. Here too zero means
// answered at once, and the result is then handled directly instead of through the callback.
void RoutePointResolver::RequestNearestLink(Outcome* outcome) {
  nearestFlag_ = 0;
  MapDataServer::FreeResultArray(nearest_);
  const int answer = server_.SubmitNearestRoad(destination_, MapDataServer::kNoHeading,
                                               anyRoad_ ? 0 : MapDataServer::kDrivableRoadsOnly, &nearestFlag_, &nearest_,
                                               this, &requestId_, 0, 0);
  if (answer != 0) {
    state_ = kNearestLinks;
    return;
  }
  OnNearestLinks(outcome);
}

void RoutePointResolver::OnNearestLinks(Outcome* outcome) {
  // Exactly one candidate is accepted: an empty result and one with several links both end as
  // nothing found. The output is checked as well because its first point is to be anchored.
  if (nearest_ == nullptr || nearest_->size() != 1 || output_ == nullptr || output_->empty()) {
    MapDataServer::FreeResultArray(nearest_);
    Finish(ResolutionListener::kNothingFound, outcome);
    return;
  }
  // Copied by value, since the array it comes from is freed on the next line.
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
  // The mask clears bits 27 and 28, the lower of which marks travel against the drawing direction:
  // 0x08000105 is requested as 0x00000105. anchorLink_ keeps its bits, as SetLinkPosition needs
  // the direction afterwards.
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
  // Has to be computed before the shape is freed below.
  const LinkPosition position = ComputeLinkPosition(destination_, *shape_);
  MapDataServer::FreeElementLists(shape_);
  // The percentage counts along the link's drawing order; a target travelled against it lies
  // at the rest of the link. Kept in the drawing order for a reversed link, the route would reach
  // the point from the wrong side and come back.
  std::uint32_t percent = position.percent;
  // On a reversed link 30 percent becomes 70, and 0 becomes 100. Positions of another kind are
  // passed on unchanged.
  if ((anchorLink_ & link_id::kDirectionBit) != 0 && position.kind == LinkPosition::kAtPercent) percent = 100 - percent;
  point->AddMapReference(static_cast<std::int32_t>(percent), position.kind,
                         static_cast<std::int32_t>(anchorLink_));
  Finish(ResolutionListener::kResolved, outcome);
}

// Returns to idle before the event goes out, so a listener can start the next resolution from its
// callback. The listener is copied into the outcome because listener_ may be replaced as soon as
// the step lock is free.
void RoutePointResolver::Finish(int event, Outcome* outcome) {
  if (event != ResolutionListener::kResolved) DropOutput();
  state_ = kIdle;
  outcome->listener = listener_;
  outcome->event = event;
  outcome->value = 0;
}

// Deletes the points but keeps the vector, which belongs to the caller.
void RoutePointResolver::DropOutput() {
  if (output_ == nullptr) return;
  for (RoutePoint* point : *output_) delete point;
  output_->clear();
}

// A null listener stands both for a caller without one and for a step that has nothing to report.
void RoutePointResolver::Deliver(const Outcome& outcome) {
  if (outcome.listener != nullptr) outcome.listener->OnResolution(outcome.event, outcome.value);
}

void RoutePointResolver::OnDataReady(std::uintptr_t requestId, std::uintptr_t /*userValue*/,
                                     std::uintptr_t /*secondValue*/) {
  Outcome outcome;
  {
    // Resolve submits under this lock, so an answer arriving on another thread waits until state_
    // and requestId_ belong together.
    ScopedLock guard(stepLock_.get());
    // The late answer of a cancelled request may come after the next resolution began: only the
    // request the resolver waits for moves it on.
    const int state = static_cast<int>(requestId) == requestId_ ? state_.load() : kIdle;
    switch (state) {
      case kBlockSearch:
        if (blockFound_ != 0) {
          RequestNearestLink(&outcome);
        } else {
          // Unlike in Resolve, the caller has already been told true, so the missing block has to
          // be reported through the listener.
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

// Called by Resolve under the step lock. False leaves the state idle, and the listener hears
// nothing.
bool RoutePointResolver::StartSearch(const DestinationRecord& destination) {
  ResolverSearchJob* job = nullptr;
  int state = kIdle;
  // A POI asked for by its name alone names no place to look in: it is looked for around the car.
  const bool namesNoPlace = destination.poiSearchType == DestinationRecord::kSearchPlace &&
                            *destination.GetCity() == 0 && *destination.GetZip() == 0 &&
                            destination.cityClusterId == 0 && *destination.GetName() != 0;
  switch (namesNoPlace ? DestinationRecord::kSearchNearVehicle : destination.poiSearchType) {
    case DestinationRecord::kSearchAddress:
      job = searchJobs_->CreateAddressJob(this, destination, &server_, output_);
      state = kAddressJob;
      break;
    case DestinationRecord::kSearchPlace:
      job = searchJobs_->CreatePlaceJob(this, destination, &server_, output_);
      state = kPlaceJob;
      break;
    case DestinationRecord::kSearchNearVehicle: {
      ScopedLock guard(positionLock_.get());
      // state_ stays idle while waiting; it is nearbyPending_ that makes Resolve and
      // StartPrefixSearch refuse meanwhile. The destination is copied because the caller's record
      // need not outlive the call.
      if (!hasPosition_) {
        // Starts with the first valid position (OnPositionSample).
        nearbyPending_ = true;
        nearbyDestination_ = destination;
        return true;
      }
      job = searchJobs_->CreateNearbyJob(this, destination, &server_, output_, currentPosition_);
      state = kNearbyJob;
      break;
    }
    case DestinationRecord::kSearchNearPoint: {
      // A sample made up from the destination's own coordinates and marked valid lets the nearby
      // job serve here too, without waiting for the vehicle's position.
      PositionSample around;
      around.fixValid = 1;
      around.position = GeoCoord(destination.latitude, destination.longitude);
      around.mapPosition.SetFromGeoCoord(GeoCoord(destination.latitude, destination.longitude));
      job = searchJobs_->CreateNearbyJob(this, destination, &server_, output_, around);
      state = kNearbyJob;
      break;
    }
    default:
      return false;
  }
  if (job == nullptr) return false;
  // The resolver owns the job from here on; StepSearch destroys it when done, StopSearch when it
  // is abandoned.
  search_.reset(job);
  lastProgress_ = 0;
  state_ = state;
  // The worker pauses itself when Step finds nothing to do, so it has to be woken for the first
  // step.
  if (worker_) worker_->Wake();
  return true;
}

// Refuses under the same conditions as Resolve, and also without a factory. The job runs through
// StepSearch like the others but reports no progress.
bool RoutePointResolver::StartPrefixSearch(std::uint32_t linkReference, std::vector<RoutePoint*>* output,
                                           ResolutionListener* listener) {
  if (output == nullptr) return false;
  ScopedLock guard(stepLock_.get());
  if (!ready_ || state_ != kIdle || IsNearbyPending() || searchJobs_ == nullptr) return false;
  listener_ = listener;
  output_ = output;
  Reset();
  ResolverSearchJob* job = searchJobs_->CreatePrefixJob(this, linkReference, &server_, output_);
  if (job == nullptr) return false;
  search_.reset(job);
  lastProgress_ = 0;
  state_ = kPrefixJob;
  if (worker_) worker_->Wake();
  return true;
}

void RoutePointResolver::StepSearch(Outcome* outcome) {
  if (!search_) {
    state_ = kIdle;
    return;
  }
  search_->Step();
  if (search_->IsDone()) {
    search_.reset();
    state_ = kIdle;
    outcome->listener = listener_;
    // Success is judged by the output alone: a finished job that added no point counts as nothing
    // found.
    outcome->event = output_ != nullptr && !output_->empty() ? ResolutionListener::kResolved
                                                               : ResolutionListener::kNothingFound;
    outcome->value = 100;
    return;
  }
  if (state_ == kPrefixJob) return;
  const int progress = search_->GetProgress();
  // Negative values and repeats are not reported. As lastProgress_ starts at 0, the readings 0,
  // 20, 20, 35 give two events, 20 and 35.
  if (progress >= 0 && progress != lastProgress_) {
    lastProgress_ = progress;
    outcome->listener = listener_;
    outcome->event = ResolutionListener::kProgress;
    outcome->value = progress;
  }
}

void RoutePointResolver::StopSearch() {
  if (search_) search_->Stop();
  search_.reset();
}

// One unit of work on the worker's thread; true tells that something was done. Events and
// AfterStep come after the locked block, so they may call back into the resolver.
bool RoutePointResolver::Step() {
  Outcome outcome;
  bool worked = false;
  ResolverInputJob* stepped = nullptr;
  {
    ScopedLock guard(stepLock_.get());
    switch (state_) {
      case kIdle: {
        ScopedLock queue(queueLock_.get());
        if (!queue_.empty()) {
          // The job stays at the head of the queue while it is stepped and is removed once it is
          // done.
          stepping_ = queue_.front();
          state_ = kInputJob;
          if (worker_) worker_->Wake();
          worked = true;
        } else {
          lastProgress_ = 0;
          // Paused under both locks: QueueJob wakes after adding under the queue lock, and
          // StartSearch wakes under the step lock. Their wake-up therefore cannot fall between the
          // check for work and this pause and get lost.
          if (worker_) worker_->Pause();
        }
        break;
      }
      case kAddressJob:
      case kNearbyJob:
      case kPlaceJob:
      case kPrefixJob:
        StepSearch(&outcome);
        worked = true;
        break;
      case kInputJob:
        if (stepping_ == nullptr || stepping_->IsDone()) {
          ScopedLock queue(queueLock_.get());
          // The head is compared first, because the queue may have changed since the job was
          // picked.
          if (!queue_.empty() && queue_.front() == stepping_) queue_.erase(queue_.begin());
          stepping_ = nullptr;
          state_ = kIdle;
          worked = true;
        } else if (!stepping_->IsWaitingForInput()) {
          stepping_->Step();
          stepped = stepping_;
          // Marked before the step lock is left: a withdrawal that gets the lock next waits for
          // the notice below.
          notifyingThread_ = std::this_thread::get_id();
          notifying_ = stepped;
          worked = true;
        }
        // A job waiting for input is not stepped again until someone wakes the worker.
        break;
      default:
        // Map-data states: the server's callback moves them on.
        break;
    }
  }
  Deliver(outcome);
  if (stepped != nullptr) {
    // Clearing the mark afterwards releases a WithdrawJob that is waiting for this job; the job
    // may be destroyed from then on, so it must not be touched again here.
    stepped->AfterStep();
    notifying_ = nullptr;
  }
  return worked;
}

// Stores the bare pointer without taking ownership, so the job's owner has to call WithdrawJob
// before destroying it.
void RoutePointResolver::QueueJob(ResolverInputJob* job) {
  if (job == nullptr) return;
  {
    ScopedLock guard(queueLock_.get());
    queue_.push_back(job);
  }
  Wake();
}

void RoutePointResolver::WithdrawJob(ResolverInputJob* job) {
  if (job == nullptr) return;
  {
    // A step of the job in progress holds the step lock: it ends first.
    ScopedLock guard(stepLock_.get());
    {
      ScopedLock queue(queueLock_.get());
      // Removes every occurrence, in case the job was queued more than once.
      queue_.erase(std::remove(queue_.begin(), queue_.end(), job), queue_.end());
    }
    // Going back to idle lets the next Step pick the new head of the queue.
    if (stepping_ == job) {
      stepping_ = nullptr;
      if (state_ == kInputJob) state_ = kIdle;
    }
  }
  // Its notice after that step runs without the locks; the worker itself cannot wait for it.
  if (notifyingThread_.load() == std::this_thread::get_id()) return;
  while (notifying_.load() == job) std::this_thread::yield();
}

void RoutePointResolver::Wake() {
  if (worker_) worker_->Wake();
}

// Takes the position lock itself. Callers may hold the step lock, which comes first in the lock
// order.
bool RoutePointResolver::IsNearbyPending() const {
  ScopedLock guard(positionLock_.get());
  return nearbyPending_;
}

int RoutePointResolver::QueuedJobCount() const {
  ScopedLock guard(queueLock_.get());
  return static_cast<int>(queue_.size());
}

// An ordinary sample needs just the position lock and does not wait for a running step. If a
// search is pending, that lock is released and taken again after the step lock, to keep the lock
// order.
void RoutePointResolver::OnPositionSample(const PositionSample* sample) {
  if (sample == nullptr || sample->fixValid == 0) return;
  bool pending = false;
  {
    ScopedLock guard(positionLock_.get());
    currentPosition_ = *sample;
    hasPosition_ = true;
    pending = nearbyPending_;
  }
  if (!pending) return;
  Outcome outcome;
  {
    ScopedLock step(stepLock_.get());
    ScopedLock guard(positionLock_.get());
    // Checked again because Cancel may have withdrawn the request between the two locked blocks.
    if (nearbyPending_ && state_ == kIdle) {
      nearbyPending_ = false;
      ResolverSearchJob* job =
          searchJobs_ != nullptr
              ? searchJobs_->CreateNearbyJob(this, nearbyDestination_, &server_, output_, currentPosition_)
              : nullptr;
      if (job != nullptr) {
        search_.reset(job);
        lastProgress_ = 0;
        state_ = kNearbyJob;
        if (worker_) worker_->Wake();
      } else {
        // The waiting request ends with its one final event.
        outcome.listener = listener_;
        outcome.event = ResolutionListener::kNothingFound;
      }
    }
  }
  Deliver(outcome);
}

// Holds the step lock throughout and fills no outcome, so the listener gets no final event for a
// cancelled resolution.
void RoutePointResolver::Cancel() {
  ScopedLock guard(stepLock_.get());
  DropOutput();
  StopSearch();
  if (state_ == kInputJob) {
    ScopedLock queue(queueLock_.get());
    for (ResolverInputJob* job : queue_) job->Stop();
    // The stepped job is normally the head and was stopped by the loop; this covers one that is no
    // longer there, without stopping the head twice.
    if (stepping_ != nullptr && (queue_.empty() || queue_.front() != stepping_)) stepping_->Stop();
    queue_.clear();
  }
  stepping_ = nullptr;
  {
    ScopedLock position(positionLock_.get());
    nearbyPending_ = false;
  }
  // The server's worker writes a pending request's answer into the nearest-link and shape holders
  // under the server's request lock, and a request it has begun cannot be cancelled. CancelAll
  // takes that lock: once it returns no request writes into them any more, and they may go. A
  // request that finished meanwhile only has its callback left, which is not taken for the next
  // resolution's (OnDataReady).
  if (cancelHook_) cancelHook_(kCancelWaitsForServer);
  server_.CancelAll();
  MapDataServer::FreeResultArray(nearest_);
  MapDataServer::FreeElementLists(shape_);
  if (cancelHook_) cancelHook_(kCancelFreedHolders);
  // A callback that waited for the step lock meanwhile now finds the resolver idle and does
  // nothing.
  state_ = kIdle;
}

// Appends to what the vector already holds. With a single contributing file the order and
// duplicates of its table are kept.
void RoutePointResolver::CollectCountryCodes(std::vector<std::uint16_t>& codes) const {
  if (files_ == nullptr) return;
  const MapFileEntryArray& entries = files_->GetEntries();
  int contributed = 0;
  for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
    const MapFileEntry* entry = entries.GetAt(i);
    if (entry == nullptr || !entry->IsOpen() || entry->GetCountryTable() == nullptr) continue;
    std::vector<std::int32_t> found;
    MapCountryTable::CollectCodes(entry->GetCountryTable(), entry->GetCountryTableSize(), found);
    if (found.empty()) continue;
    ++contributed;
    for (std::int32_t code : found) codes.push_back(static_cast<std::uint16_t>(code));
  }
  // Files with 49, 43 and 43 give 43, 49. Sorting has to come first, as unique drops only
  // neighbouring equals; codes that the caller passed in are sorted and merged too.
  if (contributed > 1) {
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  }
}
