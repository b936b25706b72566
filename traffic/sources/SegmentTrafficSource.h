// The traffic source of road segments: each segment item handed in becomes a message of kind 4
// with one event and a located detail. Its resolvers (the position handler's, then the routing
// manager's) find the links, points and length of an item's segment; with the routing manager's
// the item's value is a length in metres and the segment the stretch of the route ahead.
#pragma once

#include <cstdint>
#include <vector>

#include "traffic/sources/SegmentItemSet.h"
#include "traffic/sources/TrafficSource.h"

class LockFactory;
class SegmentItem;
class SegmentResolver;

// The way segment items reach the source.
class SegmentReceiver {
 public:
  virtual ~SegmentReceiver() = default;
  // Resolves the items and delivers their messages in one batch; true when a batch went out.
  virtual bool BuildMessages(std::vector<SegmentItem*>& items) = 0;
};

class SegmentTrafficSource : public TrafficSource, public SegmentReceiver {
 public:
  static constexpr std::int32_t kSourceId = kSegmentId;
  static constexpr std::int32_t kCompatibleMask = 103;  // online, id 2, stored, TMC, segment
  // The one event of a segment message: its value is the segment's length.
  static constexpr std::uint8_t kEventCategory = 40;
  static constexpr std::int32_t kEventCode = 1000;

  SegmentTrafficSource(std::int32_t sourceId, std::int32_t compatibleMask, TrafficSourceManager* manager,
                       LockFactory* lockFactory);
  ~SegmentTrafficSource() override = default;

  // Asked in the order added; not owned; null is ignored.
  void AddResolver(SegmentResolver* resolver);
  const std::vector<SegmentResolver*>& GetResolvers() const { return resolvers_; }

  // Null items, items with ignore set and items no resolver finds stay the caller's and are left
  // alone. Every other item is the source's from now on (an object listed twice: its second
  // entry becomes null).
  bool BuildMessages(std::vector<SegmentItem*>& items) override;

  int Start(TrafficArea*) override { return 0; }
  void Stop() override {}
  void ClearMessages() override { itemSet.ClearAll(this); }
  int LoadLastReply() override { return 0; }
  void ResetConnection() override {}
  void HandBackMessage(std::int32_t id) override { itemSet.HandBack(id); }

  SegmentItemSet itemSet;

 private:
  std::vector<SegmentResolver*> resolvers_;
};
