// Single-byte ANSI code pages of the device: the characters 0x00-0x7F are ASCII in every one of them,
// so a code page is fully described by what its high half (0x80-0xFF) means in UTF-16.
#pragma once

#include "platform/Types.h"

namespace ce {

constexpr UINT kCodePageCentralEurope = 1250;
constexpr UINT kCodePageCyrillic = 1251;
constexpr UINT kCodePageWesternEurope = 1252;
constexpr UINT kCodePageGreek = 1253;
constexpr UINT kCodePageTurkish = 1254;
constexpr UINT kCodePageBaltic = 1257;

// The 128 UTF-16 characters of bytes 0x80-0xFF of a code page, null for a code page without table.
// Bytes that a code page leaves unassigned stand for the C1 control of the same number (0x81 is
// U+0081) or, from 0xA0 on, for a private-use character, so every byte converts to UTF-16 and back
// unchanged.
const WCHAR* FindCodePageHighHalf(UINT codePage);

// Byte of a UTF-16 character in a code page's table, or -1 when the code page cannot show it.
int EncodeInCodePage(const WCHAR* highHalf, WCHAR ch);

}  // namespace ce
