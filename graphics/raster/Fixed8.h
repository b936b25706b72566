// Signed fixed-point number with 8 fraction bits (24.8), the unit of the polygon code and the map
// renderer: 256 is 1.0, 128 is 0.5.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>

class Fixed8 {
 public:
  constexpr Fixed8() = default;
  static constexpr Fixed8 FromRaw(std::int32_t raw) { return Fixed8(raw, 0); }
  static constexpr Fixed8 FromInt(std::int32_t whole) { return Fixed8(Wrap(std::int64_t{whole} * 256), 0); }

  constexpr std::int32_t Raw() const { return raw_; }

  // Sum, difference and product wrap in 32 bits, as the fixed-point code has always relied on;
  // they are computed without signed overflow so that no input is undefined behaviour.
  constexpr Fixed8 operator+(Fixed8 other) const { return FromRaw(Wrap(std::int64_t{raw_} + other.raw_)); }
  constexpr Fixed8 operator-(Fixed8 other) const { return FromRaw(Wrap(std::int64_t{raw_} - other.raw_)); }
  // (a * b) >> 8 with the product taken in 32 bits.
  constexpr Fixed8 operator*(Fixed8 other) const {
    return FromRaw(Wrap(std::int64_t{raw_} * other.raw_) >> 8);
  }
  // (a * 256) / b with the dividend taken in 32 bits, truncating toward zero. The divisor must not be 0.
  constexpr Fixed8 operator/(Fixed8 other) const {
    const std::int32_t dividend = Wrap(std::int64_t{raw_} * 256);
    return FromRaw(Wrap(std::int64_t{dividend} / other.raw_));
  }
  constexpr Fixed8 Abs() const { return raw_ < 0 ? FromRaw(Wrap(-std::int64_t{raw_})) : *this; }
  // Toward minus infinity.
  constexpr Fixed8 Floor() const { return FromRaw(static_cast<std::int32_t>(static_cast<std::uint32_t>(raw_) & ~0xFFu)); }
  constexpr Fixed8 Ceil() const {
    if ((raw_ & 0xFF) == 0) return *this;
    return FromRaw(static_cast<std::int32_t>((static_cast<std::uint32_t>(raw_) + 256u) & ~0xFFu));
  }
  // The whole part, rounding toward minus infinity.
  constexpr std::int32_t WholePart() const { return raw_ >> 8; }

  constexpr bool operator==(const Fixed8&) const = default;
  constexpr auto operator<=>(const Fixed8&) const = default;

  static const Fixed8 kZero;
  static const Fixed8 kEpsilon;  // the smallest step, 1/256
  static const Fixed8 kHalf;

 private:
  constexpr Fixed8(std::int32_t raw, int) : raw_(raw) {}
  static constexpr std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

  std::int32_t raw_ = 0;
};

inline constexpr Fixed8 Fixed8::kZero = Fixed8::FromRaw(0);
inline constexpr Fixed8 Fixed8::kEpsilon = Fixed8::FromRaw(1);
inline constexpr Fixed8 Fixed8::kHalf = Fixed8::FromRaw(128);

std::ostream& operator<<(std::ostream& out, Fixed8 value);
