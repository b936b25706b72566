/*
 * Returns the low 16 bits of rand; equal tick seeds repeat the sequence.
 */
#include "app/RandomSourceAdapter.h"

#include <cstdlib>

#include "platform/Clock.h"

std::uint16_t RandomSourceAdapter::Random() { return static_cast<std::uint16_t>(std::rand() & 0xFFFF); }

void RandomSourceAdapter::Seed() { std::srand(ce::GetTickCount()); }
