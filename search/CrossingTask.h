// Finds where a street meets a side street: walks the street's links (those that carry its name,
// from its links as its reference lists them, through the links met at both their ends) and takes
// every other named link met at an end whose name lies near the typed side street as a crossing.
// Each crossing becomes a route point on the street link it was met from, 10 map units from that
// end (the middle of a link of 20 units or less), named "street/side street". An empty side
// street takes every named crossing street.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/map/ObjectReference.h"
#include "engine/mapserver/MapRequestResults.h"
#include "search/MapObjectDetailJob.h"
#include "search/ServerRequest.h"
#include "search/names/NameEditDistance.h"

class RoutePoint;

class CrossingTask : public ServerRequestJob {
 public:
  static constexpr std::int32_t kOffset = 10;  // map units from the link end met

  // The distance below which a name is the side street, by the side street's length.
  static unsigned Threshold(std::size_t sideStreetLength);

  // results: the last point is the template (street and side street texts), taken out of the
  // array and replaced by one point per crossing found; street: the street's links, first link
  // first. The array is the caller's and must live until the task is done.
  void Start(std::vector<RoutePoint*>* results, const ObjectReference& street, MapDataServer* server);
  void Step() override;
  void Restart() override;
  ~CrossingTask() override;

  void SetListener(NavJobCallback* listener, std::uintptr_t value);
  std::size_t GetCrossingsFound() const { return found_; }

 private:
  struct Item {
    std::uint32_t link;
    std::uint32_t from;       // the street link it was met at
    std::uint8_t direction;   // 1: met at the start of `from`, 0: at its end
  };
  enum Phase : std::uint8_t { kNext, kName, kShape, kGeometry };
  void Advance();
  void Ask(Phase phase, std::uint32_t link, std::uint8_t direction);
  void Judge(const MapNameRecordCopy& record);
  void Expand(const IdList* links, std::uint8_t direction);
  void PlaceCrossing();
  void Pop();
  void Queue(std::uint32_t link, std::uint32_t from, std::uint8_t direction);

  std::vector<RoutePoint*>* results_ = nullptr;
  std::unique_ptr<RoutePoint> template_;
  std::string street_;      // upper case
  std::string sideStreet_;  // upper case
  unsigned threshold_ = 0;
  std::string candidate_;
  std::deque<Item> queue_;
  std::unordered_set<std::uint32_t> visited_;
  std::unordered_set<std::uint32_t> streetLinks_;  // crossings are looked for at their ends only
  Phase phase_ = kNext;
  std::uint8_t shapeDirection_ = 0;
  std::size_t found_ = 0;
  std::vector<std::uint16_t> table_ = std::vector<std::uint16_t>(kNameDistanceSize * kNameDistanceSize);
  MapObjectDetailJob geometry_;
};
