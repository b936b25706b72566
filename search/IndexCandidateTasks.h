// The place candidate tasks that read the map: the name search over a country's place-name or
// postcode index, the climb from a part to its place and the read of a record's names.
#pragma once

#include <memory>

#include "search/CityCandidateTasks.h"
#include "search/CityKeyFetchTask.h"
#include "search/CityNameSearchTask.h"
#include "search/NameListReadTask.h"

class IndexCandidateTasks : public CityCandidateTasks {
 public:
  std::unique_ptr<CityNameSearch> CreateNameSearch() override { return std::make_unique<CityNameSearchTask>(); }
  std::unique_ptr<CityKeyFetch> CreateKeyFetch() override { return std::make_unique<CityKeyFetchTask>(); }
  std::unique_ptr<CityNameRead> CreateNameRead() override { return std::make_unique<NameListReadTask>(); }
};
