/*
 * Keeps recent positions in a ring of slots and converts the whole trace to and from a fixed
 * little-endian byte image. StorePoint writes at next and then advances newest and next, so a
 * point's age is counted back from newest. Slots hold running totals rather than leg lengths, so
 * the distance between two points is the difference of their slots. Decode accepts only ring
 * fields that agree with each other, because the later index arithmetic relies on them. The last
 * handled position is kept apart from the ring and has its own fallbacks.
 */
#include "engine/PositionTrace.h"

#include <bit>
#include <cstring>
#include <ostream>

#include "engine/ClampedInt.h"
#include "engine/PositionDispatcher.h"
#include "engine/map/MapBytes.h"

namespace {

// Offsets of the file image.
constexpr int kNewestAt = 0;
constexpr int kSlotsAt = 8;
// 8 + 32 * 88 = 2824, the first byte after the slots. A change to the capacity or the slot size
// moves this and the following offsets down to kLastAt.
constexpr int kNextAt = 2824;
constexpr int kCapacityAt = 2828;
constexpr int kCountAt = 2832;
constexpr int kTotalAt = 2836;
constexpr int kAccumulatedAt = 2840;
constexpr int kMatchedAt = 2844;
constexpr int kLastValidAt = 2845;
constexpr int kLastAt = 2848;

// Offsets within a stored sample.
constexpr int kHeadingAt = 0;
constexpr int kHeadingValidAt = 2;
constexpr int kSpeedAt = 4;
constexpr int kInitFlagAt = 6;
constexpr int kFixValidAt = 7;
constexpr int kTickAt = 8;
constexpr int kSimulatedAt = 12;
constexpr int kLatitudeAt = 16;
constexpr int kLongitudeAt = 24;
constexpr int kMapXAt = 32;
constexpr int kMapYAt = 36;
constexpr int kCosValidAt = 40;
constexpr int kCosLatAt = 48;
constexpr int kYearAt = 60;
constexpr int kMonthAt = 62;
constexpr int kDayAt = 63;
constexpr int kHourAt = 64;
constexpr int kMinuteAt = 65;
constexpr int kSecondAt = 66;
constexpr int kUnixSecondsAt = 68;
constexpr int kCacheValidAt = 72;

// The bit pattern is copied, not converted, so a coordinate comes back from the file exactly as it
// was.
void WriteDouble(std::uint8_t* p, double v) { WriteU64Le(p, std::bit_cast<std::uint64_t>(v)); }
double ReadDouble(const std::uint8_t* p) { return std::bit_cast<double>(ReadU64Le(p)); }

// Index modulo the ring size, also for negative values.
int Ring(int i) { return ((i % PositionTrace::kCapacity) + PositionTrace::kCapacity) % PositionTrace::kCapacity; }

}  // namespace

// Clearing the record first gives the gaps between fields a fixed value. A heading of -1 is stored
// as 0xFFFF and becomes -1 again through the signed cast in DecodeSample.
void PositionTrace::EncodeSample(const PositionSample& s, std::uint8_t* out) {
  std::memset(out, 0, kSampleSize);
  WriteU16Le(out + kHeadingAt, static_cast<std::uint16_t>(s.heading));
  out[kHeadingValidAt] = s.headingValid;
  WriteU16Le(out + kSpeedAt, static_cast<std::uint16_t>(s.speed));
  out[kInitFlagAt] = s.initFlag;
  out[kFixValidAt] = s.fixValid;
  WriteU32Le(out + kTickAt, s.tick);
  out[kSimulatedAt] = s.simulated;
  WriteDouble(out + kLatitudeAt, s.position.latitude);
  WriteDouble(out + kLongitudeAt, s.position.longitude);
  WriteI32Le(out + kMapXAt, s.mapPosition.x);
  WriteI32Le(out + kMapYAt, s.mapPosition.y);
  out[kCosValidAt] = s.mapPosition.cosValid;
  WriteDouble(out + kCosLatAt, s.mapPosition.cosLat);
  WriteU16Le(out + kYearAt, s.time.year);
  out[kMonthAt] = s.time.month;
  out[kDayAt] = s.time.day;
  out[kHourAt] = s.time.hour;
  out[kMinuteAt] = s.time.minute;
  out[kSecondAt] = s.time.second;
  WriteU32Le(out + kUnixSecondsAt, s.time.unixSeconds);
  out[kCacheValidAt] = s.time.cacheValid;
}

// The record has no place for sequence, so a decoded sample keeps the default 0 and can't be taken
// for a fix the dispatcher passed on.
PositionSample PositionTrace::DecodeSample(const std::uint8_t* in) {
  PositionSample s;
  s.heading = static_cast<std::int16_t>(ReadU16Le(in + kHeadingAt));
  s.headingValid = in[kHeadingValidAt];
  s.speed = static_cast<std::int16_t>(ReadU16Le(in + kSpeedAt));
  s.initFlag = in[kInitFlagAt];
  s.fixValid = in[kFixValidAt];
  s.tick = ReadU32Le(in + kTickAt);
  s.simulated = in[kSimulatedAt];
  s.position.latitude = ReadDouble(in + kLatitudeAt);
  s.position.longitude = ReadDouble(in + kLongitudeAt);
  s.mapPosition.x = ReadI32Le(in + kMapXAt);
  s.mapPosition.y = ReadI32Le(in + kMapYAt);
  s.mapPosition.cosValid = in[kCosValidAt];
  s.mapPosition.cosLat = ReadDouble(in + kCosLatAt);
  // A cached cosine that is not a cosine would poison every distance measured from the point.
  if (!(s.mapPosition.cosLat > 0.0 && s.mapPosition.cosLat <= 1.0)) {
    // The negated test above also catches NaN, for which both comparisons are false. Clearing the
    // flag marks the replacement 1.0 as not computed.
    s.mapPosition.cosValid = 0;
    s.mapPosition.cosLat = 1.0;
  }
  s.time.year = ReadU16Le(in + kYearAt);
  s.time.month = in[kMonthAt];
  s.time.day = in[kDayAt];
  s.time.hour = in[kHourAt];
  s.time.minute = in[kMinuteAt];
  s.time.second = in[kSecondAt];
  s.time.unixSeconds = ReadU32Le(in + kUnixSecondsAt);
  s.time.cacheValid = in[kCacheValidAt];
  return s;
}

void PositionTrace::Encode(std::uint8_t (&out)[kFileSize]) const {
  std::memset(out, 0, kFileSize);
  WriteI32Le(out + kNewestAt, newest);
  for (int i = 0; i < kCapacity; ++i) {
    std::uint8_t* slot = out + kSlotsAt + kSlotSize * i;
    WriteI32Le(slot, slots[i].distance);
    EncodeSample(slots[i].sample, slot + 8);
  }
  WriteI32Le(out + kNextAt, next);
  WriteI32Le(out + kCapacityAt, capacity);
  WriteI32Le(out + kCountAt, count);
  WriteI32Le(out + kTotalAt, total);
  WriteI32Le(out + kAccumulatedAt, accumulated);
  out[kMatchedAt] = matched;
  out[kLastValidAt] = lastValid;
  EncodeSample(last, out + kLastAt);
}

bool PositionTrace::Decode(const std::uint8_t* in, std::uint32_t size) {
  if (in == nullptr || size < kFileSize) {
    Reset();
    return false;
  }
  const std::int32_t fileNewest = ReadI32Le(in + kNewestAt);
  const std::int32_t fileNext = ReadI32Le(in + kNextAt);
  const std::int32_t fileCapacity = ReadI32Le(in + kCapacityAt);
  const std::int32_t fileCount = ReadI32Le(in + kCountAt);
  // Every index the trace computes later comes from these three fields.
  const bool ringOk = fileCapacity == kCapacity && fileCount >= 0 && fileCount <= kCapacity && fileNext >= 0 &&
                      fileNext < kCapacity && fileNewest >= 0 && fileNewest < kCapacity &&
                      (fileCount == 0 || fileNext == Ring(fileNewest + 1));
  // No member has been changed up to here. Next must follow newest around the end too: newest 31
  // needs next 0. An empty ring skips that test, since newest then points at nothing.
  if (!ringOk) {
    Reset();
    return false;
  }
  newest = fileNewest;
  next = fileNext;
  capacity = fileCapacity;
  count = fileCount;
  for (int i = 0; i < kCapacity; ++i) {
    const std::uint8_t* slot = in + kSlotsAt + kSlotSize * i;
    slots[i].distance = ReadI32Le(slot);
    slots[i].sample = DecodeSample(slot + 8);
  }
  total = ReadI32Le(in + kTotalAt);
  accumulated = ReadI32Le(in + kAccumulatedAt);
  matched = in[kMatchedAt];
  lastValid = in[kLastValidAt];
  last = DecodeSample(in + kLastAt);
  return true;
}

// The slots, newest and the last point keep their old contents. With count 0 the stored points are
// out of reach, and the next StorePoint sets newest again, but a valid last point is still
// returned by GetLastPoint.
void PositionTrace::Reset() {
  next = 0;
  capacity = kCapacity;
  count = 0;
  total = 0;
}

void PositionTrace::StorePoint(const PositionSample& sample, std::int32_t distance) {
  Slot& slot = slots[next];
  slot.sample = sample;
  // Distances come from the trace file too: held to the range instead of wrapping below 0.
  total = ClampToInt32(std::int64_t{total} + distance);
  slot.distance = total;
  // Newest takes the slot just written before next moves on. Once the ring is full, next is the
  // oldest point's slot, so each further point replaces the oldest while count stays at 32.
  newest = next;
  if (count < capacity) ++count;
  next = Ring(next + 1);
}

void PositionTrace::Rebase() {
  if (capacity != kCapacity) {
    Reset();
    return;
  }
  if (count == 0) return;
  // The oldest point is count - 1 behind the newest (the whole ring only once it is full).
  const std::int32_t base = SlotBack(count - 1).distance;
  // The base was copied out first because this loop also changes the slot it came from. Stored
  // totals 100, 140 and 185 become 0, 40 and 85; unused slots are shifted as well, which does no
  // harm as nothing reads them by age.
  for (Slot& slot : slots) {
    slot.distance = ClampToInt32(std::int64_t{slot.distance} - base);
    if (slot.distance < 0) slot.distance = 0;
  }
}

// Tick, time and the fix flags of last keep their earlier values; only the fields assigned here
// are replaced.
void PositionTrace::SetLastPoint(const PositionSample& s) {
  last.heading = s.heading;
  last.headingValid = s.headingValid;
  last.speed = s.speed;
  last.position = s.position;
  last.mapPosition.x = s.mapPosition.x;
  last.mapPosition.y = s.mapPosition.y;
  MapPoint p = s.mapPosition;
  // The cosine is asked of a local copy because the sample is const. Storing it with its flag set
  // lets last be used without working it out again.
  last.mapPosition.cosLat = p.GetCosLat();
  last.mapPosition.cosValid = 1;
  lastValid = 1;
}

// The result is a reference to last or to the dispatcher's own sample, so its contents can change
// with later updates. Without a dispatcher, SetLastPoint also sets lastValid, so later calls
// return last directly. With no points either, last is returned as it stands.
const PositionSample& PositionTrace::GetLastPoint() {
  if (lastValid != 0) return last;
  if (dispatcher_ != nullptr) return *dispatcher_->GetCurrentPosition();
  if (count > 0) SetLastPoint(slots[newest].sample);
  return last;
}

// This overwrites the coordinates in last itself, whether or not lastValid is set.
const PositionSample& PositionTrace::GetLastGeoCoord() {
  last.position.SetFromMapPoint(last.mapPosition);
  return last;
}

// The caller starts with step 0 and calls until false, which leaves all three arguments untouched.
// With count 5, steps 0, 1 and 2 give ages 0, 1 and 3; step 3 would need age 7 and ends the walk.
bool PositionTrace::GetPoint(int& step, std::int32_t& delta, PositionSample& sample) const {
  if (step < 0 || step > 5) return false;  // ages beyond 31 never fit a trace of 32
  const int age = (1 << step) - 1;
  if (age >= count) return false;
  const Slot& slot = SlotBack(age);
  sample = slot.sample;
  const int olderAge = 2 * age + 1;
  // The older end of this leg is the age of the next step, so the legs join without gaps: step 1
  // covers ages 1 to 3, step 2 ages 3 to 7. The 64-bit difference can't overflow before it is
  // clamped.
  delta = olderAge < count ? ClampToInt32(std::int64_t{slot.distance} - SlotBack(olderAge).distance) : 0;
  ++step;
  return true;
}

// The index counts slots in storage order, not by age. With count 5, i = -1 gives slot 4 and i = 5
// gives slot 0; the second addition of count keeps a negative remainder from reaching the array.
const PositionTrace::Slot* PositionTrace::GetSlot(int i) const {
  if (count <= 0) return nullptr;
  return &slots[((i % count) + count) % count];
}

// Age must be from 0 to count - 1: a larger one still yields a slot, but not a stored point. With
// newest 2, age 5 wraps to slot 29.
const PositionTrace::Slot& PositionTrace::SlotBack(int age) const { return slots[Ring(newest - age)]; }

std::ostream& operator<<(std::ostream& os, const PositionTrace& t) {
  os << "PositionTrace(newest=" << t.newest << " next=" << t.next << " count=" << t.count << " total=" << t.total
     << " accumulated=" << t.accumulated << " matched=" << int(t.matched) << " lastValid=" << int(t.lastValid)
     << " distances=[";
  for (int age = 0; age < t.count; ++age) os << (age ? " " : "") << t.SlotBack(age).distance;
  return os << "])";
}
