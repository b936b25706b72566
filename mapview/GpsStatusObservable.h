// What the manoeuvre icons and the lane display draw, copied out of the guidance snapshot by the
// manoeuvre status model: the guidance status, the next manoeuvre's geometry (leg mask, exit leg,
// kind), the angle to the destination, the side streets, left-hand traffic and the lanes.
//
// Its lock guards every field: the model writes under it on the engine's thread, the elements
// read under it on the user-interface thread.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "foundation/Observable.h"

// One lane of the lane list: lane number, direction, third code.
struct LaneItem {
  std::uint8_t lane = 0;
  std::uint8_t direction = 0;
  std::uint8_t code = 0;
  bool operator==(const LaneItem&) const = default;
};
std::ostream& operator<<(std::ostream& os, const LaneItem& item);

class GpsStatusObservable : public Observable {
 public:
  // Guidance status.
  static constexpr std::int32_t kNothing = 0;
  static constexpr std::int32_t kManoeuvre = 1;
  static constexpr std::int32_t kNoRoute = 2;
  static constexpr std::int32_t kDestinationReached = 3;
  static constexpr std::int32_t kPreAnnouncement = 4;
  // Manoeuvre kind.
  static constexpr std::int32_t kJunction = 1;
  static constexpr std::int32_t kRoundaboutCounterClockwise = 2;
  static constexpr std::int32_t kRoundaboutClockwise = 3;
  static constexpr std::int32_t kRampLayout = 4;
  // Straight on: the approach (leg 0) and the road ahead (leg 8).
  static constexpr std::uint32_t kStraightLegMask = 257;
  static constexpr std::uint32_t kStraightExitLeg = 8;
  // Pre-announcement direction codes; any other is straight on.
  static constexpr std::uint8_t kDirectionRight = 2;
  static constexpr std::uint8_t kDirectionLeft = 5;

  GpsStatusObservable() = default;

  // Readers: with the lock held.
  std::uint8_t GetRecommendedLaneDirection() const { return recommendedLaneDirection_; }
  std::uint32_t GetLegMask() const { return legMask_; }
  std::uint32_t GetExitLeg() const { return exitLeg_; }
  std::uint16_t GetLaneCount() const { return laneCount_; }
  std::uint32_t GetEntryLeg() const { return entryLeg_; }
  std::int32_t GetStatus() const { return status_; }
  std::int32_t GetKind() const { return kind_; }
  std::uint16_t GetOutlineWidth() const { return outlineWidth_; }
  std::int16_t GetDestinationAngle() const { return destinationAngle_; }
  std::uint8_t GetPreAnnouncementFlag() const { return preAnnouncement_; }
  std::uint8_t GetPreAnnouncementDirection() const { return preAnnouncementDirection_; }
  std::uint8_t GetSideStreetsLeft() const { return sideStreetsLeft_; }
  std::uint8_t GetSideStreetsRight() const { return sideStreetsRight_; }
  bool IsLeftHandTraffic() const { return leftHandTraffic_ != 0; }
  // The first GetLaneCount items are valid, in descending order of lane, direction and code.
  const std::vector<LaneItem>& GetLaneItems() const { return lanes_; }

  // Writers: with the lock held; each marks the observable changed when the value differs.
  void SetRecommendedLaneDirection(std::uint8_t value) { Change(recommendedLaneDirection_, value); }
  void SetLegMask(std::uint32_t value) { Change(legMask_, value); }
  void SetExitLeg(std::uint32_t value) { Change(exitLeg_, value); }
  void SetStatus(std::int32_t value) { Change(status_, value); }
  void SetKind(std::int32_t value) { Change(kind_, value); }
  void SetDestinationAngle(std::int16_t value) { Change(destinationAngle_, value); }
  void SetPreAnnouncement(std::uint8_t flag, std::uint8_t direction) {
    Change(preAnnouncement_, flag);
    Change(preAnnouncementDirection_, direction);
  }
  void SetSideStreets(std::uint8_t left, std::uint8_t right) {
    Change(sideStreetsLeft_, left);
    Change(sideStreetsRight_, right);
  }
  void SetLeftHandTraffic(bool value) { Change(leftHandTraffic_, static_cast<std::uint8_t>(value ? 1 : 0)); }
  // The valid lanes, sorted here; the list keeps its items beyond them for reuse. Fewer than two
  // lanes make the lane count 0.
  void SetLanes(const std::vector<LaneItem>& lanes);
  void ClearLanes() { Change(laneCount_, std::uint16_t{0}); }

 private:
  template <typename T>
  void Change(T& field, T value) {
    if (field != value) {
      field = value;
      SetChanged(true);
    }
  }

  std::uint8_t recommendedLaneDirection_ = 0;
  std::uint32_t legMask_ = kStraightLegMask;
  std::uint32_t exitLeg_ = kStraightExitLeg;
  std::uint16_t laneCount_ = 0;
  std::uint32_t entryLeg_ = 0;  // no update writes it
  std::int32_t status_ = kNoRoute;
  std::int32_t kind_ = kJunction;
  std::uint16_t outlineWidth_ = 0;  // no update writes it
  std::int16_t destinationAngle_ = 0;
  std::uint8_t preAnnouncement_ = 0;
  std::uint8_t preAnnouncementDirection_ = 0;
  std::uint8_t sideStreetsLeft_ = 0;
  std::uint8_t sideStreetsRight_ = 0;
  std::uint8_t leftHandTraffic_ = 0;
  std::vector<LaneItem> lanes_;
};
