// One road segment handed to the segment source: a value for the resolvers, a skip flag and the
// message made of it. Once the source took it in (resolved), the source owns the item; deleting
// the item deletes its message.
#pragma once

#include <cstdint>
#include <memory>

#include "traffic/model/TrafficMessage.h"

class SegmentItem {
 public:
  SegmentItem() = default;
  explicit SegmentItem(std::int32_t value) : value(value) {}
  virtual ~SegmentItem() = default;
  SegmentItem(const SegmentItem&) = delete;
  SegmentItem& operator=(const SegmentItem&) = delete;

  std::int32_t value = 0;                   // handed to the resolvers
  std::int32_t ignore = 0;                  // nonzero: the source skips the item
  std::unique_ptr<TrafficMessage> message;  // made by the source at the first resolution
};
