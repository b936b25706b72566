// Reads the names of one place candidate: the main and the other names of its part (or of its
// record when that is a record of part keys). A missing record or part gives no names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/CityCandidateTasks.h"
#include "search/RecordFetchJob.h"

class NameListReadTask : public CityNameRead {
 public:
  void Start(std::uint32_t key, int fileIndex, const std::uint8_t* countryEntry, MapDataServer* server) override;
  void Step() override;
  void Restart() override;
  const char* GetMainName() const override { return hasMain_ ? main_.c_str() : nullptr; }
  const std::vector<std::string>& GetOtherNames() const override { return others_; }

 private:
  std::uint32_t key_ = 0;
  bool hasMain_ = false;
  std::string main_;
  std::vector<std::string> others_;
  RecordFetchJob fetch_;
};
