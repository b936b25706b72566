// Completes the address of one POI record: a record that carries its street and ZIP texts and its
// own city needs nothing read; otherwise the name of the road link it names gives the street, the
// streets of that link the ZIP, the city table entry the area it lies in and the place above it,
// and the place's record the highest area above the place (the order-1 area).
//
// Answers after state 12, each "" while the job is not done and null when its source found no
// name. The owner keeps the block the record lies in until it has read the answers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/NavJob.h"
#include "engine/map/PoiRecordReader.h"
#include "search/AreaCityTask.h"
#include "search/CityRecordTask.h"
#include "search/LinkAddressJob.h"
#include "search/LinkNameTask.h"

class RoutePoint;

class PoiAddressJob : public NavJob {
 public:
  PoiAddressJob() = default;
  ~PoiAddressJob() override;

  NavJob* GetInterface() override { return this; }
  // record: the POI record inside block; categoryId is kept for the owner.
  void Start(const std::uint8_t* record, std::uint32_t categoryId, const PoiBlock& block, std::uint32_t fileIndex,
             MapDataServer* server);
  void Step() override;
  // Restarts the tasks in hand; state 1.
  void Restart() override;

  const char* GetStreet() const;
  const char* GetCity() const;
  const char* GetZip() const;
  const char* GetAreaName() const;
  const char* GetOrder1() const;

  const PoiRecordReader& GetReader() const { return reader_; }
  std::uint32_t GetCategoryId() const { return categoryId_; }
  std::uint32_t GetFileIndex() const { return fileIndex_; }
  // The block's map country code.
  std::uint8_t GetCountryCode() const { return countryCode_; }
  // Which tasks ran (for tests).
  bool HasLinkNameTask() const { return linkName_ != nullptr; }
  bool HasAreaCityTask() const { return areaCity_ != nullptr; }
  bool HasCityRecordTask() const { return cityRecord_ != nullptr; }
  bool HasStreetSearch() const { return streetSearch_ != nullptr; }

 private:
  bool HasTexts() const;
  // The city table entry the record names; false for its own city or an index beyond the table.
  bool CityEntry(std::uint16_t& record, std::uint16_t& part) const;
  void FreeStreets();

  PoiRecordReader reader_;
  PoiBlock block_;
  std::uint8_t flags_ = 0;
  std::uint8_t countryCode_ = 0;
  std::uint32_t fileIndex_ = 0;
  std::uint32_t categoryId_ = 0;
  std::uint32_t linkId_ = 0;
  bool hasLink_ = false;
  std::unique_ptr<LinkNameTask> linkName_;
  std::unique_ptr<AreaCityTask> areaCity_;
  std::unique_ptr<CityRecordTask> cityRecord_;
  std::unique_ptr<LinkAddressJob> streetSearch_;
  std::vector<RoutePoint*> streets_;
};
