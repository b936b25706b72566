/*
 * Checks the index ranges of road, area and route records against the number of used points,
 * copies out the fields the renderer needs and picks the text list that a record's label refers
 * to.
 */
#include "render/RenderRecords.h"

#include "engine/map/LabelPool.h"

namespace {

bool InRange(int index, std::uint32_t used) { return index >= 0 && static_cast<std::uint32_t>(index) < used; }

}  // namespace

// Fills shape even when the answer is false, so the result must be tested before shape is used.
bool ReadLineShape(const MapFeature& record, std::uint32_t usedPoints, LineShape& shape) {
  shape.start = record.firstPoint;
  shape.end = record.lastPoint;
  shape.firstShape = record.secondPoint;
  shape.shapeCount = record.appendedPoints;
  if (!InRange(shape.start, usedPoints) || !InRange(shape.end, usedPoints)) return false;
  // Without shape points firstShape is never walked, so its value is not tested. Otherwise
  // checking both ends is enough because the points are consecutive: firstShape 10 with 3 points
  // reaches 12 and needs at least 13 used points.
  if (shape.shapeCount == 0) return true;
  return InRange(shape.firstShape, usedPoints) && InRange(shape.firstShape + shape.shapeCount - 1, usedPoints);
}

bool ReadAreaRange(const MapAreaItem& record, std::uint32_t usedPoints, int& first, int& count) {
  first = record.firstPoint;
  count = record.pointCount;
  // An empty area passes with any non-negative first, even one beyond the used points; a negative
  // count fails.
  if (count <= 0) return count == 0 && first >= 0;
  return InRange(first, usedPoints) && InRange(first + count - 1, usedPoints);
}

bool CheckRouteRange(const RouteRun& record, std::uint32_t usedPoints) {
  return InRange(record.firstPoint, usedPoints) && InRange(record.lastPoint, usedPoints) &&
         record.firstPoint <= record.lastPoint;
}

RouteRecordFields ReadRouteRecord(const RouteRun& record) {
  RouteRecordFields f;
  f.manoeuvreType = record.SymbolClass();
  f.kind = record.ValueByte();
  f.routeClass = record.nameType;
  f.flags = record.flags;
  f.arrowStyle = record.manoeuvre;
  return f;
}

const std::uint8_t* RoadText(const LabelPool& texts, const MapFeature& record) {
  switch (record.LabelKind()) {
    case MapFeature::kNumberLabel: return texts.numberLabels.GetAt(record.label);
    case MapFeature::kNameLabel: return texts.nameLabels.GetAt(record.label);
    default: return nullptr;
  }
}

const std::uint8_t* ItemBoxText(const LabelPool& texts, const MapItem& item) { return texts.itemLabels.GetAt(item.label); }

const std::uint8_t* AreaItemBoxText(const LabelPool& texts, const MapItem& item) {
  return texts.symbolLabels.GetAt(item.label);
}
