/*
 * Runs a provider's searches one at a time on a worker. Search only stores the request, raises
 * stop_ and wakes the worker; Step takes the request up, lets the provider find items, and
 * Complete then seeks addresses with one link search after another. During a link search the
 * worker rests until OnResolution takes the answer, moves itemCursor_ on and wakes it. Step fills
 * a local report under the worker lock and delivers it after leaving the lock. Init must succeed
 * before a search is accepted.
 */
#include "search/MapItemWorker.h"

#include "engine/LockFactory.h"
#include "engine/RoutePoint.h"
#include "engine/ScopedLock.h"
#include "engine/map/MapFileEntry.h"

MapItemWorker::MapItemWorker(BlockCache* cache, LockFactory* locks, WorkerFactory* workers, const MapFilesInfo* files,
                             RoutePointResolver* resolver, int completingState)
    : cache_(cache),
      lockFactory_(locks),
      files_(files),
      resolver_(resolver),
      workers_(workers),
      completing_(completingState) {}

MapItemWorker::~MapItemWorker() {
  // The provider has shut down (its destructor calls Shutdown while its jobs still exist).
  for (RoutePoint* p : lookupPoints_) delete p;
}

bool MapItemWorker::Init() {
  if (state_ != kOff) return true;
  if (lockFactory_ == nullptr || workers_ == nullptr) return false;
  workerLock_.reset(lockFactory_->CreateLock());
  requestLock_.reset(lockFactory_->CreateLock());
  handleLock_.reset(lockFactory_->CreateLock());
  if (!workerLock_ || !requestLock_ || !handleLock_ || !InitJobs()) return false;
  std::unique_ptr<WorkerHandle> handle(workers_->CreateWorker(this));
  if (!handle) return false;
  {
    ScopedLock hold(handleLock_.get());
    handle_ = std::move(handle);
  }
  // Set before the start, because the worker may step at once and Step does nothing while the
  // state is kOff.
  state_ = kIdle;
  if (!handle_->Start()) {
    state_ = kOff;
    ScopedLock hold(handleLock_.get());
    handle_.reset();
    return false;
  }
  return true;
}

void MapItemWorker::Shutdown() {
  if (state_ == kOff) return;
  Cancel();
  if (handle_) handle_->Stop();
  std::unique_ptr<WorkerHandle> stopped;
  {
    // A completion may be waking the worker on another thread right now: the handle goes only once
    // no wake holds it.
    ScopedLock hold(handleLock_.get());
    stopped = std::move(handle_);
  }
  stopped.reset();
  {
    ScopedLock hold(workerLock_.get());
    WithdrawJobs();
    // A link search in work is withdrawn; its report, should it still come, finds the worker off.
    if (lookupPending_ && resolver_ != nullptr) resolver_->Cancel();
    // With the flag down, a late OnResolution returns before it touches the items. The points in
    // lookupPoints_ stay until the destructor.
    lookupPending_ = false;
    items_.clear();
    state_ = kOff;
  }
  AwaitWithdrawnJobs();
}

bool MapItemWorker::Search(const IntRect& rect, MapItemScale scale, MapItemListener* listener) {
  if (state_ == kOff || cache_ == nullptr || files_ == nullptr || !files_->IsUsable()) return false;
  {
    ScopedLock hold(requestLock_.get());
    if (!AcceptsRequest(scale, state_ != kIdle || requestPending_)) return false;
    pending_ = Request{rect, scale, listener};
    requestPending_ = true;
    // Raised even when the worker is idle; TakeRequest lowers it as it takes the request.
    stop_ = true;
  }
  Wake();
  return true;
}

void MapItemWorker::Cancel() {
  if (state_ == kOff) return;
  {
    ScopedLock hold(requestLock_.get());
    // A request not yet taken up is dropped here without a report; a search in work is left for
    // Step to abandon.
    requestPending_ = false;
    stop_ = true;
  }
  Wake();
}

bool MapItemWorker::IsBusy() { return state_ != kIdle || requestPending_; }

void MapItemWorker::Wake() {
  ScopedLock hold(handleLock_.get());
  if (handle_) handle_->Wake();
}

void MapItemWorker::OnResolution(int event, int) {
  if (event == kProgress) return;
  {
    ScopedLock hold(workerLock_.get());
    if (!lookupPending_) return;
    lookupPending_ = false;
    // Only the first point found is used. With none, the item stays without an address, and the
    // cursor still moves on so that it is not searched again.
    if (!lookupPoints_.empty() && itemCursor_ < items_.size()) TakeAddress(items_[itemCursor_], *lookupPoints_.front());
    for (RoutePoint* p : lookupPoints_) delete p;
    lookupPoints_.clear();
    ++itemCursor_;
  }
  Wake();
}

bool MapItemWorker::Step() {
  Report report;
  bool more = false;
  {
    ScopedLock hold(workerLock_.get());
    if (state_ == kOff) return false;
    if (state_ != kIdle && stop_ && !lookupPending_) {
      // Abandoned for a newer request or a cancel (a link search in work is waited for).
      WithdrawJobs();
      Finish(report, MapItemListener::kAbandoned);
      more = true;  // a newer request may wait
    } else if (state_ == kIdle) {
      more = TakeRequest(report);
    } else if (state_ == completing_) {
      more = Complete(report);
    } else {
      more = StepSearch(report);
    }
  }
  // The listener is set only when Finish ran in this step, so other steps report nothing.
  if (report.listener != nullptr) report.listener->OnResults(this, report.items, report.status);
  return more;
}

bool MapItemWorker::TakeRequest(Report& report) {
  {
    ScopedLock hold(requestLock_.get());
    if (!requestPending_) {
      stop_ = false;
      return false;
    }
    requestPending_ = false;
    active_ = pending_;
    // Lowered under the same lock that guards the taking: a Search or Cancel coming later raises
    // it again and is not lost.
    stop_ = false;
  }
  items_.clear();
  itemCursor_ = 0;
  BeginSearch(report);
  return true;
}

void MapItemWorker::StartCompleting() {
  itemCursor_ = 0;
  state_ = completing_;
}

void MapItemWorker::Finish(Report& report, int status) {
  report.listener = active_.listener;
  report.items = std::move(items_);
  report.status = status;
  // A move need not leave the source empty, and the next search must not inherit items.
  items_.clear();
  active_.listener = nullptr;
  itemCursor_ = 0;
  state_ = kIdle;
}

// Goes on from itemCursor_ at each call, passing over items that want no address or have no link.
// It returns false only while a link search is out.
bool MapItemWorker::Complete(Report& report) {
  if (lookupPending_) return false;  // the resolver's report wakes the step
  while (itemCursor_ < items_.size()) {
    DynMapItem& item = items_[itemCursor_];
    std::uint32_t link = 0;
    if (!WantsAddress(item) || !item.GetLinkId(link) || resolver_ == nullptr) {
      ++itemCursor_;
      continue;
    }
    // Checked before each link search, since a search once begun delays the abandoning until it
    // reports.
    if (stop_) return true;  // the next step abandons
    for (RoutePoint* p : lookupPoints_) delete p;
    lookupPoints_.clear();
    // OnResolution needs the worker lock held here, so a report from another thread finds the flag
    // already set.
    lookupPending_ = true;
    if (!resolver_->StartPrefixSearch(link, &lookupPoints_, this)) {
      // The resolver is busy (an address input, another search): no address for this item.
      lookupPending_ = false;
      ++itemCursor_;
      continue;
    }
    return false;
  }
  Finish(report, items_.empty() ? MapItemListener::kNothingFound : MapItemListener::kItems);
  return true;
}
