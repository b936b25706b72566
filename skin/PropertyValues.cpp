#include "skin/PropertyValues.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/Colour.h"
#include "foundation/StringTokenizer.h"
#include "skin/HotKeyMap.h"
#include "skin/KeyNames.h"
#include "skin/SkinRect.h"

namespace {

// Token slots of a list split: at most 510 items, the last one keeping the rest of the text.
constexpr int kListCapacity = 511;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A signed decimal integer, clamped to the int range so that long digit runs cannot overflow.
int ToInteger(const char* text) {
  while (IsBlank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = std::min(value * 10 + (*text - '0'), kLimit);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// Reads up to count items of the list into values; the number of items found (all items, not only
// the first count). 0 for a null or empty text.
int ReadIntItems(const char* text, int* values, int count) {
  if (text == nullptr || *text == 0) return 0;
  StringTokenizer tokens(kListCapacity);
  const int found = tokens.Split(text);
  for (int i = 0; i < found && i < count; ++i) values[i] = ToInteger(tokens.GetToken(i));
  return std::max(found, 0);
}

// x + extent - 1 with extent at least 1, kept inside the int range.
int LastEdge(int start, int extent) {
  const std::int64_t edge = std::int64_t{start} + std::max(extent, 1) - 1;
  return static_cast<int>(std::min<std::int64_t>(edge, std::numeric_limits<int>::max()));
}

}  // namespace

bool ParseIntList(const char* text, int& a, int& b, int& c, int& d) {
  int values[4] = {a, b, c, d};
  const int found = ReadIntItems(text, values, 4);
  if (found == 0) return false;
  a = values[0];
  b = values[1];
  c = values[2];
  d = values[3];
  return found >= 2;
}

namespace {

// The numbers of "x,y,w,h", with w and h 1 when absent; read is false with fewer than two numbers.
struct RectNumbers {
  int x = 0;
  int y = 0;
  int w = 1;
  int h = 1;
  bool read = false;
  bool Oversized() const { return w > kMaxSkinRectExtent || h > kMaxSkinRectExtent; }
};

RectNumbers ReadRectNumbers(const char* text) {
  RectNumbers r;
  r.read = ParseIntList(text, r.x, r.y, r.w, r.h);
  return r;
}

}  // namespace

bool ParseRect(const char* text, SkinRect& out) {
  const RectNumbers r = ReadRectNumbers(text);
  if (!r.read || r.Oversized()) return false;
  out = {r.x, LastEdge(r.x, r.w), r.y, LastEdge(r.y, r.h)};
  return true;
}

bool IsOversizedRect(const char* text) {
  const RectNumbers r = ReadRectNumbers(text);
  return r.read && r.Oversized();
}

bool ParseColor(const char* text, Colour& out) {
  int values[4] = {0, 0, 0, 255};
  if (ReadIntItems(text, values, 4) < 3) return false;
  out.SetRgba(static_cast<std::uint8_t>(values[0]), static_cast<std::uint8_t>(values[1]),
              static_cast<std::uint8_t>(values[2]), static_cast<std::uint8_t>(values[3]));
  return true;
}

bool ParseHotKeyList(const char* text, HotKeyMap& map) {
  if (text == nullptr || *text == 0) return false;
  StringTokenizer items(kListCapacity);
  const int count = items.Split(text);
  StringTokenizer keyAndTarget(kListCapacity);
  keyAndTarget.separator = '@';
  StringTokenizer targetAndAction(kListCapacity);
  targetAndAction.separator = '.';
  for (int i = 0; i < count; ++i) {
    if (keyAndTarget.Split(items.GetToken(i)) < 1) continue;
    const int keyCode = KeyNameToCode(keyAndTarget.GetToken(0));
    if (keyCode == 0) continue;
    HotKeyRecord record;
    if (keyAndTarget.GetCount() >= 2 && targetAndAction.Split(keyAndTarget.GetToken(1)) >= 1) {
      record.target = targetAndAction.GetToken(0);
      record.hasTarget = true;
      if (targetAndAction.GetCount() >= 2) {
        record.action = targetAndAction.GetToken(1);
        record.hasAction = true;
      }
    }
    map.Add(keyCode, record);
  }
  return true;
}
