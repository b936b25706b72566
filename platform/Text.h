// Conversions between UTF-16 and the device's ANSI code page. The code pages are single-byte, so a
// conversion turns every character into exactly one character.
#pragma once

#include "platform/Types.h"

namespace ce {

constexpr UINT CP_ACP = 0;  // the active ANSI code page

// The active ANSI code page: 1252 until the program switches to another language's page.
UINT GetACP();

// Makes a code page with a table (1250, 1251, 1252, 1253, 1254, 1257) the active one for every
// thread. false, and no change, for any other code page.
bool SetACP(UINT codePage);

bool IsValidCodePage(UINT codePage);

// Narrow text to UTF-16. count -1 converts up to and including the terminator (which is then
// counted in the result). outCount 0 asks for the number of characters needed. Returns the number
// of characters written, or 0 when the code page is unknown, the arguments are bad or the output
// buffer is too small (nothing useful is then in it; the last error tells ERROR_INVALID_PARAMETER
// or ERROR_INSUFFICIENT_BUFFER). No flags are defined; they are ignored.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int count, WCHAR* out,
                        int outCount);

// UTF-16 text to narrow text, the mirror image of MultiByteToWideChar. A character that the code
// page cannot show becomes *defaultChar, or '?' when defaultChar is null, and sets *usedDefault
// (when given). Each unit of a surrogate pair counts as one such character.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* text, int count, char* out,
                        int outCount, const char* defaultChar, BOOL* usedDefault);

}  // namespace ce
