// What the postcode level (2) and the city level (3) share: a page of matches becomes one read of
// each match's place record (with its part table) and one CityRecordTask (its names and the areas
// above it); a record of part keys reads the place its keys name as well. The reads are stepped
// in states 4 and 5 (never spun on: a read that waits leaves the level waiting for its owner's
// next step); then the level builds its records in match order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/AddressLevelBase.h"
#include "search/CityRecordTask.h"
#include "search/RecordFetchJob.h"

class CityRecord;
class GeoCoord;

// The reads of one item.
struct PlaceItemReads {
  SearchMatch match;
  std::uint32_t record = 0;  // the place record the match names
  RecordFetchJob fetch;
  CityRecordTask names;
  // A record of part keys: the first place its keys name.
  bool keys = false;
  std::uint32_t keyedRecord = 0;
  RecordFetchJob keyedFetch;
  CityRecordTask keyedNames;
};

class PlaceLevel : public AddressLevelBase {
 public:
  PlaceLevel(int separatorMode, MapDataServer* server) : AddressLevelBase(separatorMode, server) {}
  ~PlaceLevel() override;

  // The merged postcode of several: their common beginning, each later position up to the length
  // of the first written as x (17033 and 17034 give 1703x; one postcode stays whole).
  static std::string MergePostcodes(const std::vector<std::string>& postcodes);
  // Title-cased copy (null gives an empty text).
  static std::string TitleCased(const char* name);

 protected:
  void BuildItems(const std::vector<SearchMatch>& matches, DestinationList* out, int first, int count) override;
  void RunOwnSteps() override;
  void CancelItems() override { items_.clear(); }
  // Builds the records of the read items into out.
  virtual void BuildRecords(std::vector<std::unique_ptr<PlaceItemReads>>& items, DestinationList& out) = 0;
  // The matches a page is taken from (the city level adds the part names after the places).
  virtual std::vector<const SearchMatch*> PageSource(const std::vector<SearchMatch>& matches);

  // A copy of the context record of the match's country (the base of its items).
  DestinationRecord* NewRecord(const SearchMatch& match) const;
  static void SetPosition(DestinationRecord& r, std::int32_t x, std::int32_t y);
  // A part entry's point, or the centre of its rectangle when the point is not set.
  static void SetPartPosition(DestinationRecord& r, const CityRecord& record, std::uint32_t part);

 private:
  std::vector<std::unique_ptr<PlaceItemReads>> items_;
  DestinationList* out_ = nullptr;
};
