// Collects the names of the areas between a place part and its place: climbing parent references
// from the part, the name of the area just below the place (upper) and of the one below that
// (lower), and every other name met. The climb ends at a place (a part of kind 2) or at a record
// of part keys; it is bounded, so a loop of references in a damaged file ends it with the names
// met so far.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "search/RecordFetchJob.h"

class CityAreaWalkTask : public NavJob {
 public:
  static constexpr std::uint32_t kMaxClimb = 64;

  NavJob* GetInterface() override { return this; }
  void Start(std::uint32_t key, int fileIndex, const std::uint8_t* countryEntry, MapDataServer* server);
  void Step() override;
  void Restart() override;

  // After state 12; null when not met.
  const char* GetUpperName() const { return upper_ ? upper_->c_str() : nullptr; }
  const char* GetLowerName() const { return lower_ ? lower_->c_str() : nullptr; }
  const std::vector<std::string>& GetOtherNames() const { return others_; }

 private:
  std::unique_ptr<std::string> upper_;
  std::unique_ptr<std::string> lower_;
  std::vector<std::string> others_;
  std::uint32_t key_ = 0;
  std::uint16_t held_ = 0;
  int fileIndex_ = 0;
  const std::uint8_t* countryEntry_ = nullptr;
  std::uint32_t climbs_ = 0;
  RecordFetchJob fetch_;
};
