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
// "x,y,w,h" (w and h default to 1 and count as at least 1) into {x, x + w - 1, y, y + h - 1};
// false with fewer than two numbers.
bool ParseRect(const char* text, SkinRect& out);
// "red,green,blue[,alpha]" (alpha 255 when omitted, each number taken modulo 256); sets the
// colour's set flag. False with fewer than three numbers.
bool ParseColor(const char* text, Colour& out);
// "key@target.action,key@target,..." into the map under each key's code; an item whose key name
// is unknown is skipped, a later item for the same key replaces an earlier one. False only for a
// null or empty text.
bool ParseHotKeyList(const char* text, HotKeyMap& map);
