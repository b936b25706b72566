// The output lists of one drawing request, owned by the render engine and emptied for every
// request. Each pass's providers know which lists they fill: line runs and areas with their
// points, point symbols (items) with the label pool, and the route's runs.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/layers/FlaggedPoint.h"
#include "engine/map/MapFeature.h"

struct LabelPool;

// A run of the route line: contiguous points of the point list that share the attributes the
// render engine colours the route by.
struct RouteRun {
  static constexpr std::uint8_t kUpcomingManoeuvre = 0x02;  // run of an upcoming manoeuvre segment
  static constexpr std::uint8_t kNotAnalysed = 0x04;        // that manoeuvre is not analysed yet
  static constexpr std::uint8_t kPassOver = 0x08;           // the segments carry flag 0x20000

  // Bits 0-3 the manoeuvre symbol class (0-3), bits 4-11 the segments' value byte.
  std::uint16_t attributes = 0;
  std::int16_t firstPoint = 0;  // point list indexes, contiguous
  std::int16_t lastPoint = 0;
  std::uint8_t nameType = 0;
  std::uint8_t flags = 0;
  std::uint8_t manoeuvre = 0;  // 1-3: the first, second or third manoeuvre ahead; 0 none

  int SymbolClass() const { return attributes & 0x0F; }
  int ValueByte() const { return (attributes >> 4) & 0xFF; }
  friend bool operator==(const RouteRun&, const RouteRun&) = default;
};

std::ostream& operator<<(std::ostream& os, const RouteRun& r);

// A traffic message's symbol (24 bytes on the device).
struct TrafficItem {
  std::int16_t heading = -1;  // degrees 0-360 for the symbol's arrow; -1 unknown
  std::uint8_t flag = 0;      // the message's on-route flag, which picks the symbol's form
  std::int32_t x = 0;         // map units
  std::int32_t y = 0;
  std::uint32_t eventCode = 0;
  std::int32_t priority = 0;  // written by the renderer when it places the symbol
  friend bool operator==(const TrafficItem&, const TrafficItem&) = default;
};

std::ostream& operator<<(std::ostream& os, const TrafficItem& t);

// The capacity of every list of an output set.
struct LayerQueryCapacities {
  std::uint32_t points = 0;
  std::uint32_t features = 0;
  std::uint32_t routePoints = 0;
  std::uint32_t routeRuns = 0;
  std::uint32_t areaPoints = 0;
  std::uint32_t areas = 0;
  std::uint32_t areaItems = 0;
  std::uint32_t items = 0;
  std::uint32_t trafficItems = 0;
};

class LayerQueryOutput {
 public:
  explicit LayerQueryOutput(const LayerQueryCapacities& c)
      : points(c.points), features(c.features), routePoints(c.routePoints), routeRuns(c.routeRuns),
        areaPoints(c.areaPoints), areas(c.areas), areaItems(c.areaItems), items(c.items), trafficItems(c.trafficItems) {}
  // One point capacity for the line, route and area points, one feature capacity for the line
  // runs, areas and route runs, one item capacity for the item lists.
  LayerQueryOutput(std::uint32_t pointCapacity, std::uint32_t featureCapacity, std::uint32_t itemCapacity)
      : LayerQueryOutput(LayerQueryCapacities{pointCapacity, featureCapacity, pointCapacity, featureCapacity,
                                              pointCapacity, featureCapacity, itemCapacity, itemCapacity,
                                              itemCapacity}) {}

  // The item list of the view (point symbols).
  FixedList<MapItem>* GetItemList() { return &items; }

  FixedList<MapListPoint> points;  // the line runs' points
  FixedList<MapFeature> features;
  FixedList<MapListPoint> routePoints;  // the route runs' points
  FixedList<RouteRun> routeRuns;
  FixedList<FlaggedPoint> areaPoints;  // the areas' outlines
  FixedList<MapAreaItem> areas;
  // Symbols that belong to the area data (the overview map's named symbols), labels in the
  // symbol label list.
  FixedList<MapItem> areaItems;
  FixedList<MapItem> items;
  FixedList<TrafficItem> trafficItems;
  LabelPool* labels = nullptr;  // not owned
  // The request draws point symbols (the overview map's symbols are delivered only then).
  bool symbols = true;
};
