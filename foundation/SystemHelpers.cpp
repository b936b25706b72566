/*
 * Gives callers text duplication, decimal formatting, sleeping and the thread id by passing the
 * work to the text helpers, the C library or the platform layer.
 */
#include "foundation/SystemHelpers.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/TextFunctions.h"
#include "platform/Clock.h"
#include "platform/Threads.h"

char* StrDuplicate(const char* text) { return DuplicateText(text); }

void StrFree(char* text) { std::free(text); }

char* FormatDecimal(std::int32_t value, char* buffer, std::size_t capacity) {
  if (!buffer) return nullptr;
  char text[16];
  const int length = std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
  // The extra 1 counts the terminator: -2147483648 has 11 characters and needs a capacity of 12.
  if (length < 0 || static_cast<std::size_t>(length) + 1 > capacity) return nullptr;
  for (int i = 0; i <= length; ++i) buffer[i] = text[i];
  return buffer;
}

void SleepMs(std::uint32_t ms) { ce::Sleep(ms); }

std::uint32_t GetCurrentThreadIdFast() { return ce::GetCurrentThreadId(); }
