// The common part of the map item providers that run on a worker of their own (the POIs and the
// named roads under a tap): the worker and its handle, the pending and the active request, the
// abandoning of a search on a newer request or a cancel, the completion of the items' addresses
// through the route point resolver's link search, and the final report, made with no lock held.
// Each provider keeps how it finds its items: the states between taking a request and completing
// its items are its own.
//
// Locks: the worker lock (the step, the items, the states), taken before the resolver's step lock
// (the step starts link searches) and before the provider's own job locks; the request lock (the
// pending request), taken alone or after the worker lock; the handle lock, taken last and alone
// around a wake (from any thread) and by the shutdown before the handle goes. The resolver reports
// a link search after leaving its locks; the report takes the worker lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/WorkerFactory.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/MapItemProvider.h"

class BlockCache;
class LockFactory;
class Lockable;
class MapFilesInfo;
class RoutePoint;

class MapItemWorker : public MapItemProvider, private WorkerTask, private ResolutionListener {
 public:
  enum State : int { kOff = 0, kIdle = 1 };

  ~MapItemWorker() override;

  // False when the worker is off, has no block cache or usable map files, or the provider refuses
  // the request (AcceptsRequest); else the request is pending (replacing one not yet taken up) and
  // a running search is abandoned.
  bool Search(const IntRect& rect, MapItemScale scale, MapItemListener* listener) override;
  void Cancel() override;
  bool IsBusy() override;
  bool Init() override;
  // Stops the worker and withdraws what is pending; the resolver's report of a link search it
  // started may still come until the resolver is shut down, so the object stays until then.
  void Shutdown() override;

  int GetState() const { return state_.load(); }

 protected:
  struct Request {
    IntRect rect;
    MapItemScale scale;
    MapItemListener* listener = nullptr;
  };
  struct Report {
    MapItemListener* listener = nullptr;
    DynMapItemArray items;
    int status = -1;
  };

  // completingState: the provider's number of the state in which the items are completed.
  MapItemWorker(BlockCache* cache, LockFactory* locks, WorkerFactory* workers, const MapFilesInfo* files,
                RoutePointResolver* resolver, int completingState);

  // Under the request lock, before a request is stored: whether it is taken; busy while a search
  // runs or a request waits to be taken up.
  virtual bool AcceptsRequest(const MapItemScale& scale, bool busy) = 0;
  // At Init, before the worker starts: the provider's own locks and jobs; false when they cannot be
  // made.
  virtual bool InitJobs() = 0;
  // Under the worker lock: withdraws the provider's searches and loads in work.
  virtual void WithdrawJobs() = 0;
  // After the shutdown, with no lock held: waits for calls of withdrawn jobs begun on other threads.
  virtual void AwaitWithdrawnJobs() = 0;
  // Under the worker lock, the active request just taken: the provider's first state, or a final
  // report (Finish).
  virtual void BeginSearch(Report& report) = 0;
  // Under the worker lock: one step in one of the provider's own states; whether there is more to do
  // now.
  virtual bool StepSearch(Report& report) = 0;
  // Whether the item still wants an address from the resolver.
  virtual bool WantsAddress(const DynMapItem& item) const = 0;
  // Under the worker lock: what the item takes from the route point that its link search found.
  virtual void TakeAddress(DynMapItem& item, const RoutePoint& found) = 0;

  // Under the worker lock: the items are made; they are completed from the next step on.
  void StartCompleting();
  // Under the worker lock: the search ends with this report; the worker is idle.
  void Finish(Report& report, int status);
  void Wake();

  BlockCache* cache_;
  LockFactory* lockFactory_;
  const MapFilesInfo* files_;
  RoutePointResolver* resolver_;
  std::unique_ptr<Lockable> workerLock_;
  std::atomic<int> state_{kOff};
  std::atomic<bool> stop_{false};
  Request active_;  // worker lock
  DynMapItemArray items_;

 private:
  bool Step() override;
  void OnResolution(int event, int value) override;
  bool TakeRequest(Report& report);
  bool Complete(Report& report);

  WorkerFactory* workers_;
  const int completing_;
  std::unique_ptr<Lockable> requestLock_;
  std::unique_ptr<Lockable> handleLock_;
  std::unique_ptr<WorkerHandle> handle_;
  std::atomic<bool> requestPending_{false};
  Request pending_;  // request lock
  std::size_t itemCursor_ = 0;
  bool lookupPending_ = false;
  std::vector<RoutePoint*> lookupPoints_;
};
