// The change flags of one guidance update: one byte per group of snapshot fields, set by the
// writers when a field's value changes and handed to every listener of the snapshot at the end of
// the outermost update. Screens keep change sets of their own, so one can be made and cleared
// outside the snapshot.
//
// Names other parts of the engine use for these entries:
//  - the "route list changed" flag of the route follower is newRouteTaken (it carries the
//    follower's new-route value, not a plain 1);
//  - the traffic part that the traffic map layer reads is trafficStoreValue (non-zero when the
//    traffic messages changed in this update); the traffic route watchers read trafficChanges, a
//    copy of what the traffic batches delivered in this update changed;
//  - the "route changed" entry that the route map layer reads is routePositionChanged: it is set
//    with every change of the route's identity, size or the vehicle's place on it, which is what a
//    layer drawn ahead of the vehicle must redraw for.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

class TrafficChangeSet;

class GuidanceChangeSet {
 public:
  // selectedStatusSlot when no route request status was selected in the update.
  static constexpr std::int32_t kNoStatusSlot = 255;

  GuidanceChangeSet() { Clear(); }
  virtual ~GuidanceChangeSet() = default;
  GuidanceChangeSet(const GuidanceChangeSet&) = default;
  GuidanceChangeSet& operator=(const GuidanceChangeSet&) = default;

  // Every flag 0, selectedStatusSlot 255, trafficStoreValue 0, no trafficChanges.
  void Clear();
  // Number of flag bytes that are set (selectedStatusSlot and trafficStoreValue not counted).
  int CountSetFlags() const;

  bool operator==(const GuidanceChangeSet& other) const;
  bool operator!=(const GuidanceChangeSet& other) const { return !(*this == other); }

  std::uint8_t guidanceRunningChanged;
  std::uint8_t targetDirectionChanged;
  std::uint8_t targetDistanceChanged;
  std::uint8_t manoeuvreDistanceChanged;
  std::uint8_t manoeuvreArmsChanged;
  std::uint8_t statusDestinationsChanged;  // the selected status' destinations changed
  std::uint8_t statusChanged;              // the selected status changed
  std::uint8_t approachChanged;
  std::uint8_t manoeuvreExitChanged;
  std::uint8_t remainingDistanceChanged;
  std::uint8_t manoeuvreFamilyChanged;
  std::uint8_t routeDirectionChanged;
  std::uint8_t noticeChanged;
  std::uint8_t manoeuvreRoadClassChanged;
  std::uint8_t manoeuvreIndexChanged;
  std::uint8_t followingCodeChanged;
  std::uint8_t newRouteTaken;  // the follower's new-route value
  std::uint8_t headingDeviationChanged;
  std::uint8_t announcementRangeChanged;
  std::uint8_t remainingTimeChanged;
  std::uint8_t followingGapChanged;
  std::uint8_t sideRoadsAChanged;
  std::uint8_t sideRoadsBChanged;
  std::uint8_t followingSideRoadsAChanged;
  std::uint8_t followingSideRoadsBChanged;
  std::uint8_t followingFamilyChanged;
  std::uint8_t followingArmsChanged;
  std::uint8_t followingExitChanged;
  std::uint8_t nextStreetNameChanged;
  std::uint8_t nextDirectionTextChanged;
  std::uint8_t currentStreetNameChanged;
  std::uint8_t currentSegmentIndexChanged;
  std::uint8_t followingIndexChanged;
  std::uint8_t currentRoadClassChanged;
  std::uint8_t followingRoadClassChanged;
  std::uint8_t sideRoadDistanceBChanged;
  std::uint8_t sideRoadDistanceAChanged;
  std::uint8_t announcementStageChanged;
  std::uint8_t manoeuvreSideChanged;
  std::uint8_t followingSideChanged;
  std::uint8_t manoeuvreShapeChanged;
  std::uint8_t sideRoadPatternBChanged;
  std::uint8_t sideRoadPatternAChanged;
  std::uint8_t followedRouteIdChanged;
  std::uint8_t legDistanceChanged;
  std::uint8_t countryCodeChanged;
  std::uint8_t sectionStartChanged;
  std::uint8_t sectionEndChanged;
  std::uint8_t sectionDistanceChanged;
  std::uint8_t sectionToManoeuvreChanged;
  std::uint8_t sectionCountBChanged;
  std::uint8_t sectionCountAChanged;
  std::uint8_t sectionCountdownChanged;
  std::uint8_t sectionToFollowingChanged;
  std::uint8_t routeValue188Changed;
  // Set with the flags of manoeuvreIndex, currentSegmentIndex, routeValue188, routeRevision and
  // segmentCount; each of those also sets legsChanged.
  std::uint8_t routePositionChanged;

  std::int32_t selectedStatusSlot;  // 0 to 7, kNoStatusSlot when none was selected
  std::uint8_t legsChanged;
  std::uint8_t followStateChanged;
  std::int32_t trafficStoreValue;  // value handed over with the traffic store; 0 when unchanged
  // The traffic batches delivered within this update, merged; null when none came. A copy: the
  // batch's own change set lives only while it is delivered. Shared by copies of this set and never
  // changed once handed to the listeners (a later batch makes a new one).
  std::shared_ptr<const TrafficChangeSet> trafficChanges;
};

// Prints the names of the set flags and the three values.
std::ostream& operator<<(std::ostream& os, const GuidanceChangeSet& changes);
