// POIs of the destination's categories around a centre (the vehicle's position or the
// destination's own coordinates), nearest first: the POI blocks within a radius (50 km, and once
// 200 km when nothing was found, unless the destination gives a radius) are scanned, the 50
// nearest POIs completed with their addresses and returned as route points. Distances rank by the
// squared offsets in steps of 100 map units. A POI asked for by name (search type 1) without a
// place is looked for the same way, and only POIs whose name matches it count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"
#include "engine/NavJob.h"
#include "engine/map/BlockRef.h"
#include "search/BlockListJob.h"
#include "search/BlockReadJob.h"
#include "search/PlaceCandidate.h"
#include "search/PoiAddressJob.h"
#include "search/PoiHitAddresses.h"

class DestinationRecord;
class PositionSample;
class RoutePoint;

class NearbySearchJob : public NavJob {
 public:
  static constexpr int kAutoRadiusKm = 50;
  static constexpr int kWiderRadiusKm = 200;
  static constexpr std::size_t kMaxHits = 50;

  NearbySearchJob();
  ~NearbySearchJob() override;

  NavJob* GetInterface() override { return this; }
  // The destination must live until the job is done.
  void Start(const DestinationRecord* destination, MapDataServer* server, std::vector<RoutePoint*>* results,
             const PositionSample& centre);
  void Step() override;
  void Restart() override;
  int GetProgress() const { return progress_; }

  // The rectangle searched now and its radius (for tests).
  const IntRect& GetRect() const { return rect_; }
  int GetRadiusKm() const { return radiusKm_; }
  int GetSearches() const { return searches_; }

  // The rectangle of radiusKm around the centre; map units per kilometre from the centre's cosine.
  static IntRect SearchRect(MapPoint centre, int radiusKm);

 private:
  void StartListing();
  void ScanBlock(const PoiBlock& block, std::uint32_t blockIndex, std::uint32_t fileIndex);
  void MakeResult();
  // The POI's name matches the name asked for, as the search by name in a place scores it.
  bool NameMatches(PoiRecordReader& reader);

  const DestinationRecord* destination_ = nullptr;
  // The name asked for, upper-cased; empty when any name will do.
  std::string name_;
  std::vector<std::uint16_t> nameTable_;
  std::vector<RoutePoint*>* results_ = nullptr;
  MapPoint centre_;
  IntRect rect_;
  bool autoRadius_ = false;
  int radiusKm_ = 0;
  int progress_ = 0;
  int searches_ = 0;
  std::uint32_t blockIndex_ = 0;
  BlockKeyArray blocks_;
  std::vector<PlaceCandidate> hits_;
  BlockListJob blockList_;
  BlockReadJob blockRead_;
  PoiHitAddresses addresses_;
};

// Copies what a POI record and its address job give into a route point of a POI search: name,
// position, category, value, house number, address texts, country and file.
void FillPoiRoutePoint(const PoiAddressJob& job, RoutePoint& point);
