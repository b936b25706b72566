#include "engine/RequestWorker.h"

#include "engine/RequestQueueBase.h"

bool RequestWorker::ProcessOne() {
  if (source_ == nullptr) return false;
  QueuedRequest* request = source_->GetActive();
  bool handled = false;
  if (request != nullptr) handled = Handle(request);
  // A request that completed or was aborted may be deleted inside Finish; it is not touched after.
  const bool more = source_->Finish(request);
  return handled || more;
}
