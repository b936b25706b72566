// The place above an area of a map country: from a city table key (record number, part number) it
// climbs the parent references through parts that are not places, keeping the name of the lowest
// such area, until it reaches a place (a part of kind 2) or a record of part keys, whose names it
// answers. A record that the POI's file does not hold is looked for in the country's other files.
// The climb is bounded, so a cycle of parent references, also one within a single record, ends it
// with the names met so far.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "search/RecordFetchJob.h"

class AreaCityTask : public NavJob {
 public:
  static constexpr std::uint32_t kMaxClimb = 64;

  NavJob* GetInterface() override { return this; }
  // key: low half the record number, high half the part number.
  void Start(std::uint32_t key, std::uint8_t countryCode, std::uint32_t fileIndex, MapDataServer* server);
  void Step() override;
  void Restart() override;

  // After state 12; null when not met.
  const char* GetCityName() const { return cityName_ ? cityName_->c_str() : nullptr; }
  const char* GetAreaName() const { return areaName_ ? areaName_->c_str() : nullptr; }
  const std::vector<std::string>& GetOtherNames() const { return otherNames_; }
  std::uint32_t GetRecordsFetched() const { return fetches_; }

 private:
  // Reads the fetched record; false when the climb goes on in the same record.
  void TakeRecord();
  void TryNextFile();
  void Fetch();

  std::unique_ptr<std::string> cityName_;
  std::unique_ptr<std::string> areaName_;
  std::vector<std::string> otherNames_;
  std::uint32_t key_ = 0;
  std::uint8_t countryCode_ = 0;
  std::uint32_t fileIndex_ = 0;
  const std::uint8_t* countryEntry_ = nullptr;
  std::uint32_t nextFile_ = 0;
  std::uint32_t climbs_ = 0;
  std::uint32_t fetches_ = 0;
  RecordFetchJob fetch_;
};

// The country record (as MapCountryTable::FindByCode answers it) of a usable, open map file, or
// null.
const std::uint8_t* FindFileCountry(MapDataServer* server, std::uint32_t fileIndex, std::uint8_t countryCode);
