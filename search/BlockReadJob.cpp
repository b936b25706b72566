/*
 * Drives one BlockRequest through the job states: an answer given at once, good or failed, ends in
 * done, and a pending one leaves the job waiting for Step.
 */
#include "search/BlockReadJob.h"

#include "engine/map/MapDataResult.h"

void SingleBlockJob::Begin(const BlockKey& key, MapDataServer* server) {
  request_.Reset();
  NavJob::Start(server);
  if (key.storedSize == 0) {
    SetDone();
    return;
  }
  if (request_.Ask(GetBlockCache(), key, kPartTag) == kMapDataPending) {
    SetWaiting();
  } else {
    SetDone();
  }
}

void SingleBlockJob::Step() {
  if (IsWaiting() && request_.Arrived()) SetDone();
}

void SingleBlockJob::Restart() {
  request_.Withdraw();
  SetStarted();
}
