// How the renderer reads the records that the layers leave in the scratch buffers. The records
// are the providers' own structures; the renderer's names for their fields:
//
// | Renderer's record | Structure    | Field as the renderer reads it                                       |
// |-------------------|--------------|----------------------------------------------------------------------|
// | road record       | MapFeature   | text index = label; start = firstPoint; end = lastPoint;             |
// |                   |              | first shape point = secondPoint; shape count = appendedPoints;       |
// |                   |              | class = kind; kind = lineAttribute & 0x0F; flags = flags: 0x10 road   |
// |                   |              | name (text in list B), 0x20 road number (list A), 0x04 weighs the     |
// |                   |              | labels as class + 2 (the provider's "name record has list D" bit)     |
// | area record       | MapAreaItem  | first point = firstPoint; point count = pointCount; class = style     |
// | area point        | FlaggedPoint | end-of-ring flag in bit 30 of y                                       |
// | route record      | RouteRun     | manoeuvre type = symbol class; kind = value byte; class = nameType;   |
// |                   |              | flags 0x02/0x04/0x08 = kUpcomingManoeuvre/kNotAnalysed/kPassOver;     |
// |                   |              | arrow style = manoeuvre (1: the first upcoming manoeuvre)             |
// | route points      | MapListPoint | the route's own point list                                            |
// | item box          | MapItem      | text index = label, into list D (empty: the items carry the map       |
// |                   |              | view's item id there, which has no text)                              |
// | area item box     | MapItem      | text index = label, into list C                                       |
// | traffic record    | TrafficItem  | heading, route flag = flag, x, y, event code, priority                |
//
// Indexes are signed 16-bit values into lists of up to 65535 entries: every range is checked
// against 0 and the list's used count before a read, and a record that fails is skipped.
#pragma once

#include <cstdint>

#include "engine/LayerQueryOutput.h"

struct LabelPool;

// The points of a road record: start, shape points (consecutive), end.
struct LineShape {
  int start = 0;
  int firstShape = 0;
  int shapeCount = 0;
  int end = 0;
  int PointCount() const { return shapeCount + 2; }
  // The index of the i-th point of the walk (0: start, PointCount() - 1: end).
  int IndexAt(int i) const { return i == 0 ? start : i <= shapeCount ? firstShape + i - 1 : end; }
};

// False when any index of the record lies outside the used points.
bool ReadLineShape(const MapFeature& record, std::uint32_t usedPoints, LineShape& shape);
// The first point and count of an area record; false when they leave the used points.
bool ReadAreaRange(const MapAreaItem& record, std::uint32_t usedPoints, int& first, int& count);
// False when the route record's first and last points are not an ordered range of used points.
bool CheckRouteRange(const RouteRun& record, std::uint32_t usedPoints);

// The route record's fields.
struct RouteRecordFields {
  int manoeuvreType = 0;
  int kind = 0;
  int routeClass = 0;
  int flags = 0;
  int arrowStyle = 0;
};
RouteRecordFields ReadRouteRecord(const RouteRun& record);

// The road record's class, kind and text (null when it has none, or its index is bad).
inline int RoadRecordClass(const MapFeature& record) { return record.kind; }
inline int RoadRecordKind(const MapFeature& record) { return record.lineAttribute & 0x0F; }
const std::uint8_t* RoadText(const LabelPool& texts, const MapFeature& record);
// The texts of an item box (list D) and an area item box (list C); null when none.
const std::uint8_t* ItemBoxText(const LabelPool& texts, const MapItem& item);
const std::uint8_t* AreaItemBoxText(const LabelPool& texts, const MapItem& item);
