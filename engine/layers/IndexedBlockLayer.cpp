/*
 * Drives a query's work from search through block load to delivery, with state and step changed
 * under lock_. BeginWork prepares the jobs, the layer starts its own search, and OnDataReady
 * passes completions on until the blocks are there. EndDelivery or WithdrawWork then returns the
 * layer to idle.
 */
#include "engine/layers/IndexedBlockLayer.h"

#include "engine/ScopedLock.h"
#include "engine/map/IndexPageJob.h"

IndexedBlockLayer::IndexedBlockLayer(std::initializer_list<IndexPageJob*> searches) : searches_(searches) {}

IndexedBlockLayer::~IndexedBlockLayer() = default;

void IndexedBlockLayer::Bind(BlockCache* cache, const MapFilesInfo* files, LockFactory* lockFactory) {
  ScopedLock hold(lock_.get());
  cache_ = cache;
  files_ = files;
  lockFactory_ = lockFactory;
}

void IndexedBlockLayer::Deactivate() {
  {
    // The lock is let go before the waits below: a completion still running may need it in
    // OnDataReady, and waiting while holding it could deadlock.
    ScopedLock hold(lock_.get());
    CancelLocked();
    entries_.clear();
    FreeWork();
    state = kStateOff;
  }
  // A delivery that began before the cancel may still run on another thread: it ends before the
  // locks it takes go.
  for (IndexPageJob* search : searches_) search->AwaitWithdrawnCalls();
  loader_.AwaitWithdrawnCalls();
  for (IndexPageJob* search : searches_) search->SetLock(nullptr);
  loader_.Bind(cache_, nullptr);
  lock_.reset();
  loaderLock_.reset();
}

void IndexedBlockLayer::Cancel() {
  ScopedLock hold(lock_.get());
  CancelLocked();
}

void IndexedBlockLayer::BeginWork(const IntRect& rect, Lockable* searchLock) {
  for (IndexPageJob* search : searches_) {
    search->Bind(cache_, files_);
    search->SetLock(searchLock);
  }
  loader_.Bind(cache_, loaderLock_.get());
  rect_ = rect;
  entries_.clear();
  FreeWork();
  state = kStateLoading;
  step_ = kStepStart;
}

// A nonzero Load means that blocks are still on their way and kLoadDone will follow. With nothing
// to load, or everything at hand, the result is ready at once.
bool IndexedBlockLayer::LoadEntries() {
  if (!entries_.empty() &&
      loader_.Load(entries_.data(), static_cast<std::uint32_t>(entries_.size()), kLoadDone, this, 0) != 0) {
    step_ = kStepLoading;
    return false;
  }
  step_ = kStepReady;
  state = kStateReady;
  return true;
}

bool IndexedBlockLayer::LoadFound(const BlockKeyArray& keys) {
  entries_.clear();
  for (const BlockKey& key : keys) entries_.emplace_back(key);
  return LoadEntries();
}

void IndexedBlockLayer::WithdrawWork() {
  for (IndexPageJob* search : searches_) {
    if (search->IsRunning()) search->Cancel();
  }
  if (loader_.IsRunning()) loader_.ReleaseOrCancel();
  step_ = kStepStart;
  state = kStateIdle;
}

void IndexedBlockLayer::EndDelivery() {
  loader_.ReleaseAll();
  entries_.clear();
  FreeWork();
  state = kStateIdle;
  step_ = kStepStart;
}

void IndexedBlockLayer::OnDataReady(std::uintptr_t, std::uintptr_t what, std::uintptr_t) {
  bool ready = false;
  {
    ScopedLock hold(lock_.get());
    if (state == kStateOff) {
      state = kStateOffCompleted;
      return;
    }
    // A completion that arrives after a cancel finds the layer idle and is dropped here.
    if (state != kStateLoading) return;
    if (what != kLoadDone) {
      ready = OnSearchDone(what);
    } else if (step_ == kStepLoading) {
      step_ = kStepReady;
      state = kStateReady;
      ready = true;
    }
  }
  // Told outside the lock, so a listener may query the layer straight away.
  if (ready) NotifyReady();
}
