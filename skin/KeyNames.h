// Key names of skin files ("enter", "hk1", "f12" ...) and the toolkit key codes they stand for. The
// codes are the toolkit's own numbering, carried by key events, hot keys and key properties; they
// are not the operating system's virtual-key codes.
#pragma once

namespace skinkey {
constexpr int kBack = 3;
constexpr int kEnter = 6;
constexpr int kEscape = 11;
constexpr int kPageUp = 13;
constexpr int kPageDown = 14;
constexpr int kHome = 16;
constexpr int kLeft = 17;
constexpr int kUp = 18;
constexpr int kRight = 19;
constexpr int kDown = 20;
constexpr int kSelect = 21;
constexpr int kHotKey1 = 192;  // "hk1"; "hk2" to "hk5" follow
constexpr int kHotKey5 = 196;
}  // namespace skinkey

// The key code of a key name, compared without regard to case; 0 for a null, empty or unknown name.
int KeyNameToCode(const char* name);
