// The route points of a postcode inside a place: one per position that the postcode index gives
// for the typed postcode, each with that postcode and position, all named after the place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "search/CityCandidateTasks.h"
#include "search/RecordFetchJob.h"

class RoutePoint;

class ZipPointsTask : public NavJob {
 public:
  explicit ZipPointsTask(CityCandidateTasks& tasks) : factory_(tasks) {}

  NavJob* GetInterface() override { return this; }
  // zip: the typed postcode; output: receives the points (owned by the caller).
  void Start(const char* zip, std::uint32_t key, int fileIndex, const std::uint8_t* countryEntry,
             MapDataServer* server, std::vector<RoutePoint*>* output);
  void Step() override;
  void Restart() override;

 private:
  void AddPoint(const PostcodeMatch& match);

  CityCandidateTasks& factory_;
  std::string zip_;
  std::uint16_t record_ = 0;
  std::vector<RoutePoint*>* output_ = nullptr;
  std::unique_ptr<CityNameSearch> search_;
  RecordFetchJob fetch_;
};
