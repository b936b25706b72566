// Integer square root for lengths measured from integer coordinate differences.
#pragma once

#include <cstdint>

// The largest r (0 to 65535) with r x r not above value, found bit by bit from bit 15 down.
std::uint32_t IntegerSquareRoot(std::uint32_t value);

// The same for 64-bit values (squared distances between any two map points): the largest r (0 to
// 4294967295) with r x r not above value.
std::uint64_t IntegerSquareRoot64(std::uint64_t value);
