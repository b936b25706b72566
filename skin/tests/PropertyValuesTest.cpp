/*
 * Checks the parsers that turn property texts into integers, rectangles, colours and hot key maps,
 * using tables of input text, expected result and expected output. The outputs get known values
 * beforehand, so the cases also show what bad input leaves alone: an integer list keeps the
 * numbers read before it failed, while a rectangle or colour stays as it was. Hot key lists fill a
 * map, whose own lookup, iteration and clearing are tested last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Colour.h"
#include "skin/HotKeyMap.h"
#include "skin/PropertyValues.h"
#include "skin/SkinRect.h"

namespace {

// Put into the outputs before parsing. No case contains 77 as a number, so finding it afterwards
// means that the parser did not write there.
constexpr int kUntouched = 77;

struct IntListCase {
  const char* text;
  bool ok;
  int a, b, c, d;
};

// Two numbers are enough and those after the fourth are ignored. An item without digits counts as
// 0, so "1,,3" gives 1, 0, 3, and letters after digits are dropped. Numbers too large for an int
// stop at its limits. "5," fails for want of a second number, yet the 5 has been stored.
TEST(PropertyValues, ParseIntList) {
  const IntListCase cases[] = {
      {"1,2", true, 1, 2, kUntouched, kUntouched},
      {"1,2,3,4", true, 1, 2, 3, 4},
      {"1,2,3,4,5,6", true, 1, 2, 3, 4},
      {" 7, -8,+9", true, 7, -8, 9, kUntouched},
      {"12abc,3x", true, 12, 3, kUntouched, kUntouched},
      {"abc,def", true, 0, 0, kUntouched, kUntouched},
      {",5", true, 0, 5, kUntouched, kUntouched},
      {"1,,3", true, 1, 0, 3, kUntouched},
      {"99999999999,-99999999999", true, 2147483647, -2147483647 - 1, kUntouched, kUntouched},
      {"5", false, 5, kUntouched, kUntouched, kUntouched},
      {"5,", false, 5, kUntouched, kUntouched, kUntouched},
      {"", false, kUntouched, kUntouched, kUntouched, kUntouched},
  };
  for (const IntListCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Set anew for each case, so a value left by the case before cannot pass for a result.
    int a = kUntouched, b = kUntouched, cc = kUntouched, d = kUntouched;
    EXPECT_EQ(ParseIntList(c.text, a, b, cc, d), c.ok);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(cc, c.c);
    EXPECT_EQ(d, c.d);
  }
  int a = kUntouched, b = kUntouched, c = kUntouched, d = kUntouched;
  EXPECT_FALSE(ParseIntList(nullptr, a, b, c, d));
  EXPECT_EQ(a, kUntouched);
}

// The text gives x, y, width and height; the result is x1, x2, y1, y2 with both ends included.
// "10,20,30,40" thus ends at 10 + 30 - 1 = 39 and 20 + 40 - 1 = 59. A missing, zero or negative
// size leaves the end at the start, and an end past the int range stops at the largest int. A side
// over 2048 is refused.
TEST(PropertyValues, ParseRect) {
  const SkinRect unchanged{100, 101, 102, 103};
  const struct {
    const char* text;
    bool ok;
    SkinRect rect;
  } cases[] = {
      {"10,20", true, {10, 10, 20, 20}},
      {"10,20,30,40", true, {10, 39, 20, 59}},
      {"0,0,0,0", true, {0, 0, 0, 0}},
      {"5,5,-3,4", true, {5, 5, 5, 8}},
      {"-5,-6,2,2", true, {-5, -4, -6, -5}},
      {"2147483647,0,10,10", true, {2147483647, 2147483647, 0, 9}},
      {"0,0,2048,2048", true, {0, 2047, 0, 2047}},  // the largest a skin may give
      {"10", false, unchanged},
      {"", false, unchanged},
      {nullptr, false, unchanged},
      // Beyond what any screen shows and the device's memory holds as a surface.
      {"0,0,480,100000", false, unchanged},
      {"0,0,2049,10", false, unchanged},
      {"0,0,10,2147483647", false, unchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    SkinRect rect = unchanged;
    EXPECT_EQ(ParseRect(c.text, rect), c.ok);
    EXPECT_EQ(rect, c.rect);
  }
  // Refused for its size alone, which the loader reports with the element's name.
  for (const char* text : {"0,0,480,100000", "0,0,2049,10"}) EXPECT_TRUE(IsOversizedRect(text)) << text;
  // A side of exactly 2048 is still allowed, and text that is refused for having too few numbers
  // does not count as oversized.
  for (const char* text : {"0,0,2048,2048", "10", ""}) EXPECT_FALSE(IsOversizedRect(text)) << text;
}

// Three numbers are needed, alpha is 255 if not given, and a fifth is ignored. Only the low 8 bits
// are kept: 300 becomes 300 - 256 = 44, -1 becomes 255 and 256 becomes 0.
TEST(PropertyValues, ParseColor) {
  Colour unchanged;
  unchanged.SetRgba(1, 2, 3, 4);
  const struct {
    const char* text;
    bool ok;
    int red, green, blue, alpha;
  } cases[] = {
      {"255,128,0", true, 255, 128, 0, 255},
      {"10,20,30,40", true, 10, 20, 30, 40},
      {"300,0,0", true, 44, 0, 0, 255},
      {"-1,256,0,0", true, 255, 0, 0, 0},
      {"1,2,3,4,5", true, 1, 2, 3, 4},
      {"255,128", false, 1, 2, 3, 4},
      {"", false, 1, 2, 3, 4},
      {nullptr, false, 1, 2, 3, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    Colour colour = unchanged;
    EXPECT_EQ(ParseColor(c.text, colour), c.ok);
    EXPECT_EQ(colour.red, c.red);
    EXPECT_EQ(colour.green, c.green);
    EXPECT_EQ(colour.blue, c.blue);
    EXPECT_EQ(colour.alpha, c.alpha);
    // Also holds for the failing cases, because SetRgba had already marked the starting colour as
    // set. The fresh colour below shows that a failed parse does not set the mark itself.
    EXPECT_EQ(colour.set, 1);
  }
  Colour fresh;
  EXPECT_FALSE(ParseColor("1,2", fresh));
  EXPECT_EQ(fresh.set, 0);
  EXPECT_TRUE(ParseColor("1,2,3", fresh));
  EXPECT_EQ(fresh.set, 1);
}

struct HotKeyEntry {
  int code;
  const char* target;  // null: none
  const char* action;  // null: none
};

struct HotKeyCase {
  const char* text;
  bool ok;
  std::vector<HotKeyEntry> entries;
};

TEST(PropertyValues, ParseHotKeyList) {
  const HotKeyCase cases[] = {
      {"enter@MainMenu", true, {{6, "MainMenu", nullptr}}},
      {"hk1@Main.Go,hk2@Map.ZoomIn", true, {{192, "Main", "Go"}, {193, "Map", "ZoomIn"}}},
      {"nokey@A.B,left@C.D", true, {{17, "C", "D"}}},
      {"up@A.B,UP@C.D", true, {{18, "C", "D"}}},
      {"back", true, {{3, nullptr, nullptr}}},
      {"select@T.a.b@x", true, {{21, "T", "a"}}},
      {"k#@Dial.Hash,,@X.Y", true, {{179, "Dial", "Hash"}}},
      {"nokey", true, {}},
      {"", false, {}},
  };
  for (const HotKeyCase& c : cases) {
    SCOPED_TRACE(c.text);
    HotKeyMap map;
    EXPECT_EQ(ParseHotKeyList(c.text, map), c.ok);
    // The loop below looks only for expected entries, so the count is what catches extra ones.
    EXPECT_EQ(map.GetCount(), static_cast<int>(c.entries.size()));
    for (const HotKeyEntry& entry : c.entries) {
      SCOPED_TRACE(entry.code);
      HotKeyRecord record;
      ASSERT_TRUE(map.Find(entry.code, record));
      // Whether a name exists is compared apart from its text, which is checked only when one is
      // expected.
      EXPECT_EQ(record.TargetOrNull() == nullptr, entry.target == nullptr);
      EXPECT_EQ(record.ActionOrNull() == nullptr, entry.action == nullptr);
      if (entry.target != nullptr) {
        EXPECT_EQ(record.target, entry.target);
      }
      if (entry.action != nullptr) {
        EXPECT_EQ(record.action, entry.action);
      }
      EXPECT_EQ(record.position, -1);
    }
  }
  HotKeyMap map;
  EXPECT_FALSE(ParseHotKeyList(nullptr, map));
}

TEST(PropertyValues, HotKeyMapOperations) {
  HotKeyMap map;
  HotKeyRecord record;
  EXPECT_FALSE(map.Find(6, record));
  EXPECT_FALSE(record.hasTarget);

  ASSERT_TRUE(ParseHotKeyList("enter@A.B,esc@C", map));
  // Unlike Find, Lookup adds the key it does not find, and it returns a reference, so the
  // assignment changes the entry in the map.
  map.Lookup(20).target = "Made";  // a missing key gets a fresh slot
  EXPECT_EQ(map.GetCount(), 3);
  ASSERT_TRUE(map.Find(20, record));
  EXPECT_EQ(record.target, "Made");

  int seen = 0;
  for (const auto& [code, entry] : map) {
    seen += code;
    EXPECT_EQ(entry.position, -1);
  }
  // A sum does not depend on the order in which the map is walked; it is 37 if each of the three
  // entries comes once.
  EXPECT_EQ(seen, 6 + 11 + 20);

  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_FALSE(map.Find(6, record));
}

}  // namespace
