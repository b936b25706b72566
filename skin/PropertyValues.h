// Parsers of the value syntaxes that skin properties share. Lists are comma-separated; each item
// is a signed decimal integer (leading blanks skipped, an optional sign, digits up to the first
// other character; an item without digits counts as 0). A malformed value returns false and leaves
// the caller's outputs as they were.
#pragma once

struct Colour;
struct SkinRect;
class HotKeyMap;

// Up to four integers into a, b, c, d (further items are ignored, outputs without an item keep
// their values); true when at least two items were read.
bool ParseIntList(const char* text, int& a, int& b, int& c, int& d);
// The largest width and height a skin rectangle may give: over four times the longest side of any
// of the device's screens (800), and a 16-bit surface of this size (8 MiB) is an eighth of the
// device's memory. Larger rectangles are mistakes, and a surface for one would take the memory of
// the whole device (480 by 100000 pixels: over 90 MiB, seconds to clear).
constexpr int kMaxSkinRectExtent = 2048;

// "x,y,w,h" (w and h default to 1 and count as at least 1) into {x, x + w - 1, y, y + h - 1};
// false with fewer than two numbers, or when w or h is beyond kMaxSkinRectExtent.
bool ParseRect(const char* text, SkinRect& out);
// True when the text is a rectangle that ParseRect refuses for its size alone.
bool IsOversizedRect(const char* text);
// "red,green,blue[,alpha]" (alpha 255 when omitted, each number taken modulo 256); sets the
// colour's set flag. False with fewer than three numbers.
bool ParseColor(const char* text, Colour& out);
// "key@target.action,key@target,..." into the map under each key's code; an item whose key name
// is unknown is skipped, a later item for the same key replaces an earlier one. False only for a
// null or empty text.
bool ParseHotKeyList(const char* text, HotKeyMap& map);
