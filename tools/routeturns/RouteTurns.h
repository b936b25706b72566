// A debugging tool's core: opens a map region file (or compiles an OpenStreetMap extract into
// one), calculates a route between two coordinates with the engine's route calculator, hands the
// route to the guidance controller with the engine's standard layers and rules, drives along it
// segment by segment and lists the manoeuvres the controller queues.
//
// The map is opened with the stand-in host of the engine and routing tests (memory pool, locks,
// hand-stepped workers): the tool reads one file and needs no device.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "routing/ManoeuvreLanes.h"

struct TurnEntry {
  int routeIndex = 0;
  std::int64_t metres = 0;  // from the start of the route to the end of the manoeuvre's segment
  int kind = 0;             // junction kind: 1 junction, 2 and 3 roundabout entry, 16 roundabout exit
  bool counted = true;      // false: a placeholder (its arms are the side code)
  int exit = 0;             // direction sector of the exit, 0-15 (8 straight on)
  unsigned arms = 0;
  int exitNumber = -1;      // roundabout entries: the exit taken
  int lanes = 0;            // lane items
  std::vector<ManoeuvreLaneItem> laneItems;
  GeoCoord at;              // the end of the manoeuvre's segment
  std::string from;         // road of the approach (the map's 8-bit text)
  std::string to;           // road after the manoeuvre
};

// One line of the list, with the roads as the map names them (device text).
std::ostream& operator<<(std::ostream& os, const TurnEntry& e);
bool operator==(const TurnEntry& a, const TurnEntry& b);

enum class TravelMode { kCar, kFoot, kBicycle };

// What a calculated route is, as a person checking it would count: its length and travel time,
// links closed to cars it drives, turns back onto the same link (and how many of them at a dead
// end, where there is no other way), junctions with turn restrictions it passes and restricted
// transitions it takes anyway, and where it starts and ends.
struct RouteSummary {
  std::int64_t metres = 0;
  std::int64_t seconds = 0;
  int closedLinks = 0;
  int uTurns = 0;
  int deadEndUTurns = 0;
  int restrictedJunctions = 0;
  int brokenRestrictions = 0;
  GeoCoord from;
  GeoCoord to;
};

// One line: metres, seconds, closed links, U-turns, restricted junctions passed, restrictions
// broken, start and end coordinates.
std::ostream& operator<<(std::ostream& os, const RouteSummary& s);

class RouteTurns {
 public:
  RouteTurns();
  ~RouteTurns();
  RouteTurns(const RouteTurns&) = delete;
  RouteTurns& operator=(const RouteTurns&) = delete;

  // A map region file (*.psf), or an extract that the map compiler turns into one first.
  bool Open(const std::string& path);
  // A map region file's bytes.
  bool OpenBytes(std::vector<std::uint8_t> bytes);
  // The mode of the next calculations (default: car). A car is matched to the nearest road it
  // may drive, a pedestrian or cyclist to the nearest link of any kind.
  void SetMode(TravelMode mode) { mode_ = mode; }
  // The route between two points (fastest); false when none is found.
  bool Calculate(const GeoCoord& from, const GeoCoord& to);
  // The last calculated route, counted.
  RouteSummary Summary() const;
  // The route's directed link ids, start first.
  const std::vector<std::uint32_t>& Links() const { return links_; }
  // The points of a route link in its direction of travel.
  std::vector<MapPoint> PointsOf(std::uint32_t link) const;
  // Runs the guidance along the calculated route on a block cache of its own; with a cold cache
  // every block read waits, so that every map-data answer reaches the guidance later. False when
  // it stalls.
  bool Guide(bool coldCache = false);

  const std::vector<TurnEntry>& Turns() const { return turns_; }
  // Points along the route for another router to follow: the start, the end of the segment of
  // every manoeuvre, every `every`-th segment end and the destination (at most `limit`).
  std::vector<GeoCoord> Waypoints(std::size_t every, std::size_t limit) const;
  std::int64_t RouteMetres() const { return routeMetres_; }
  std::size_t LinkCount() const { return links_.size(); }
  const std::string& Error() const { return error_; }

 private:
  struct Parts;
  std::string RoadName(std::uint32_t link) const;
  // The start (last false) or the end of the route's segment i in its direction of travel.
  GeoCoord EndOf(std::size_t i, bool last) const;
  std::uint32_t Length(std::uint32_t link) const;
  std::uint32_t Nearest(const GeoCoord& at);
  // Where a point lies along a directed link, in percent of it in its direction of travel.
  std::uint8_t PercentAlong(std::uint32_t link, const GeoCoord& at) const;

  std::unique_ptr<Parts> parts_;
  std::vector<std::uint32_t> links_;
  std::vector<TurnEntry> turns_;
  std::int64_t routeMetres_ = 0;
  std::int64_t routeSeconds_ = 0;
  TravelMode mode_ = TravelMode::kCar;
  std::string error_;
};
