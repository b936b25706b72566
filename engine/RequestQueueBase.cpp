/*
 * Registers itself as both listeners of its scheduler and forwards each call to it. Finish reads
 * the done flag first, since the scheduler's listener calls may delete the request.
 */
#include "engine/RequestQueueBase.h"

#include "engine/QueuedRequest.h"

RequestQueueBase::RequestQueueBase() {
  scheduler_.SetLifecycleListener(this);
  scheduler_.SetCancelListener(this);
}

QueuedRequest* RequestQueueBase::GetActive() { return scheduler_.GetActive(); }

bool RequestQueueBase::Finish(QueuedRequest* request) {
  return scheduler_.Finish(request != nullptr && request->done != 0);
}

bool RequestQueueBase::Submit(QueuedRequest* request) { return scheduler_.Submit(request); }

void RequestQueueBase::AbortActive() { scheduler_.AbortActive(); }
