#include "guidance/controller/DeferredWakes.h"

#include <algorithm>

#include "guidance/controller/ManoeuvreQueue.h"

namespace {
thread_local DeferredWakes* tCollector = nullptr;
}  // namespace

DeferredWakes::DeferredWakes() : active_(tCollector == nullptr) {
  if (active_) tCollector = this;
}

DeferredWakes::~DeferredWakes() {
  if (!active_) return;
  tCollector = nullptr;
  // A waiter woken here may ask for further wakes; they are made at once (no collector now).
  for (ManoeuvreQueue* queue : queues_) queue->WakeWaiters();
}

bool DeferredWakes::Defer(ManoeuvreQueue* queue) {
  if (tCollector == nullptr) return false;
  std::vector<ManoeuvreQueue*>& queues = tCollector->queues_;
  if (std::find(queues.begin(), queues.end(), queue) == queues.end()) queues.push_back(queue);
  return true;
}
