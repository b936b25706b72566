// Small helpers for narrow texts, sleeping and the current thread.
#pragma once

#include <cstddef>
#include <cstdint>

// A heap copy of a narrow text, null for null; release it with StrFree (null allowed).
char* StrDuplicate(const char* text);
void StrFree(char* text);

// Writes the decimal text of the value into the buffer of `capacity` bytes and returns the
// buffer; null, with nothing written, when the buffer is null or too small for the text and its
// terminator.
char* FormatDecimal(std::int32_t value, char* buffer, std::size_t capacity);

// Suspends the calling thread (platform time).
void SleepMs(std::uint32_t ms);
std::uint32_t GetCurrentThreadIdFast();
