// The single-block jobs on which the record reads and many search jobs rest: each reads one map
// block through the block cache and keeps it held until the job is started again or destroyed.
// BlockReadJob keeps its own copy of the key; BlockDataJob reads the caller's key, which must live
// until the job is done.
//
// A key of size 0 finishes at once with no data; so does a block the cache cannot supply (at once
// or when its read fails), so an owner stepping the job until it is done never waits for ever.
#pragma once

#include <cstdint>

#include "engine/NavJob.h"
#include "engine/map/BlockKey.h"
#include "search/BlockRequest.h"

class SingleBlockJob : public NavJob {
 public:
  // Record parts are read with this request pair (read order, tag).
  static constexpr BlockLoadTag kPartTag{0, 3};

  NavJob* GetInterface() override { return this; }
  // Moves a waiting job to done once its block has come or failed.
  void Step() override;
  // Withdraws a pending read; state 1.
  void Restart() override;

  // The block's bytes after state 12; null when there are none.
  const std::uint8_t* GetData() const { return request_.Data(); }
  std::uint32_t GetSize() const { return request_.Size(); }

 protected:
  void Begin(const BlockKey& key, MapDataServer* server);

 private:
  BlockRequest request_;
};

class BlockReadJob : public SingleBlockJob {
 public:
  void Start(const BlockKey& key, MapDataServer* server) {
    key_ = key;
    Begin(key_, server);
  }
  const BlockKey& GetKey() const { return key_; }

 private:
  BlockKey key_;
};

class BlockDataJob : public SingleBlockJob {
 public:
  void Start(const BlockKey* key, MapDataServer* server) {
    if (key == nullptr) {
      NavJob::Start(server);
      SetDone();
      return;
    }
    Begin(*key, server);
  }
};
