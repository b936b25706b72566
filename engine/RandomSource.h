// The host's random numbers for the engine.
#pragma once

#include <cstdint>

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // The next pseudo-random number, 16 bits.
  virtual std::uint16_t Random() = 0;
  // Seeds the generator from the clock.
  virtual void Seed() = 0;
};
