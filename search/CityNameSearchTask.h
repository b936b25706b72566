// Searches the place-name index (mode 0) or the postcode index (modes 1 and 2) of one map country
// for a whole typed name with the approximate name search: mode 0 tolerates spelling differences
// and shares a budget of 200 matches among the (map file, country) pairs searched; the postcode
// modes take only exact postcodes (and those they begin), up to 500, mode 2 with their positions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/BlockReadJob.h"
#include "search/CityCandidateTasks.h"
#include "search/StreetNameIndexTask.h"

class CityNameSearchTask : public CityNameSearch {
 public:
  static constexpr int kCityMatchBudget = 200;
  static constexpr int kZipMatchLimit = 500;

  void Start(const char* text, int mode, int fileIndex, int divisor, const std::uint8_t* countryEntry,
             MapDataServer* server) override;
  void Step() override;
  void Restart() override;

  const std::vector<std::uint32_t>& GetKeys() const override { return keys_; }
  int GetFirstClassCount() const override { return firstClass_; }
  int GetTwoClassCount() const override { return twoClass_; }
  const std::vector<PostcodeMatch>& GetPostcodeMatches() const override { return postcodes_; }
  int GetMatchLimit() const { return limit_; }
  int GetFileIndex() const { return fileIndex_; }
  std::size_t GetPagesRead() const { return pages_.GetPagesRead(); }
  // The text of match i (mode 2; i taken modulo 256).
  const char* GetMatchText(int i) const;

 private:
  void TakeMatches();

  const char* text_ = nullptr;
  int mode_ = 0;
  int limit_ = 0;
  int fileIndex_ = -1;
  const std::uint8_t* countryEntry_ = nullptr;
  int firstClass_ = 0;
  int twoClass_ = 0;
  BlockReadJob header_;
  StreetNameIndexTask pages_;
  std::vector<std::uint32_t> keys_;
  std::vector<PostcodeMatch> postcodes_;
};
