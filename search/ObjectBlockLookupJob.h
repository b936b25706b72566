// Finds the POI block of a map object through its map file's object block index (a tree of
// 8192-byte pages from POI block id to the block's place, described by the file header) and
// hands back the block's key. Owners step the job until it is done, then test IsFound.
// A file index out of range, an unusable file and a file without the index end the lookup at once
// as not found, without a read.
#pragma once

#include <cstdint>

#include "engine/NavJob.h"
#include "engine/map/BlockKey.h"
#include "search/KeyedIndexWalk.h"

class ObjectBlockWalk : public KeyedIndexWalk {
 public:
  static constexpr std::uint32_t kEntrySize = 12;
  ObjectBlockWalk();
};

class ObjectBlockLookupJob : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  // id: the POI block id (a map object id shifted right by 8). out receives {file, block offset,
  // block size, compressed as the file's POI blocks are}.
  void Start(std::uint32_t fileIndex, std::uint32_t id, BlockKey* out, MapDataServer* server);
  void Step() override;
  // Withdraws a pending page; the lookup ends as not found.
  void Restart() override;

  bool IsFound() const { return found_; }
  std::uint32_t GetPagesRead() const { return walk_.GetNodesRead(); }

 private:
  void Finish();

  bool found_ = false;
  BlockKey* out_ = nullptr;
  ObjectBlockWalk walk_;
};
