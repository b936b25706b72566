/*
 * Walks a list of hits with one block read and one address job at a time. Start and Next begin the
 * read of the current hit's block; Step first finishes that read, then creates the job and steps
 * it until the caller can take the result and call Next. Whether job_ exists tells the two phases
 * apart.
 */
#include "search/PoiHitAddresses.h"

#include "engine/map/PoiRecordReader.h"

void PoiHitAddresses::Start(const std::vector<PlaceCandidate>* hits, const BlockKeyArray* blocks,
                            MapDataServer* server) {
  hits_ = hits;
  blocks_ = blocks;
  server_ = server;
  index_ = 0;
  job_.reset();
  if (hits_ != nullptr && !hits_->empty()) ReadBlock();
}

void PoiHitAddresses::Clear() {
  hits_ = nullptr;
  index_ = 0;
  job_.reset();
}

void PoiHitAddresses::Restart() {
  read_.Restart();
  if (job_) job_->Restart();
}

void PoiHitAddresses::ReadBlock() {
  const auto block = static_cast<std::size_t>((*hits_)[index_].blockNumber);
  if (blocks_ != nullptr && block < blocks_->size()) {
    read_.Start((*blocks_)[block], server_);
  } else {
    read_.Start(BlockKey(), server_);  // no such block: done without data
  }
}

PoiHitAddresses::Result PoiHitAddresses::Step() {
  if (hits_ == nullptr || index_ >= hits_->size()) return kFinished;
  if (!job_) {
    read_.Step();
    if (!read_.IsDone()) return kWorking;
    const PoiBlock block(read_.GetData(), read_.GetSize());
    const PlaceCandidate& hit = (*hits_)[index_];
    job_ = std::make_unique<PoiAddressJob>();
    job_->Start(block.GetRecord(static_cast<std::uint32_t>(hit.recordIndex)), hit.category, block, hit.fileIndex,
                server_);
  }
  job_->Step();
  return job_->IsDone() ? kAddressed : kWorking;
}

void PoiHitAddresses::Next() {
  job_.reset();
  // Past the last hit index_ equals the size, so Step answers kFinished.
  if (hits_ == nullptr || ++index_ >= hits_->size()) return;
  ReadBlock();
}
