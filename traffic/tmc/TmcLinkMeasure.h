// The sums over the road links of one located message: total length, the time they take at their
// own speeds (free flow) and at the speeds the message leaves (each link capped by the message's
// value for its road class and by its speed cap), and from them the detail's length, speeds and
// delay. The location matcher adds the links one by one as their attribute records arrive.
#pragma once

#include <cstdint>

struct MapAttributeEntry;
class TrafficMessage;
class TrafficMessageDetail;

class TmcLinkMeasure {
 public:
  static constexpr std::uint32_t kUnknownDelay = 0xFFFFFFFFu;

  void Reset();
  // One link by its attribute record and link id (bit 27 set: travelled against the drawing
  // order). False when cars may not drive it that way (speed 0): the message then does not matter
  // for routing, and nothing is written.
  bool Add(const MapAttributeEntry& record, std::uint32_t linkId, const TrafficMessageDetail& detail);
  // Writes length, maxLength (when 0), freeFlowSpeed, expectedSpeed and delay of the message's
  // detail.
  void Finish(TrafficMessage& message) const;

  std::uint64_t TotalLength() const { return total_; }
  double FreeFlowTime() const { return freeFlow_; }
  double ReducedTime() const { return reduced_; }

 private:
  std::uint64_t total_ = 0;
  double freeFlow_ = 0.0;
  double reduced_ = 0.0;
};
