// Test seams for the calling thread's message loop: run it until nothing is ready, or for a span
// of platform time. Under a test clock RunFor moves the clock from timer to timer itself, so a
// test of several seconds of timers takes no real time.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace ce {

// Dispatches every message that is ready now (sent, posted, paint, due timers) until none is
// left. False when WM_QUIT came: it is consumed and its exit code stored in *exitCode.
bool RunUntilIdle(int* exitCode = nullptr);

// Runs the loop for `milliseconds` of platform time; false when WM_QUIT came (as above).
bool RunFor(DWORD milliseconds, int* exitCode = nullptr);

// The earliest due time (platform milliseconds, GetTickCount64) of the calling thread's timers.
bool NextTimerDue(std::uint64_t& due);

}  // namespace ce
