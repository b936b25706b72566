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
#include "search/CityCandidateTasks.h"
#include "search/CityRecord.h"
#include "search/CityRecordTask.h"
#include "search/RecordFetchJob.h"
#include "search/ZipPointsTask.h"

class DestinationRecord;
class RoutePoint;

class CitySearchJob : public NavJob {
 public:
  // Postcodes are merged and compared in full, as long as a part table entry may hold one; the
  // result's field keeps what fits in it.
  static constexpr int kZipSize = PartTableEntry::kPostcodeCapacity;

  // tasks: what searches the postcode positions in ZIP-points mode (without it that mode finds
  // none).
  explicit CitySearchJob(CityCandidateTasks* tasks = nullptr) : tasks_(tasks) {}
  ~CitySearchJob() override;

  NavJob* GetInterface() override { return this; }
  // key: low half the place record number, high half the part number; resolvedNumber: the record
  // of the place that contains it; zip: the typed postcode; zipPoints: one result per position of
  // that postcode inside the place. destination is the caller's working copy: ZIP-points mode adds
  // the postcode POI type to its ranges.
  static constexpr std::uint32_t kPostcodePoiType = 3u << 24 | 36;
  void Start(DestinationRecord& destination, std::uint32_t key, std::uint16_t resolvedNumber, const char* zip,
             bool zipPoints, int fileIndex, std::uint8_t countryCode, MapDataServer* server);
  void Step() override;
  void Restart() override;

  // After state 12: the results pass to the caller, who deletes them.
  std::vector<RoutePoint*> TakeResults();
  const std::vector<std::string>& GetNames() const { return names_; }
  bool IsZipPoints() const { return zipPoints_; }

 private:
  void ReadPlace();
  void NextPartKey();
  void MergePostcodes();
  void Finish();
  void TakeZipPoint();
  RoutePoint* NewPoint(std::int16_t countryCode);

  CityCandidateTasks* tasks_;
  bool zipPoints_ = false;
  std::size_t pointIndex_ = 0;
  std::vector<RoutePoint*> zipPointList_;
  std::unique_ptr<ZipPointsTask> zipTask_;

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
