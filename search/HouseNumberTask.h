// Moves the route point of a street to a house number: walks the street's links (those that carry
// its name, from its first link on through the links met at their ends), reads the house-number
// runs of each link's element and, on the first link whose runs hold the number, places the point
// at the number's share of the link's length. Without such a run the point keeps the street's
// middle, loses its house number and ranks lower (by 70 when the street has runs, 20 when none).
//
// House-number run items (the run list of the block's name part, one chain per element, the items
// of one element following each other with step 0): byte 0 bit 0 short form, bit 1 side, bit 2
// mixed numbering, bit 3 direction; short: start a at byte 1, count c at byte 2; long: a = bits
// 0-19 of the 24-bit value at byte 1, c = bits 4-23 of the 24-bit value at byte 3. A run covers
// [a, a + c x step] with the direction bit, else [a - c x step, a]; step 1 with mixed numbering,
// else 2 (one parity). Number n lies at share (n - min + 1) / (max - min + 2) of the link from its
// first point, min and max the side's numbers on the link; with the direction bit at 1 minus that
// share.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/MapPoint.h"
#include "engine/map/ObjectReference.h"
#include "engine/mapserver/MapRequestResults.h"
#include "search/MapObjectDetailJob.h"
#include "search/ServerRequest.h"

class RoutePoint;

// The run item of one element side as the reader decodes it.
struct HouseNumberRun {
  std::uint32_t start = 0;  // a
  std::uint32_t count = 0;  // c
  std::uint8_t side = 0;
  bool mixed = false;
  bool direction = false;

  std::uint32_t Low() const;
  std::uint32_t High() const;
  bool Holds(std::uint32_t n) const;
};

// Decodes the run item at item (3 or 6 bytes, per its bit 0); false when it does not fit before end.
bool DecodeHouseNumberRun(const std::uint8_t* item, const std::uint8_t* end, HouseNumberRun& out);

// The sum of a polyline's segment lengths (whole map units, 64-bit squares).
std::uint64_t PolylineLength(const MapPointList& points);
// The point at distance t from the first point along the polyline: in the first segment whose
// running sum exceeds t, (sum - t) before its end; the last point when t reaches the end, the
// first when the polyline has no length. False without points.
bool PointAlongPolyline(const MapPointList& points, std::uint64_t t, MapPoint& out);

class HouseNumberTask : public ServerRequestJob {
 public:
  static constexpr int kPenaltyNotInRuns = 70;
  static constexpr int kPenaltyNoRuns = 20;

  // number: the house number's value; street: the street's links, first link first (its object
  // reference); point: the street's route point, whose street text names the links that belong
  // to the street and which the task moves (owned by the caller, alive until the task is done).
  void Start(std::uint32_t number, const ObjectReference& street, RoutePoint* point, MapDataServer* server);
  void Step() override;
  void Restart() override;

  // Wakes the owner when an answer of this task or of its geometry read has come.
  void SetListener(NavJobCallback* listener, std::uintptr_t value);

  bool IsFound() const { return found_; }
  // Some link of the street has house-number runs.
  bool HasNumbers() const { return numbersPresent_; }
  std::size_t GetLinksVisited() const { return visitedCount_; }

 private:
  enum Phase : std::uint8_t { kNextLink, kName, kRuns, kShape, kGeometry };
  void Advance();
  void Ask(Phase phase, std::uint8_t direction);
  bool CarriesStreetName(const MapNameRecordCopy& record) const;
  bool TakeRuns(const RunTableCopy& runs);
  void TakeShape(const IdList* links);
  void Place();
  void NextLink();
  void Finish();
  bool Queue(std::uint32_t link);

  RoutePoint* point_ = nullptr;
  std::string street_;  // upper case
  std::uint32_t number_ = 0;
  std::deque<std::uint32_t> queue_;
  std::unordered_set<std::uint32_t> visited_;
  std::size_t visitedCount_ = 0;
  Phase phase_ = kNextLink;
  std::uint8_t shapeDirection_ = 0;
  bool found_ = false;
  bool numbersPresent_ = false;
  float fraction_ = 0;
  MapObjectDetailJob geometry_;
};
