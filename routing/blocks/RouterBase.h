// The map-query base shared by the router stepper and the trace block collector: a block index
// search and an object index lookup bound to the engine's block cache and map files, the lock that
// serialises starting and cancelling them with their completions, the registry of the running
// calculation, the calculation's allocator, and the calculator's wake target and status sink.
//
// Both searches answer 0 when they finished within the call and 1 when they wait for an index
// page; the completion then arrives through OnDataReady (from the thread that delivered the
// page) and is passed on to OnRequestDone.
#pragma once

#include <cstdint>

#include "engine/NavJob.h"
#include "engine/map/BlockIndexSearch.h"
#include "engine/map/ObjectIndexLookup.h"

class BlockCache;
class Lockable;
class MemoryPoolAdapter;
class RouteCalcStatusSink;
class RoutingBlockRegistry;
class WorkerWakeTarget;

class RouterBase : public NavJobCallback {
 public:
  explicit RouterBase(RoutingBlockRegistry* registry) : registry_(registry) {}
  ~RouterBase() override = default;
  RouterBase(const RouterBase&) = delete;
  RouterBase& operator=(const RouterBase&) = delete;

  // A search or lookup of this router finished.
  virtual void OnRequestDone() = 0;
  // Binds both searches to the registry's map files summary; false when there is none.
  virtual bool Bind();
  // Under the lock, cancels a pending block index search and object lookup.
  virtual void Cancel();
  // Hands the block cache to both searches.
  virtual void SetBlockCache(BlockCache* cache);

  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

  // Set by the owner.
  void SetLock(Lockable* lock);
  void SetAllocator(MemoryPoolAdapter* allocator) { allocator_ = allocator; }
  void SetWakeTarget(WorkerWakeTarget* target) { wakeTarget_ = target; }
  void SetStatusSink(RouteCalcStatusSink* sink) { statusSink_ = sink; }
  RoutingBlockRegistry* GetRegistry() const { return registry_; }
  BlockCache* GetBlockCache() const { return cache_; }

 protected:
  BlockIndexSearch search_;
  ObjectIndexLookup lookup_;
  Lockable* lock_ = nullptr;
  RoutingBlockRegistry* registry_;
  MemoryPoolAdapter* allocator_ = nullptr;
  WorkerWakeTarget* wakeTarget_ = nullptr;
  RouteCalcStatusSink* statusSink_ = nullptr;
  BlockCache* cache_ = nullptr;
};
