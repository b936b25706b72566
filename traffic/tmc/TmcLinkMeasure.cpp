#include "traffic/tmc/TmcLinkMeasure.h"

#include <algorithm>
#include <limits>

#include "engine/map/MapAttributeEntry.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"

namespace {

constexpr std::uint32_t kAgainstDrawingBit = 1u << 27;
constexpr int kClassShift = 8 + 21;  // road class in bits 21 to 23 of the block id
constexpr std::uint32_t kUncappedClass = 7;
// classValues holds the road classes 0 to 5; the few class-6 links take the value of class 5.
constexpr int kLastClassValue = 5;
// The delay is on the scale of route times.
constexpr double kDelayScale = 3.0;

std::uint32_t ToU32(double value) {
  if (!(value > 0.0)) return 0;  // negative (a reduced time below the free-flow time) and NaN: 0
  if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max() - 1;  // all bits set means "unknown"
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

void TmcLinkMeasure::Reset() {
  total_ = 0;
  freeFlow_ = 0.0;
  reduced_ = 0.0;
}

bool TmcLinkMeasure::Add(const MapAttributeEntry& record, std::uint32_t linkId, const TrafficMessageDetail& detail) {
  const std::uint32_t speed = (linkId & kAgainstDrawingBit) != 0 ? record.SpeedAgainst() : record.SpeedOwn();
  if (speed == 0) return false;
  const std::uint32_t length = record.Length();
  total_ += length;
  freeFlow_ += static_cast<double>(length) / speed;
  std::uint32_t capped = speed;
  const std::uint32_t roadClass = (linkId >> kClassShift) & 7u;
  if (roadClass != kUncappedClass) {
    const int index = std::min(static_cast<int>(roadClass), kLastClassValue);
    if (index < detail.classValues.GetSize() && detail.classValues[index] < capped) capped = detail.classValues[index];
  }
  if (detail.speedCap > 0 && capped >= detail.speedCap) capped = detail.speedCap;
  if (capped == 0) {
    reduced_ = 0.0;
  } else {
    reduced_ += static_cast<double>(length) / capped;
  }
  return true;
}

void TmcLinkMeasure::Finish(TrafficMessage& message) const {
  TrafficMessageDetail& detail = *message.detail;
  const std::uint32_t total =
      static_cast<std::uint32_t>(std::clamp<std::uint64_t>(total_, 1, std::numeric_limits<std::uint32_t>::max()));
  const double freeFlow = freeFlow_ == 0.0 ? 1.0 : freeFlow_;
  detail.length = total;
  if (detail.maxLength == 0) detail.maxLength = total;
  detail.freeFlowSpeed = ToU32(total / freeFlow);
  if (reduced_ == 0.0 || message.HasCode14Or15Event()) {
    detail.expectedSpeed = 1;
    detail.delay = kUnknownDelay;
    return;
  }
  // Only the first maxLength metres are driven at the reduced speeds.
  const double whole = total;
  const double slow = std::min(total, detail.maxLength);
  const double expected = (whole - slow) / whole * freeFlow + slow / whole * reduced_;
  detail.expectedSpeed = ToU32(whole / expected);
  detail.delay = ToU32((expected - freeFlow) * kDelayScale);
}
