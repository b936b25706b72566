// Makes the n-th non-throwing allocation of the program fail, so that tests can show that the
// library answers an allocation failure with false and draws nothing. The library allocates only
// with the non-throwing forms of new; the test binary replaces those.
#pragma once

namespace FailingAllocator {

// The allocation after `successes` more successful ones fails (once). Disarm() cancels.
void FailAfter(int successes);
void Disarm();
// Non-throwing allocations seen since the last FailAfter or ResetCount.
int Count();
void ResetCount();

}  // namespace FailingAllocator
