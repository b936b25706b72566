// The vehicle's recent path: the last 32 positions, one for roughly every 40 metres travelled,
// each with the distance driven up to it, and the last position handled. It survives program runs
// as the 2936-byte file "PoTrace.trc"; the online service sends it with its requests.
//
// File layout (little-endian, doubles IEEE 754):
//   0    i32  newest       slot of the point stored last
//   4    4    reserved     written as 0, ignored
//   8    32 x 88 slots     slot i at 8 + 88 i: i32 distance (running total, metres), 4 reserved,
//                          80-byte sample
//   2824 i32  next         slot the next point will take
//   2828 i32  capacity     always 32
//   2832 i32  count        stored points, 0 to 32
//   2836 i32  total        running distance, metres
//   2840 i32  accumulated  metres since the last stored point
//   2844 u8   matched      the last point came from the route follower's matched position
//   2845 u8   lastValid    the last point is set
//   2846 2    padding
//   2848 80   last         the last position handled
//   2928 8    reserved, padding (written as 0)
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

#include "engine/PositionSample.h"

class PositionDispatcher;

class PositionTrace {
 public:
  static constexpr int kCapacity = 32;
  static constexpr std::uint32_t kFileSize = 2936;
  static constexpr std::uint32_t kSampleSize = 80;
  static constexpr std::uint32_t kSlotSize = 88;
  static constexpr const char* kFileName = "PoTrace.trc";

  struct Slot {
    std::int32_t distance = 0;  // the running total when the point was stored, metres
    PositionSample sample;
  };

  PositionTrace() = default;

  // The stored record of a sample (80 bytes) and back.
  static void EncodeSample(const PositionSample& sample, std::uint8_t* out);
  static PositionSample DecodeSample(const std::uint8_t* in);

  // The whole file image.
  void Encode(std::uint8_t (&out)[kFileSize]) const;
  // Takes a file image when its capacity is 32 and newest, next and count describe a ring the
  // stored points can be found in (count 0 to 32, slots 0 to 31, next right after newest when
  // points are stored); otherwise the trace is reset and false returned.
  bool Decode(const std::uint8_t* in, std::uint32_t size);

  // next 0, capacity 32, count 0, total 0.
  void Reset();
  // The slot at next takes the sample; total grows by distance and becomes the slot's distance.
  void StorePoint(const PositionSample& sample, std::int32_t distance);
  // After reading: every slot's distance becomes its distance minus the oldest point's, at least 0.
  // The total is kept.
  void Rebase();
  // Copies heading, heading flag, speed, latitude, longitude and map point (with its cosine) into
  // last and sets lastValid.
  void SetLastPoint(const PositionSample& sample);

  // The last sample when set; else the dispatcher's current position when there is a dispatcher;
  // else the newest stored point (copied into last first).
  const PositionSample& GetLastPoint();
  // last with its latitude and longitude recomputed from its map point.
  const PositionSample& GetLastGeoCoord();
  // Walks back at ages 2^step - 1 (0, 1, 3, 7, 15, 31 points back). False when that age is not
  // below count. Otherwise sample = that point, delta = its distance minus the distance of the
  // point 2 age + 1 back (0 when there is none), and step grows by one.
  bool GetPoint(int& step, std::int32_t& delta, PositionSample& sample) const;
  // Null when empty; otherwise the slot at i modulo count (negative i counts from the end).
  const Slot* GetSlot(int i) const;
  // The slot age points back from the newest.
  const Slot& SlotBack(int age) const;

  void SetDispatcher(const PositionDispatcher* d) { dispatcher_ = d; }

  std::int32_t newest = 0;
  std::array<Slot, kCapacity> slots{};
  std::int32_t next = 0;
  std::int32_t capacity = kCapacity;
  std::int32_t count = 0;
  std::int32_t total = 0;
  std::int32_t accumulated = 0;
  std::uint8_t matched = 0;
  std::uint8_t lastValid = 0;
  PositionSample last;

 private:
  const PositionDispatcher* dispatcher_ = nullptr;
};

std::ostream& operator<<(std::ostream& os, const PositionTrace& t);
