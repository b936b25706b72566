// Turns one place candidate of an address search into a finished route point: the place's
// position, its name, the names of the areas above and below it, its other names and a postcode
// merged from the postcodes of its part table ("1703x" when 17033 and 17036 are both in it; the
// typed postcode when the table holds it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "search/CityAreaWalkTask.h"
#include "search/CityRecordTask.h"
#include "search/RecordFetchJob.h"

class DestinationRecord;
class RoutePoint;

class CitySearchJob : public NavJob {
 public:
  static constexpr int kZipSize = 12;

  CitySearchJob() = default;
  ~CitySearchJob() override;

  NavJob* GetInterface() override { return this; }
  // key: low half the place record number, high half the part number; resolvedNumber: the record
  // of the place that contains it; zip: the typed postcode.
  void Start(const DestinationRecord& destination, std::uint32_t key, std::uint16_t resolvedNumber, const char* zip,
             int fileIndex, std::uint8_t countryCode, MapDataServer* server);
  void Step() override;
  void Restart() override;

  // After state 12: the results pass to the caller, who deletes them.
  std::vector<RoutePoint*> TakeResults();
  const std::vector<std::string>& GetNames() const { return names_; }

 private:
  void ReadPlace();
  void NextPartKey();
  void MergePostcodes();
  void Finish();

  int fileIndex_ = 0;
  std::uint32_t key_ = 0;
  std::uint16_t resolvedNumber_ = 0;
  std::uint8_t countryCode_ = 0;
  const std::uint8_t* countryEntry_ = nullptr;
  std::vector<std::string> names_;
  std::unique_ptr<RoutePoint> current_;
  std::vector<RoutePoint*> results_;
  std::vector<std::uint32_t> partKeys_;  // sorted; the last is worked on and dropped
  bool hasPartKeys_ = false;
  int heldRecord_ = -1;
  std::uint32_t zipFirst_ = 0;
  std::uint32_t zipEnd_ = 0;
  char wantedZip_[kZipSize] = {};
  char mergedZip_[kZipSize] = {};
  bool firstZip_ = true;
  std::unique_ptr<CityRecordTask> areaJob_;
  CityAreaWalkTask areaWalk_;
  std::unique_ptr<RecordFetchJob> fetch_;
};
