/*
 * Builds a timer idle: nothing counts down until it is registered through TimerManager's Add.
 */
#include "foundation/Timer.h"

Timer::Timer() : interval_(0), periodic_(0), ownTimerId_(0), remaining_(0) {}

Timer::Timer(std::int32_t interval, bool periodic)
    : interval_(interval), periodic_(periodic ? 1 : 0), ownTimerId_(0), remaining_(0) {}

Timer::~Timer() = default;
