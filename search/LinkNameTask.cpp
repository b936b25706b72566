/*
 * Wraps one name request as a job.
 */
#include "search/LinkNameTask.h"

void LinkNameTask::Start(std::uint32_t linkId, MapDataServer* server) {
  NavJob::Start(server);
  request_.StartForLink(linkId, server);
  // The request can be done on return from its start; Step acts only while waiting.
  if (request_.IsDone()) {
    SetDone();
  } else {
    SetWaiting();
  }
}

void LinkNameTask::Step() {
  if (!IsWaiting()) return;
  request_.Step();
  if (request_.IsDone()) SetDone();
}

void LinkNameTask::Restart() {
  request_.Restart();
  SetStarted();
}

const char* LinkNameTask::GetName() const {
  if (!IsDone() || request_.IsEmpty()) return nullptr;
  const char* name = request_.GetName().CStr();
  // An empty name counts as none.
  return name != nullptr && *name != 0 ? name : nullptr;
}
