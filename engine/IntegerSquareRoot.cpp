#include "engine/IntegerSquareRoot.h"

#include <cmath>

std::uint32_t IntegerSquareRoot(std::uint32_t value) {
  // The double square root of a 32-bit value lies within one of the integer root (nearest-road
  // matching takes several roots per segment, so this is on its hot path); the steps below make it
  // exact: the largest root whose square is not above the value.
  std::uint32_t root = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(value)));
  if (root > 65535) root = 65535;
  while (root > 0 && root * root > value) --root;  // root <= 65535: the square fits 32 bits
  while (root < 65535 && (root + 1) * (root + 1) <= value) ++root;
  return root;
}

std::uint64_t IntegerSquareRoot64(std::uint64_t value) {
  // The double root may be off by a few units above 2^52: corrected both ways to the exact root.
  constexpr std::uint64_t kMaxRoot = 0xFFFFFFFFull;
  std::uint64_t root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(value)));
  if (root > kMaxRoot) root = kMaxRoot;
  while (root > 0 && root * root > value) --root;
  while (root < kMaxRoot && (root + 1) * (root + 1) <= value) ++root;
  return root;
}
