/*
 * Keeps one map request's state from submission until its results are freed, with each derived
 * destructor resetting while its own ReleaseResults can still be reached.
 */
#include "routing/leg/MapRequestHandle.h"

#include "engine/mapserver/MapDataServer.h"

void MapRequestHandle::Start(MapDataServer* s) {
  server = s;
  pending = 1;
  resultsPresent = 0;
}

void MapRequestHandle::OnDone() {
  pending = 0;
  resultsPresent = failure == 0 ? 1 : 0;
}

void MapRequestHandle::Finish() {
  if (pending != 0 && server != nullptr) server->FinishRequest(requestId);
  pending = 0;
  resultsPresent = 0;
}

void MapRequestHandle::Release() {
  if (pending == 0 && server != nullptr) {
    ReleaseResults();
    resultsPresent = 0;
  }
}

// Finish must come first, since Release frees nothing while pending is set; server goes last
// because both calls need it.
void MapRequestHandle::Reset() {
  Finish();
  Release();
  failure = 0;
  requestId = -1;
  server = nullptr;
}

MapRequestHandle1::~MapRequestHandle1() {
  Reset();
  Release();
}

void MapRequestHandle2::ReleaseResults() { MapDataServer::FreeResultArray(results); }

MapRequestHandle2::~MapRequestHandle2() {
  Reset();
  Release();
  // A handle never started still owns an array handed to it.
  MapDataServer::FreeResultArray(results);
}

MapRequestHandle5::~MapRequestHandle5() {
  Reset();
  Release();
}
