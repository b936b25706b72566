// The house's own position of an address, where the map keeps one: address points are POI records
// of their own category that carry the whole number text and the street; the map compiler writes
// them where the street's house-number runs put the number too far from the house (a letter's
// house across a yard from the bare number, a house far back from its road). The job lists the POI
// blocks around the place the runs gave and takes the nearest point of that street and number.
#pragma once

#include <cstdint>
#include <string>

#include "engine/MapPoint.h"
#include "engine/NavJob.h"
#include "engine/map/BlockRef.h"
#include "search/BlockListJob.h"
#include "search/BlockReadJob.h"

class PoiBlock;

class AddressPointJob : public NavJob {
 public:
  static constexpr std::uint16_t kCategory = 37;
  // How far from the place on the road the house may stand.
  static constexpr int kRadiusKm = 1;

  NavJob* GetInterface() override { return this; }
  // Texts compared without case; an empty street or number finds nothing.
  void Start(const MapPoint& near, const char* street, const char* number, MapDataServer* server);
  // Done once every block was read.
  void Step() override;
  void Restart() override;

  bool IsFound() const { return found_; }
  const MapPoint& GetPosition() const { return position_; }

 private:
  void Scan(const PoiBlock& block);

  MapPoint near_;
  std::string street_;
  std::string number_;
  bool found_ = false;
  double best_ = 0;
  MapPoint position_;
  std::uint32_t blockIndex_ = 0;
  BlockKeyArray blocks_;
  BlockListJob blockList_;
  BlockReadJob blockRead_;
};
