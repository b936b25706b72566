#include "engine/IntegerSquareRoot.h"

std::uint32_t IntegerSquareRoot(std::uint32_t value) {
  std::uint32_t root = 0;
  for (int bit = 15; bit >= 0; --bit) {
    const std::uint32_t trial = root | (1u << bit);
    if (trial * trial <= value) root = trial;  // trial <= 65535: the square fits 32 bits
  }
  return root;
}
