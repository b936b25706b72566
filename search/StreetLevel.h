// Level 4 of the address input: streets by name within the places chosen on the postcode or city
// level, typed one word after another (a leading road word such as ALLEE may come first). Its root
// is a StreetNameSearchTask over the context. An item is one street of one place: its name
// (title-cased), the middle of its first part table entry's street, the street key and map
// references to the street in every part table entry of the place that holds it (copies, which
// the house-number level reads); the postcode of that entry when there is one only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "search/AddressLevelBase.h"
#include "search/CityRecord.h"
#include "search/MapObjectDetailJob.h"
#include "search/MapObjectNameJob.h"

class StreetNameSearchTask;

class StreetLevel : public AddressLevelBase {
 public:
  explicit StreetLevel(MapDataServer* server = nullptr) : AddressLevelBase(1, server) {}
  ~StreetLevel() override;

  // Keeps one record per place record: a record whose ids name several place records becomes one
  // copy per record (its ids, that record as the place, no part number); a record without ids, or
  // whose ids all name other records (a record of part keys), stays as it is.
  void SetContext(const DestinationList& records) override;
  bool IsPolling() const override;

 protected:
  int BuildRoot() override;
  void BuildItems(const std::vector<SearchMatch>& matches, DestinationList* out, int first, int count) override;
  void RunOwnSteps() override;
  void CancelItems() override { items_.clear(); }

 private:
  // One street entry of a match and its reads.
  struct Entry {
    PartTableEntry entry;
    std::uint32_t code = 0;
    std::uint32_t table = 0;
    std::uint32_t file = 0;
    MapObjectNameJob name;
    MapObjectDetailJob detail;
  };
  struct Item {
    SearchMatch match;
    int place = -1;
    std::vector<std::unique_ptr<Entry>> entries;
  };
  StreetNameSearchTask* Task() const;
  void BuildRecords();

  std::vector<std::unique_ptr<Item>> items_;
  DestinationList* out_ = nullptr;
};
