// Walks the links of a traffic link record one by one, acquiring the routing block of each link
// (looked up in a block map the caller gives) and applying the record to the link once the block
// is loaded. A block that is still loading makes the walk answer 3 and keep its place; the
// arrival wakes the calculator's worker.
#pragma once

#include <cstdint>
#include <functional>

#include "routing/blocks/RoutingBlockWaiter.h"

class Lockable;
class RoutingBlock;
class RoutingBlockLoader;
class WorkerWakeTarget;
struct TrafficLinkRecord;

class BlockLinkIterator : public RoutingBlockWaiter {
 public:
  using FindBlock = std::function<RoutingBlock*(std::uint32_t blockId)>;
  // Applies the record to one directed link of a loaded block.
  using Apply = std::function<void(RoutingBlock* block, std::uint32_t link)>;

  BlockLinkIterator() = default;
  ~BlockLinkIterator() override { Release(); }
  BlockLinkIterator(const BlockLinkIterator&) = delete;
  BlockLinkIterator& operator=(const BlockLinkIterator&) = delete;

  void SetLoader(RoutingBlockLoader* loader) { loader_ = loader; }
  void SetWakeTarget(WorkerWakeTarget* target) { wakeTarget_ = target; }
  void SetLock(Lockable* lock) { lock_ = lock; }

  // 0 when every link from the link index on is applied (the index then goes back to 0), 3 while
  // a block loads. Links whose block the map does not have, or which cannot be loaded, are passed.
  int Walk(const TrafficLinkRecord& record, const FindBlock& find, const Apply& apply);
  // Withdraws a pending load and releases the current block; the link index goes back to 0.
  void Release();

  void OnBlockLoaded(int requestId, RoutingBlock* block) override;

  std::uint32_t GetLinkIndex() const { return linkIndex_; }

 private:
  RoutingBlock* current_ = nullptr;  // acquired
  int pendingRequest_ = 0;
  bool pending_ = false;
  std::int32_t loaded_ = 0;
  RoutingBlockLoader* loader_ = nullptr;
  std::uint32_t linkIndex_ = 0;
  WorkerWakeTarget* wakeTarget_ = nullptr;
  Lockable* lock_ = nullptr;
};
