#include "guidance/ScreenReadings.h"

#include <algorithm>
#include <ostream>

#include "routing/RouteOptions.h"
#include "routing/follow/RouteSegmentName.h"
#include "routing/request/RouteRequestManager.h"

namespace screen_readings {

std::ostream& operator<<(std::ostream& os, const ScreenDistance& distance) {
  return os << distance.metres << (distance.valid ? " m" : " m (not valid)");
}

bool GetDestinationPoint(const GuidanceInfo& info, MapPoint& out) {
  if (info.legPositionValid == 0) return false;
  out = info.legPosition;
  return true;
}

const ManoeuvreLaneItem* GetLaneItem(const GuidanceInfo& info, int index) {
  // The lane list never shrinks: items beyond the count are left over from earlier manoeuvres.
  if (index < 0 || index >= info.laneCount || static_cast<std::size_t>(index) >= info.lanes.size()) return nullptr;
  return &info.lanes[static_cast<std::size_t>(index)];
}

const RouteSegmentNameList* GetLegStreetList(const GuidanceInfo& info, int index) {
  const GuidanceLegItem* item = info.GetLegItemAt(index);
  return item != nullptr ? item->record : nullptr;
}

std::vector<std::int32_t> GetStreetRowMetres(const RouteSegmentNameList& streets, std::int32_t startDistance) {
  std::vector<std::int32_t> rows;
  std::int32_t remaining = startDistance;
  const int count = streets.GetCount();
  for (int i = 0; i < count; ++i) {
    if (i + 1 < count) {
      const std::int32_t next = streets.GetAt(i + 1)->distance;
      rows.push_back(i == 0 && remaining < next ? 0 : remaining - next);
      remaining = next;
    } else {
      // A list whose names have not all come yet stops before the end of the leg: its last street
      // runs to there, and the rest of the leg is no street's yet.
      rows.push_back(std::max(remaining - streets.openEnd, 0));
    }
  }
  return rows;
}

bool IsRouteCalculating(GuidanceInfo& info, int slot) {
  const RouteRequestStatus* status = info.GetRouteRequestStatus(slot);
  return status != nullptr && status->state == RouteRequestManager::kRunning &&
         status->code == RouteRequestManager::kCalculating;
}

std::uint8_t GetCalculationProgress(GuidanceInfo& info, int slot) {
  const RouteRequestStatus* status = info.GetRouteRequestStatus(slot);
  return status != nullptr ? status->progress : 0;
}

std::int32_t GetVehicleKind(const GuidanceInfo& info) {
  const RouteRequestManager* followed = GetActiveRouteRequest(info);
  return followed != nullptr ? followed->GetOptions().naviMode : RouteOptions::kCar;
}

bool RouteGeometryLook::Changed(const GuidanceInfo& info) {
  const bool changed = info.segmentCount != segmentCount_ || info.routeRevision != revision_;
  segmentCount_ = info.segmentCount;
  revision_ = info.routeRevision;
  return changed;
}

}  // namespace screen_readings
