// What waits for a routing block's data: told once per pending acquisition, with the request id
// that RoutingBlockLoader::Acquire handed out and the block, when the data has arrived or its
// load has failed (the block's data status then tells which: 2 or 3 loaded, 0 failed).
#pragma once

class RoutingBlock;

class RoutingBlockWaiter {
 public:
  virtual ~RoutingBlockWaiter() = default;
  virtual void OnBlockLoaded(int requestId, RoutingBlock* block) = 0;
};
