// The address steps of the POI searches' hits, one hit after the other: the hit's POI block is
// read and the POI address job completes its record; the search takes each finished job (to make
// its result) before it moves on to the next hit.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/map/BlockRef.h"
#include "search/BlockReadJob.h"
#include "search/PlaceCandidate.h"
#include "search/PoiAddressJob.h"

class MapDataServer;

class PoiHitAddresses {
 public:
  enum Result : int { kWorking = 0, kAddressed = 1, kFinished = 2 };

  // The hits and blocks must live until the walk is done; a hit's block number indexes blocks (a
  // hit of no listed block is read as a block without data).
  void Start(const std::vector<PlaceCandidate>* hits, const BlockKeyArray* blocks, MapDataServer* server);
  // Drops the walk and its job.
  void Clear();
  // Steps the current hit: kWorking while its block is read or its address job runs; kAddressed
  // once its address job is done (Job(), Index()) until Next; kFinished after the last hit.
  Result Step();
  // Moves on to the next hit.
  void Next();
  // Withdraws what is pending.
  void Restart();

  const PoiAddressJob& Job() const { return *job_; }
  std::size_t Index() const { return index_; }

 private:
  void ReadBlock();

  const std::vector<PlaceCandidate>* hits_ = nullptr;
  const BlockKeyArray* blocks_ = nullptr;
  MapDataServer* server_ = nullptr;
  std::size_t index_ = 0;
  BlockReadJob read_;
  std::unique_ptr<PoiAddressJob> job_;
};
