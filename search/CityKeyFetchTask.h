// Resolves a place candidate's key to the key of the place that contains it: from the candidate's
// part, parent references within its record are followed up to the part of kind 2 (the place).
// A record of part keys is its own place. A reference that leaves the record, a missing part or a
// chain longer than kMaxClimb ends the climb where it is; a missing record leaves the key as given.
#pragma once

#include <cstdint>

#include "search/CityCandidateTasks.h"
#include "search/RecordFetchJob.h"

class CityKeyFetchTask : public CityKeyFetch {
 public:
  static constexpr std::uint32_t kMaxClimb = 64;

  void Start(std::uint32_t key, int fileIndex, const std::uint8_t* countryEntry, MapDataServer* server) override;
  void Step() override;
  void Restart() override;
  std::uint32_t GetKey() const override { return key_; }
  int GetFileIndex() const override { return fileIndex_; }

 private:
  std::uint32_t key_ = 0;
  int fileIndex_ = -1;
  RecordFetchJob fetch_;
};
