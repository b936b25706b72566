// Bounded printf-style formatting of narrow (ANSI code page) and UTF-16 texts with the device's
// conventions: in a narrow format %s is narrow text and %S wide text, in a UTF-16 format %s is wide
// and %S narrow; %hs is always narrow, %ls and %ws always wide (the same for %c and %C). The length
// modifier l means 32 bits; ll and I64 mean 64 bits. A null text prints as "(null)".
#pragma once

#include <cstdarg>

// Formats into out (outChars characters including the terminator). Output that does not fit is cut;
// the text is always terminated when outChars > 0. Returns the number of characters written, without
// the terminator.
int FormatNarrowV(char* out, int outChars, const char* format, va_list args);
int FormatWideV(char16_t* out, int outChars, const char16_t* format, va_list args);
int FormatNarrowText(char* out, int outChars, const char* format, ...);
int FormatWideText(char16_t* out, int outChars, const char16_t* format, ...);
