// Assertions and checks of the audio-manager library: they report on the "ALWAYS" log channel,
// are counted, and let the program go on.
#pragma once

int UtilAssert(const char* condition, const char* sourcePath, int line);
void UtilAssertBreak();
void UtilCheckBreak();

// Counts so far (for diagnostics and tests).
long UtilAssertCount();
long UtilCheckCount();

// Reports `cond` when it is false and counts it; evaluates to the condition.
#define UT_ASSERT(cond) \
  ((cond) ? true : (UtilAssert(#cond, __FILE__, __LINE__), UtilAssertBreak(), false))
