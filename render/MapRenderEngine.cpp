/*
 * Takes render requests from client threads into a queue and drives them to completion on the
 * worker, one step per Run call. A request moves from queue_ to running_, stays there across steps
 * until it is done or cancelled, and is deleted when it leaves. The requests share one set of
 * scratch buffers, sized at submit, so it may be replaced only while no request is running. Layer
 * reports and cancels go through Wake, which lets a waiting worker step again.
 */
#include "render/MapRenderEngine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ComponentRegistry.h"
#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "render/RenderListener.h"
#include "render/RenderRequest.h"
#include "render/RenderScratchBuffers.h"

// Starts the worker last, because its first step may come at once and takes all three locks. If a
// lock or the worker is missing, or Start fails, worker_ ends up null, which is what Usable
// reports.
MapRenderEngine::MapRenderEngine(WorkerFactory* workers, LockFactory* locks, void* styleSource)
    : workers_(workers), renderer_(styleSource) {
  if (locks != nullptr) {
    queueLock_.reset(locks->CreateLock());
    renderLock_.reset(locks->CreateLock());
    waitLock_.reset(locks->CreateLock());
  }
  if (workers_ != nullptr && queueLock_ && renderLock_ && waitLock_) {
    worker_.reset(workers_->CreateWorker(this));
    if (worker_ && !worker_->Start()) worker_.reset();
  }
}

MapRenderEngine::~MapRenderEngine() {
  if (worker_) worker_->Stop();
  {
    // The inner block ends both ScopedLocks before the lock members themselves are destroyed.
    ScopedLock render(renderLock_.get());
    ScopedLock queue(queueLock_.get());
    for (RenderRequest* request : queue_) delete request;
    queue_.clear();
    if (running_ != nullptr) {
      // Uses the request's layer list and the scratch buffers, so it must run before either is
      // freed.
      DiscardPreparedData(running_);
      delete running_;
      running_ = nullptr;
    }
    drawer_->SetScratchBuffers(nullptr);
    scratch_.reset();
    worker_.reset();
  }
}

bool MapRenderEngine::Usable() const { return worker_ != nullptr; }

void MapRenderEngine::SetServices(ComponentRegistry* registry, MemoryPoolAdapter* pool, IconRegistry* icons) {
  registry_ = registry;
  pool_ = pool;
  icons_ = icons;
}

// Computes in 64 bits and clamps at the end, so extreme input saturates instead of wrapping. For
// 100 x 50 at scale 2 around (0, 0), w is 200 and h is 100, half is 201 / 2 = 100 and m is 150,
// which gives IntRect(-150, 150, 150, -150).
IntRect MapRenderEngine::ViewArea(int width, int height, int centreX, int centreY, int scale) {
  const std::int64_t w = std::int64_t{width} * scale, h = std::int64_t{height} * scale;
  const std::int64_t left = centreX - (w + 1) / 2;
  const std::int64_t top = centreY + (h + 1) / 2;
  const std::int64_t right = left + w, bottom = top - h;
  const std::int64_t half = std::max(std::llabs(right - left) + 1, std::llabs(top - bottom) + 1) / 2;
  const std::int64_t m = half + half / 2;
  auto clamp = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
  return IntRect(clamp(centreX - m), clamp(centreY + m), clamp(centreX + m), clamp(centreY - m));
}

// A negative size counts like a positive one. For 800 x 480, big is 400, m is 600 and the side is
// 1200 * 1.05 = 1260.
IntRect MapRenderEngine::NeededBufferRect(int width, int height) {
  const std::int64_t big = std::max((std::llabs(width) + 1) / 2, (std::llabs(height) + 1) / 2);
  const std::int64_t m = big + big / 2;
  // About 1.05 times the side, in single precision as the pixel sizes are.
  const float side = static_cast<float>(static_cast<std::uint32_t>(2 * m)) * 1.05f;
  const int s = side >= 2147483647.0f ? INT32_MAX : static_cast<int>(side);
  return IntRect(0, s, s, 0);
}

int MapRenderEngine::SubmitRequest(MapCanvas* key, const MapViewSettings* settings, RenderListener* listener,
                                   const IdList* layerIds) {
  if (key == nullptr || settings == nullptr) return kSubmitRefused;
  // The 64-bit product cannot wrap to zero for two large sizes.
  if (std::int64_t{settings->width} * settings->height == 0) return kSubmitEmptyView;
  if (!Usable()) return kSubmitRefused;

  auto request = std::make_unique<RenderRequest>();
  if (registry_ != nullptr) {
    ScopedLock hold(registry_->GetProviderMap().GetLock());
    // A null list means the registry's active layers. Ids without a provider are skipped, and a
    // request left with no layers is still queued: Run completes it without a step.
    const IdList& ids = layerIds != nullptr ? *layerIds : registry_->activeIds;
    for (int i = 0; i < ids.GetSize(); ++i) {
      MapQueryProvider* provider = nullptr;
      if (registry_->Lookup(ids[i], provider) && provider != nullptr) request->layers.push_back(provider);
    }
  }
  request->frame.canvas = key;
  request->frame.settings.Assign(*settings);
  request->listener = listener;

  const IntRect needed = NeededBufferRect(settings->width, settings->height);
  auto fits = [&] {
    return scratch_ != nullptr && scratch_->GetRect().Width() >= needed.Width() &&
           scratch_->GetRect().Height() >= needed.Height();
  };
  {
    // When the buffers are large enough, the queue lock suffices, and the caller need not wait for
    // the worker to finish a step under the render lock.
    ScopedLock queue(queueLock_.get());
    if (fits()) {
      queue_.push_back(request.release());
      worker_->Wake();
      return kSubmitQueued;
    }
  }
  {
    ScopedLock render(renderLock_.get());
    ScopedLock queue(queueLock_.get());
    // Checked again because another submit may have replaced the buffers while no lock was held.
    if (!fits()) {
      if (running_ != nullptr) return kSubmitRefused;
      // The drawer keeps a plain pointer, so it is cleared before the old buffers go; Run sets it
      // again with the next request it takes.
      drawer_->SetScratchBuffers(nullptr);
      scratch_ = std::make_unique<RenderScratchBuffers>(pool_, needed);
    }
    queue_.push_back(request.release());
  }
  worker_->Wake();
  return kSubmitQueued;
}

// With running false, drops all queued requests of the key without telling any listener. With
// running true, it acts on the running request only: a synchronous call holds the render lock, so
// no step is under way and the request can be deleted here, while an asynchronous one just sets
// the flag and returns 1, leaving the rest to Run.
int MapRenderEngine::CancelRequest(MapCanvas* key, RenderListener* listener, bool running, bool synchronous) {
  LockHolder render(synchronous ? renderLock_.get() : nullptr);
  ScopedLock queue(queueLock_.get());
  if (!running) {
    for (auto it = queue_.begin(); it != queue_.end();) {
      if ((*it)->frame.canvas == key) {
        delete *it;
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
    return 0;
  }
  if (running_ == nullptr || running_->frame.canvas != key) return 0;
  running_->cancelListener = listener;
  running_->cancelled = true;
  if (!synchronous) {
    // The worker may sleep while the request's layers wait: it must step to complete the cancel.
    Wake();
    return 1;
  }
  DiscardPreparedData(running_);
  delete running_;
  running_ = nullptr;
  return 0;
}

// Moves the key's requests behind the others. With A1, B1, A2 queued and key A, A1 goes to the
// back, then A2 is placed right after it: B1, A1, A2.
int MapRenderEngine::DeferRequestsOfKey(MapCanvas* key) {
  ScopedLock queue(queueLock_.get());
  // Each request is visited once: the walk goes over a snapshot of the queue's order.
  const std::vector<RenderRequest*> order(queue_.begin(), queue_.end());
  RenderRequest* lastCancelled = nullptr;
  RenderRequest* lastMoved = nullptr;
  for (RenderRequest* request : order) {
    if (request->frame.canvas == key) {
      RenderRequest* anchor = lastCancelled != nullptr ? lastCancelled : lastMoved;
      queue_.erase(std::find(queue_.begin(), queue_.end(), request));
      if (anchor == nullptr || request->cancelled) {
        queue_.push_back(request);
      } else {
        queue_.insert(std::find(queue_.begin(), queue_.end(), anchor) + 1, request);
      }
      lastMoved = request;
    }
    if (request->cancelled) lastCancelled = request;
  }
  return 0;
}

void MapRenderEngine::ClearCanvas(MapCanvas* canvas) {
  ScopedLock render(renderLock_.get());
  drawer_->ClearCanvas(canvas);
}

void MapRenderEngine::OnLayerReady(MapQueryProvider*) { Wake(); }

void MapRenderEngine::Wake() {
  ScopedLock wait(waitLock_.get());
  waiting_ = false;
  // Lets a step notice a report that arrived while it ran: if it read 7 at its start and finds 8
  // at its end, it does not set the waiting flag.
  ++wakes_;
  if (worker_) worker_->Wake();
}

void MapRenderEngine::SetWaiting(bool waiting) {
  ScopedLock wait(waitLock_.get());
  waiting_ = waiting;
}

int MapRenderEngine::QueuedCount() {
  ScopedLock queue(queueLock_.get());
  return static_cast<int>(queue_.size());
}

bool MapRenderEngine::IsWaiting() {
  ScopedLock wait(waitLock_.get());
  return waiting_;
}

bool MapRenderEngine::Step() {
  Run();
  return true;
}

int MapRenderEngine::Run() {
  ScopedLock render(renderLock_.get());
  RenderRequest* request = nullptr;
  {
    ScopedLock queue(queueLock_.get());
    LockHolder wait(waitLock_.get());
    if ((running_ == nullptr && queue_.empty()) || waiting_) {
      // Pausing with both locks held keeps a Wake from falling between the check and the pause,
      // where it would be lost.
      worker_->Pause();
      return 1;
    }
    wait.Release();
    if (running_ == nullptr) {
      running_ = queue_.front();
      queue_.pop_front();
      drawer_->SetScratchBuffers(scratch_.get());
    }
    request = running_;
  }
  if (request->layers.empty()) {
    ResetFrame(request->frame);
    request->done = true;
  }
  if (!IsCancelled(*request) && !request->done) StepRequest(*request);

  // Completion. The cancel flag and listener are written under the queue lock by other threads.
  RenderListener* cancelListener = nullptr;
  bool cancelled = false;
  {
    ScopedLock queue(queueLock_.get());
    cancelled = request->cancelled;
    cancelListener = request->cancelListener;
    if (!cancelled && !request->done) return 1;
    // Cleared before the listener is called, so a synchronous cancel made from inside the callback
    // finds nothing running and cannot delete this request a second time.
    running_ = nullptr;
  }
  if (cancelled && cancelListener != nullptr) {
    DiscardPreparedData(request);
    cancelListener->OnRenderCancelled(request->frame.canvas, &request->frame.settings);
  } else if (request->done && request->listener != nullptr) {
    request->listener->OnRenderDone(request->frame.canvas, &request->frame.settings);
  }
  delete request;
  return 1;
}

bool MapRenderEngine::IsCancelled(const RenderRequest& request) {
  ScopedLock queue(queueLock_.get());
  return request.cancelled;
}
