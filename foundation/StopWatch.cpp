/*
 * Times by tick difference modulo 2^32: start 0xFFFFFFF0, now 0x10 gives 32.
 */
#include "foundation/StopWatch.h"

#include "platform/Clock.h"

StopWatch::StopWatch() : startTick_(ce::GetTickCount()) {}

void StopWatch::Restart() { startTick_ = ce::GetTickCount(); }

std::uint32_t StopWatch::Elapsed() const { return ce::GetTickCount() - startTick_; }
