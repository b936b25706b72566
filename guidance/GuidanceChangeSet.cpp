/*
 * Treats the change flags as one table of names and member pointers, so that clearing, counting,
 * comparing and printing loop over the same entries instead of naming each flag. The slot, the
 * traffic value and the merged traffic changes are not byte flags and are handled by hand next to
 * those loops. The order of the table decides only the order in which set flags are printed.
 */
#include "guidance/GuidanceChangeSet.h"

#include <ostream>

#include "traffic/model/TrafficChangeSet.h"

namespace {

// Pairs the printed name with a pointer to member; the table holds no values, so `set.*member`
// reads or writes that flag in whichever change set it is applied to.
struct FlagEntry {
  const char* name;
  std::uint8_t GuidanceChangeSet::*member;
};

// Takes name and pointer from one token, so the printed name cannot drift from the member.
#define VELOMAR_FLAG(name) {#name, &GuidanceChangeSet::name}
// A new flag byte must be entered here as well. The members have no initialisers and the
// constructor relies on Clear, so a flag left out would start with an indeterminate value and be
// missed by the count, the comparison and the print.
constexpr FlagEntry kFlags[] = {
    VELOMAR_FLAG(guidanceRunningChanged),     VELOMAR_FLAG(targetDirectionChanged),
    VELOMAR_FLAG(targetDistanceChanged),      VELOMAR_FLAG(manoeuvreDistanceChanged),
    VELOMAR_FLAG(manoeuvreArmsChanged),       VELOMAR_FLAG(statusDestinationsChanged),
    VELOMAR_FLAG(statusChanged),              VELOMAR_FLAG(approachChanged),
    VELOMAR_FLAG(manoeuvreExitChanged),       VELOMAR_FLAG(remainingDistanceChanged),
    VELOMAR_FLAG(manoeuvreFamilyChanged),     VELOMAR_FLAG(routeDirectionChanged),
    VELOMAR_FLAG(noticeChanged),              VELOMAR_FLAG(manoeuvreRoadClassChanged),
    VELOMAR_FLAG(manoeuvreIndexChanged),      VELOMAR_FLAG(followingCodeChanged),
    VELOMAR_FLAG(newRouteTaken),              VELOMAR_FLAG(headingDeviationChanged),
    VELOMAR_FLAG(announcementRangeChanged),   VELOMAR_FLAG(remainingTimeChanged),
    VELOMAR_FLAG(followingGapChanged),        VELOMAR_FLAG(sideRoadsAChanged),
    VELOMAR_FLAG(sideRoadsBChanged),          VELOMAR_FLAG(followingSideRoadsAChanged),
    VELOMAR_FLAG(followingSideRoadsBChanged), VELOMAR_FLAG(followingFamilyChanged),
    VELOMAR_FLAG(followingArmsChanged),       VELOMAR_FLAG(followingExitChanged),
    VELOMAR_FLAG(nextStreetNameChanged),      VELOMAR_FLAG(nextDirectionTextChanged),
    VELOMAR_FLAG(currentStreetNameChanged),   VELOMAR_FLAG(currentSegmentIndexChanged),
    VELOMAR_FLAG(followingIndexChanged),      VELOMAR_FLAG(currentRoadClassChanged),
    VELOMAR_FLAG(followingRoadClassChanged),  VELOMAR_FLAG(sideRoadDistanceBChanged),
    VELOMAR_FLAG(sideRoadDistanceAChanged),   VELOMAR_FLAG(announcementStageChanged),
    VELOMAR_FLAG(manoeuvreSideChanged),       VELOMAR_FLAG(followingSideChanged),
    VELOMAR_FLAG(manoeuvreShapeChanged),      VELOMAR_FLAG(sideRoadPatternBChanged),
    VELOMAR_FLAG(sideRoadPatternAChanged),    VELOMAR_FLAG(followedRouteIdChanged),
    VELOMAR_FLAG(legDistanceChanged),         VELOMAR_FLAG(countryCodeChanged),
    VELOMAR_FLAG(sectionStartChanged),        VELOMAR_FLAG(sectionEndChanged),
    VELOMAR_FLAG(sectionDistanceChanged),     VELOMAR_FLAG(sectionToManoeuvreChanged),
    VELOMAR_FLAG(sectionCountBChanged),       VELOMAR_FLAG(sectionCountAChanged),
    VELOMAR_FLAG(sectionCountdownChanged),    VELOMAR_FLAG(sectionToFollowingChanged),
    VELOMAR_FLAG(routeValue188Changed),       VELOMAR_FLAG(routePositionChanged),
    VELOMAR_FLAG(legsChanged),                VELOMAR_FLAG(followStateChanged),
};
#undef VELOMAR_FLAG

}  // namespace

void GuidanceChangeSet::Clear() {
  for (const FlagEntry& flag : kFlags) this->*flag.member = 0;
  selectedStatusSlot = kNoStatusSlot;
  trafficStoreValue = 0;
  // Drops only this set's reference; a listener that kept a copy of the set still holds the
  // traffic changes.
  trafficChanges.reset();
}

int GuidanceChangeSet::CountSetFlags() const {
  int count = 0;
  // Tests for non-zero instead of adding the bytes, because a flag can carry a value:
  // newRouteTaken at 2 counts once.
  for (const FlagEntry& flag : kFlags) count += (this->*flag.member != 0) ? 1 : 0;
  return count;
}

bool GuidanceChangeSet::operator==(const GuidanceChangeSet& other) const {
  for (const FlagEntry& flag : kFlags) {
    // Compares the bytes themselves, so 1 and 2 in the same flag make the sets unequal although
    // both count as set.
    if (this->*flag.member != other.*flag.member) return false;
  }
  return selectedStatusSlot == other.selectedStatusSlot && trafficStoreValue == other.trafficStoreValue;
}

std::ostream& operator<<(std::ostream& os, const GuidanceChangeSet& changes) {
  os << "GuidanceChangeSet{";
  for (const FlagEntry& flag : kFlags) {
    const std::uint8_t value = changes.*flag.member;
    // Prints, for example, `GuidanceChangeSet{noticeChanged newRouteTaken=2 slot=255 traffic=0}`:
    // zero flags are left out and a plain 1 shows as the bare name.
    if (value == 0) continue;
    os << flag.name;
    // Without the cast the stream would print the byte as a character.
    if (value != 1) os << "=" << static_cast<int>(value);
    os << " ";
  }
  return os << "slot=" << changes.selectedStatusSlot << " traffic=" << changes.trafficStoreValue << "}";
}
