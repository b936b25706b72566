// The engine's random numbers: the C random generator, seeded from the tick count.
#pragma once

#include "engine/RandomSource.h"

class RandomSourceAdapter : public RandomSource {
 public:
  std::uint16_t Random() override;
  void Seed() override;
};
