// Resolves a postal address (country, place or postcode, street, side street, house number) into
// ranked route points: the place candidates of the postcode (or, when that finds nothing, of the
// place name), then in each candidate the street with its house number or crossing (or the place
// itself when no street was typed), each result scored by how far the map's names lie from what
// was typed; sorted, duplicates dropped and cut.
//
// A street search that produced no point counts as a missing street: the candidate is retried as
// a place, at 30 more. So a street missing in every candidate, or misspelt beyond what the name
// search finds, resolves to the place's centre instead of failing; the rule that keeps only the
// first of two results more than 100 apart limits that clutter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "routing/DestinationRecord.h"
#include "search/CitySearchJob.h"
#include "search/SearchHit.h"
#include "search/SearchResultCollector.h"
#include "search/StreetSearchJob.h"

class CityCandidateTasks;
class RoutePoint;

class AddressSearchJob : public NavJob {
 public:
  static constexpr std::size_t kMaxResults = 5000;
  static constexpr int kMissingStreet = 30;

  // tasks: the name searches of the place candidates; workTable: the edit-distance cells with
  // their borders (the job fills its own without).
  explicit AddressSearchJob(CityCandidateTasks* tasks = nullptr, std::uint16_t* workTable = nullptr);
  ~AddressSearchJob() override;

  NavJob* GetInterface() override { return this; }
  void Start(const DestinationRecord& destination, MapDataServer* server, std::vector<RoutePoint*>* results);
  void Step() override;
  void Restart() override;
  // Percent done; never falls. While a postcode-only place is resolved it creeps up to 91.
  int GetProgress();

  // Finishing steps on sorted results (street results, or place results with zipPoints telling
  // whether they are postcode points).
  static void RemoveDuplicateResults(std::vector<RoutePoint*>& results, bool zipPoints);
  // Keeps the first only when the second is more than 100 worse (place results: also when the
  // first is below 100 and the second above); then cuts behind the last result that may stay.
  static void CutResults(std::vector<RoutePoint*>& results, bool cityResults);

 private:
  bool StartNextCandidate();
  void StartKnownCity();
  int CityDistance(const RoutePoint& r, const std::vector<std::string>* partNames, RoutePoint* setPart);
  void ScoreStreetResults();
  void ScoreCityResults();
  void DisplayCity(RoutePoint& r) const;
  int PostcodeScore(const char* mapZip) const;
  void Finish(bool cityResults);
  int Distance(const char* pattern, const char* text) const;

  CityCandidateTasks* tasks_;
  std::uint16_t* table_;
  std::vector<std::uint16_t> ownTable_;
  std::vector<RoutePoint*>* results_ = nullptr;
  DestinationRecord workDest_, upperDest_, countryDest_;
  std::string houseNumber_;  // as typed, letter and all, for every candidate's street search
  int candidate_ = 0;
  int progress_ = 10;
  int budget_ = -1;
  bool streetGiven_ = false, cityGiven_ = false, zipFound_ = false, zipPoints_ = false, zipOnly_ = false;
  bool finishing_ = false, streetMissed_ = false, idListMode_ = false;
  int creep_ = 0;
  std::vector<SearchHit> resolved_, candidates_;
  std::unique_ptr<SearchResultCollector> collector_;
  std::unique_ptr<CitySearchJob> cityJob_;
  std::unique_ptr<StreetSearchJob> streetJob_;
};
