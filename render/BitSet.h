// A set of small numbers as bits over a growable byte array: bit n lives in byte n / 8 at bit
// n mod 8. Layer selections of the map view and the render engine use it. Two sets are equal
// only when their byte arrays are (trailing zero bytes count).
#pragma once

#include <iosfwd>

#include "foundation/GrowableArray.h"

class BitSet {
 public:
  BitSet() { bytes_.SetSize(0, 1); }

  // Growing only when a bit is set: clearing a bit beyond the end changes nothing.
  void Set(int n, bool value);
  bool Get(int n) const;
  // No bit set (also when bytes of zeros exist).
  bool IsEmpty() const;
  bool Equals(const BitSet& other) const { return bytes_ == other.bytes_; }
  void Assign(const BitSet& other) { bytes_.Assign(other.bytes_); }
  const ByteArray& Bytes() const { return bytes_; }

  friend bool operator==(const BitSet& a, const BitSet& b) { return a.Equals(b); }

 private:
  ByteArray bytes_;
};

std::ostream& operator<<(std::ostream& os, const BitSet& set);
