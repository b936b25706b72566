/*
 * Translates a guidance snapshot into the fields of the status observable. Update writes them in
 * one locked stretch, so an element painting under the same lock sees one consistent state. The
 * local status is chosen first, may be overridden by the leg mask and then by the announcement
 * stage, and is stored once at the end.
 */
#include "mapview/GpsStatusModel.h"

#include <algorithm>
#include <vector>

#include "foundation/CriticalSection.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"

namespace {

// Countries that drive on the left.
constexpr std::uint16_t kSouthAfrica = 27;
constexpr std::uint16_t kUnitedKingdom = 44;

}  // namespace

// The destructor's body runs before the members are destroyed, so the listener is removed while
// the binding and the observable still exist.
GpsStatusModel::~GpsStatusModel() { SetSource(nullptr); }

void GpsStatusModel::SetSource(GuidanceInfo* info) { source_.Bind(info); }

GuidanceInfo* GpsStatusModel::GetSource() { return source_.Get(); }

void GpsStatusModel::Update(GuidanceInfo* info, GuidanceChangeSet* changes) {
  using namespace screen_readings;
  using S = GpsStatusObservable;
  // Only two null arguments mean that the snapshot is going; a null snapshot with a change set
  // leaves the binding as it is.
  if (info == nullptr) {
    if (changes == nullptr) source_.Forget();
    return;
  }
  {
    LockGuard guard(observable_.GetLock());
    std::int32_t status = IsStopReached(*info) ? S::kDestinationReached : IsOnRoute(*info) ? S::kManoeuvre : S::kNoRoute;
    observable_.SetDestinationAngle(GetDestinationAngle(*info));
    const std::uint16_t country = GetCountryCode(*info);
    observable_.SetLeftHandTraffic(country == kSouthAfrica || country == kUnitedKingdom);
    if (GetLegMask(*info) != 0) {
      observable_.SetLegMask(GetLegMask(*info));
      observable_.SetExitLeg(GetExitLeg(*info));
      observable_.SetKind(GetManoeuvreKind(*info));
    } else {
      // Without legs a manoeuvre becomes kNothing, for which Paint draws nothing, while the other
      // statuses stay. The geometry goes back to straight on, so no earlier junction is left
      // behind.
      if (status == S::kManoeuvre) status = S::kNothing;
      observable_.SetLegMask(S::kStraightLegMask);
      observable_.SetExitLeg(S::kStraightExitLeg);
      observable_.SetKind(S::kJunction);
    }
    const std::uint8_t stage = GetAnnouncementStage(*info);
    observable_.SetPreAnnouncement(stage, GetDirectionCode(*info));
    // Stage 1 replaces any status chosen above, even kDestinationReached.
    if (stage == 1) status = S::kPreAnnouncement;
    observable_.SetStatus(status);
    observable_.SetSideStreets(GetSideStreetBitsLeft(*info), GetSideStreetBitsRight(*info));

    std::size_t count = 0;
    if (HasLaneInformation(*info)) {
      observable_.SetRecommendedLaneDirection(GetRecommendedLaneDirection(*info));
      count = std::min<std::size_t>(GetLaneCount(*info), info->lanes.size());
    }
    // The count is capped at the size of the lanes container, and null items are skipped below. If
    // that leaves fewer than two, SetLanes clears the lanes itself.
    if (count >= 2) {
      std::vector<LaneItem> lanes;
      lanes.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        const ManoeuvreLaneItem* item = GetLaneItem(*info, static_cast<int>(i));
        if (item != nullptr) lanes.push_back({item->lane, item->arm, item->arrow});
      }
      observable_.SetLanes(lanes);
    } else {
      observable_.ClearLanes();
    }
  }
  observable_.NotifyObservers();
}
