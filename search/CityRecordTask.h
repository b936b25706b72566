// Reads one place record and climbs the chain of the areas above it, keeping the place's names,
// the name of the highest area below the one that ends the climb (an area of kind 0 or 2) and of
// the area beneath that. The climb follows parent references through parts of kinds 1 and 3; it is
// bounded, so a loop of references in a damaged file ends it with the names read so far.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "search/RecordFetchJob.h"

class CityRecordTask : public NavJob {
 public:
  static constexpr std::uint32_t kMaxClimb = 64;

  CityRecordTask() = default;
  ~CityRecordTask() override;

  NavJob* GetInterface() override { return this; }
  void Start(std::uint32_t recordNumber, std::uint32_t fileIndex, const std::uint8_t* countryEntry,
             MapDataServer* server);
  void Step() override;
  // Withdraws and drops the fetch in hand; state 1.
  void Restart() override;

  // After state 12; null names stand for none.
  const char* GetTopAreaName() const { return top_ ? top_->c_str() : nullptr; }
  const char* GetSecondAreaName() const { return second_ ? second_->c_str() : nullptr; }
  const char* GetMainName() const { return main_ ? main_->c_str() : nullptr; }
  const std::vector<std::string>& GetOtherNames() const { return others_; }
  // Parts of a record of part keys, else entries of its part table.
  std::uint16_t GetCount() const { return count_; }
  std::uint32_t GetRecordsFetched() const { return fetches_; }

 private:
  void Fetch(std::uint32_t record);
  void ReadPlace();
  void Climb();

  std::unique_ptr<std::string> top_;
  std::unique_ptr<std::string> second_;
  std::unique_ptr<std::string> main_;
  std::vector<std::string> others_;
  std::uint16_t count_ = 0;
  std::uint16_t parentRecord_ = 0;
  std::uint16_t parentPart_ = 0;
  std::uint32_t recordNumber_ = 0;
  std::uint32_t fileIndex_ = 0;
  const std::uint8_t* countryEntry_ = nullptr;
  std::uint32_t climbs_ = 0;
  std::uint32_t fetches_ = 0;
  std::unique_ptr<RecordFetchJob> fetch_;
};
