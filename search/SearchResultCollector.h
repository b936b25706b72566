// Finds the place candidates of an address: searches the place-name or postcode index of every
// loaded map file and country, ranks the matches in three classes, drops weak and surplus ones
// and resolves each remaining candidate to the key of the place that contains it. The owner steps
// it until it is done and then reads two index-aligned lists, the candidates and the resolved
// hits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "search/CityCandidateTasks.h"
#include "search/SearchHit.h"

class DestinationRecord;

class SearchResultCollector : public NavJob {
 public:
  enum Mode : int { kCityName = 0, kZip = 1 };
  // The mode-0 budget of matches shared by every (map file, country) pair; the postcode limit.
  static constexpr int kCityMatchBudget = 200;
  static constexpr int kZipMatchLimit = 500;
  // The name check runs below this many candidates and keeps those within this distance.
  static constexpr std::size_t kNameCheckBelow = 300;
  static constexpr unsigned kNameCheckDistance = 330;

  explicit SearchResultCollector(CityCandidateTasks& tasks) : factory_(tasks) {}
  ~SearchResultCollector() override;

  NavJob* GetInterface() override { return this; }
  // workDest: the caller's working copy (country code, place, postcode); searchDest: its
  // upper-cased copy whose place name the check compares; workTable: the edit-distance cells with
  // their borders filled.
  void Start(const DestinationRecord& workDest, const DestinationRecord* searchDest, int mode, std::uint16_t* workTable,
             MapDataServer* server);
  void Step() override;
  void Restart() override;

  std::vector<SearchHit> GetResolvedHits() const { return resolved_; }
  // The resolved hits sorted, each place once; made on the first call.
  std::vector<SearchHit> GetDistinctResolvedHits();
  // Fills the classes on the first call.
  std::vector<SearchHit> GetCandidates();

  // The number of name searches started (one per map file and country searched).
  std::size_t GetTaskCount() const { return tasks_.size(); }

 private:
  struct Pair {
    std::unique_ptr<CityNameSearch> task;
    int file = 0;
    const std::uint8_t* entry = nullptr;
    std::uint8_t code = 0;
  };

  void FillClasses();
  void CheckNames();
  void TrimAndMerge();
  void NextCandidate();
  void FetchKey();
  bool KeepsAll() const;

  CityCandidateTasks& factory_;
  std::vector<Pair> tasks_;
  std::unique_ptr<CityKeyFetch> keyTask_;
  std::unique_ptr<CityNameRead> nameTask_;
  std::vector<SearchHit> candidates_;  // third class, later the merged list
  std::vector<SearchHit> secondClass_;
  std::vector<SearchHit> firstClass_;
  std::vector<SearchHit> resolved_;
  std::vector<SearchHit> distinctResolved_;
  bool distinctMade_ = false;
  std::size_t current_ = 0;
  const DestinationRecord* searchDest_ = nullptr;
  bool classesBuilt_ = false;
  int mode_ = kCityName;
  std::size_t taskIndex_ = 0;
  std::uint16_t* workTable_ = nullptr;
  std::vector<std::uint16_t> ownTable_;  // when no table was lent
  std::string text_;  // the searched text, owned: the tasks keep a pointer to it
};
