/*
 * Runs a BlockRectCursor listing as a stepped job. Start binds the cursor and leaves the job
 * waiting when the listing is not finished at once; OnDataReady then only sets finished_, and the
 * change to done is left to the next Step.
 */
#include "search/BlockListJob.h"

#include "engine/mapserver/MapDataServer.h"

BlockListJob::~BlockListJob() { cursor_.Cancel(); }

void BlockListJob::Start(const IntRect& rect, BlockKeyArray* out, MapDataServer* server) {
  // Cancelled before finished_ is cleared, so a late call of the old listing cannot mark the new
  // one finished.
  cursor_.Cancel();
  NavJob::Start(server);
  finished_.store(false, std::memory_order_relaxed);
  if (server == nullptr || server->GetBlockCache() == nullptr || server->GetMapFiles() == nullptr || out == nullptr) {
    SetDone();
    return;
  }
  cursor_.Bind(server->GetBlockCache(), server->GetMapFiles());
  cursor_.SetLock(server->GetSearchLock());
  if (cursor_.Start(rect, out, 1, this) == 0) {
    SetDone();
  } else {
    SetWaiting();
  }
}

void BlockListJob::OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) {
  finished_.store(true, std::memory_order_release);
}

void BlockListJob::Step() {
  if (IsWaiting() && finished_.load(std::memory_order_acquire)) SetDone();
}

void BlockListJob::Restart() {
  cursor_.Cancel();
  finished_.store(false, std::memory_order_relaxed);
  SetStarted();
}
