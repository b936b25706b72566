// A map or screen point whose two 32-bit words carry a flag each in bit 30: on y the end-of-ring
// flag (the last point of an area's ring), on x a second flag. The area points that the layers
// deliver and the renderer fills use this format.
#pragma once

#include <cstdint>
#include <iosfwd>

struct FlaggedPoint {
  static constexpr std::uint32_t kFlagBit = 1u << 30;

  std::int32_t x = 0;
  std::int32_t y = 0;

  // The coordinate held in a word: bit 30 replaced by the sign bit, so a coordinate in
  // [-2^30, 2^30) survives whatever the flag is.
  static std::int32_t Value(std::int32_t word) {
    const auto u = static_cast<std::uint32_t>(word);
    return static_cast<std::int32_t>(word < 0 ? (u | kFlagBit) : (u & ~kFlagBit));
  }
  static bool Flag(std::int32_t word) { return (static_cast<std::uint32_t>(word) & kFlagBit) != 0; }
  // The word for a coordinate with the given flag.
  static std::int32_t Word(std::int32_t value, bool flag) {
    const auto u = static_cast<std::uint32_t>(value) & ~kFlagBit;
    return static_cast<std::int32_t>(flag ? (u | kFlagBit) : u);
  }
  // A coordinate written over a word keeps the word's flag.
  static std::int32_t Rewrite(std::int32_t word, std::int32_t value) { return Word(value, Flag(word)); }

  static FlaggedPoint Make(std::int32_t px, std::int32_t py, bool xFlag, bool endOfRing) {
    return FlaggedPoint{Word(px, xFlag), Word(py, endOfRing)};
  }

  std::int32_t X() const { return Value(x); }
  std::int32_t Y() const { return Value(y); }
  bool EndOfRing() const { return Flag(y); }
  bool XFlag() const { return Flag(x); }
  void SetX(std::int32_t v) { x = Rewrite(x, v); }
  void SetY(std::int32_t v) { y = Rewrite(y, v); }
  void SetEndOfRing(bool on) { y = Word(Value(y), on); }
  void SetXFlag(bool on) { x = Word(Value(x), on); }

  friend bool operator==(const FlaggedPoint&, const FlaggedPoint&) = default;
};

std::ostream& operator<<(std::ostream& os, const FlaggedPoint& p);
