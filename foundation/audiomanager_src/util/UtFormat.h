// A bounded printf for UTF-16 text. As in the device's wide printf, %s and %ls take UTF-16 text
// (const char16_t*), %hs and %S narrow text (const char*); %c takes a character, and d i u x X o
// p with the flags - 0 + space #, width, precision (also *) and the lengths h hh l ll z format
// numbers. Output longer than the buffer is cut; the result is always terminated.
#pragma once

#include <cstdarg>
#include <cstddef>

// Returns the number of characters written (without terminator).
std::size_t UtFormatV(char16_t* out, std::size_t capacity, const char16_t* format, va_list args);
std::size_t UtFormat(char16_t* out, std::size_t capacity, const char16_t* format, ...);
