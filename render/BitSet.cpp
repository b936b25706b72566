/*
 * Stores, tests and prints numbers as bits of a byte array that grows on demand; negative numbers
 * are ignored when set and read as absent.
 */
#include "render/BitSet.h"

#include <ostream>

void BitSet::Set(int n, bool value) {
  if (n < 0) return;
  const int byte = n / 8;
  if (value && byte + 1 >= bytes_.GetSize()) {
    if (byte + 1 > bytes_.GetSize()) bytes_.SetSize(byte + 1);
  }
  // Clearing a bit past the end stops here, since only setting one grows the array.
  if (byte < bytes_.GetSize()) {
    const auto bit = static_cast<std::uint8_t>(1u << (n % 8));
    bytes_[byte] = static_cast<std::uint8_t>(value ? (bytes_[byte] | bit) : (bytes_[byte] & ~bit));
  }
}

bool BitSet::Get(int n) const {
  if (n < 0 || n / 8 >= bytes_.GetSize()) return false;
  return (bytes_[n / 8] >> (n % 8)) & 1;
}

bool BitSet::IsEmpty() const {
  for (int i = 0; i < bytes_.GetSize(); ++i) {
    if (bytes_[i] != 0) return false;
  }
  return true;
}

// Bits 1 and 9 print as {1,9}/2, the last figure being the byte count.
std::ostream& operator<<(std::ostream& os, const BitSet& set) {
  os << '{';
  bool first = true;
  for (int n = 0; n < set.Bytes().GetSize() * 8; ++n) {
    if (!set.Get(n)) continue;
    os << (first ? "" : ",") << n;
    first = false;
  }
  return os << "}/" << set.Bytes().GetSize();
}
