// "A POI named X in this place": finds the place candidates of the destination (by ZIP, falling
// back to the city name, or the place given by its id), searches each place's area for POIs of
// the wanted categories whose names match, and turns the best hits into route points with their
// addresses and phone numbers, best first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "engine/map/BlockRef.h"
#include "routing/DestinationRecord.h"
#include "search/BlockReadJob.h"
#include "search/PlaceCandidate.h"
#include "search/PlacePoiSearchJob.h"
#include "search/PoiAddressJob.h"
#include "search/PoiHitAddresses.h"
#include "search/RecordFetchJob.h"
#include "search/SearchHit.h"
#include "search/SearchResultCollector.h"

class CityCandidateTasks;
class RoutePoint;

class PlaceSearchJob : public NavJob {
 public:
  static constexpr std::size_t kMaxCollected = 3000;
  static constexpr std::size_t kMaxHits = 1000;
  static constexpr std::size_t kTrimFrom = 200;
  static constexpr int kScoreCut = 550;

  // tasks: the name searches of the place candidates (without, only a place given by id is found);
  // workTable: the edit-distance cells with their borders (the job fills its own without).
  explicit PlaceSearchJob(CityCandidateTasks* tasks = nullptr, std::uint16_t* workTable = nullptr);
  ~PlaceSearchJob() override;

  NavJob* GetInterface() override { return this; }
  void Start(const DestinationRecord& destination, MapDataServer* server, std::vector<RoutePoint*>* results);
  void Step() override;
  void Restart() override;
  int GetProgress() const { return progress_; }

  // A hit's place part of the score: name distance and city class, saturated (a place without
  // names has the largest distance).
  static int PlaceScore(const PlaceCandidate& hit);
  // The rank of a result against what was typed (city, ZIP and name of the upper-cased
  // destination), from the hit's place score.
  static int ScoreResult(std::uint16_t* workTable, const DestinationRecord& upperDest, int score,
                         const RoutePoint& result);
  // Walking from the last to the second, drops a result whose city, street, name and position an
  // earlier one has.
  static void RemoveDuplicateResults(std::vector<RoutePoint*>& results);
  // Sorted results: everything from the last below kScoreCut on is dropped.
  static void CutResults(std::vector<RoutePoint*>& results);
  // Drops, from the last backwards, hits beyond kTrimFrom or above kScoreCut unless of class 0,
  // then all beyond kMaxHits. The hits are sorted.
  static void TrimHits(std::vector<PlaceCandidate>& hits);

 private:
  void FetchCity();
  void StartAreaSearch();
  void NextCityOrHits();
  void MakeResult();
  void Finish();

  CityCandidateTasks* tasks_;
  std::uint16_t* workTable_;
  std::vector<std::uint16_t> ownTable_;
  std::vector<RoutePoint*>* results_ = nullptr;
  BlockKeyArray poiBlocks_;
  std::vector<PlaceCandidate> hits_;
  std::vector<SearchHit> cities_;
  SearchHit cityHit_;
  std::size_t cityIndex_ = 0;
  bool cityGiven_ = false;
  bool zipFound_ = false;
  bool cityKnown_ = false;
  int progress_ = 0;
  std::vector<std::string> cityNames_;
  DestinationRecord workDest_;
  DestinationRecord upperDest_;
  PoiHitAddresses addresses_;
  std::unique_ptr<SearchResultCollector> collector_;
  std::unique_ptr<RecordFetchJob> recordFetch_;
  std::unique_ptr<PlacePoiSearchJob> areaSearch_;
};
