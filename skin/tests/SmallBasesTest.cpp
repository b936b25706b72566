/*
 * Checks two small building blocks of the skin code. The time zone tests load presets by index
 * into a TimeZoneRule and compare its biases and changeover dates with a table; the GDI test hands
 * a real bitmap to a holder and asks GDI whether the handle outlives it.
 */
#include <gtest/gtest.h>

#include "platform/Gdi.h"
#include "skin/GdiObjectHolder.h"
#include "skin/TimeZoneRule.h"

namespace {

// One changeover. The week is compared with the date's day field, so {10, 5, 3} means month 10,
// day 5, hour 3; all zeros stands for a preset without changeovers.
struct Transition {
  int month, week, hour;
};

struct PresetCase {
  int index;
  int bias;
  Transition standard;
  Transition daylight;
  int daylightBias;
};

// The fields that are not in the table must be zero in every preset, the year included.
void ExpectTransition(const CalendarTime& date, const Transition& expected) {
  EXPECT_EQ(date.month, expected.month);
  EXPECT_EQ(date.day, expected.week);
  EXPECT_EQ(date.hour, expected.hour);
  EXPECT_EQ(date.dayOfWeek, 0);
  EXPECT_EQ(date.minute, 0);
  EXPECT_EQ(date.second, 0);
  EXPECT_EQ(date.year, 0);
}

TEST(TimeZoneRule, EveryPreset) {
  const PresetCase cases[] = {
      {0, -60, {10, 5, 3}, {3, 5, 2}, -60},  {1, 0, {10, 5, 3}, {3, 5, 2}, -60},
      {2, -120, {10, 5, 3}, {3, 5, 2}, -60}, {3, -120, {10, 5, 3}, {3, 5, 2}, -60},
      {10, 600, {0, 0, 0}, {0, 0, 0}, 0},    {11, 540, {11, 1, 2}, {3, 2, 2}, -60},
      {12, 480, {11, 1, 2}, {3, 2, 2}, -60}, {13, 420, {11, 1, 2}, {3, 2, 2}, -60},
      {14, 360, {11, 1, 2}, {3, 2, 2}, -60}, {15, 300, {11, 1, 2}, {3, 2, 2}, -60},
      {16, 240, {10, 5, 1}, {4, 1, 1}, -60}, {17, 210, {10, 5, 1}, {4, 1, 1}, -60},
      {30, -480, {4, 1, 2}, {10, 5, 2}, 0},  {31, -570, {4, 1, 2}, {10, 5, 2}, -60},
      {32, -600, {4, 1, 2}, {10, 5, 2}, -60},
  };
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.index);
    TimeZoneRule rule;
    // A value that no preset uses, so the check for 0 below proves that SetPreset writes this
    // field too.
    rule.standardBias = 99;
    rule.SetPreset(c.index);
    EXPECT_EQ(rule.bias, c.bias);
    EXPECT_EQ(rule.standardBias, 0);
    EXPECT_EQ(rule.daylightBias, c.daylightBias);
    ExpectTransition(rule.standardDate, c.standard);
    ExpectTransition(rule.daylightDate, c.daylight);
  }
}

TEST(TimeZoneRule, ConstructionLoadsPresetZeroAndUnknownIndicesChangeNothing) {
  TimeZoneRule rule;
  EXPECT_EQ(rule.bias, -60);
  ExpectTransition(rule.daylightDate, {3, 5, 2});
  // Preset 11 differs from preset 0 (bias 540 against -60), so an unknown index that fell back to
  // the default would show. The indices tried lie in the gaps of the table and outside it.
  rule.SetPreset(11);
  for (int index : {4, 5, 9, 18, 29, 33, 100, -1}) {
    SCOPED_TRACE(index);
    rule.SetPreset(index);
    EXPECT_EQ(rule.bias, 540);
    EXPECT_EQ(rule.daylightBias, -60);
    ExpectTransition(rule.standardDate, {11, 1, 2});
    ExpectTransition(rule.daylightDate, {3, 2, 2});
  }
}

TEST(GdiObjectHolder, DeletesItsObject) {
  ce::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(ce::BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = ce::BI_RGB;
  void* bits = nullptr;
  // The bitmap owns the memory behind bits, so deleting the bitmap is the whole cleanup; the
  // holder does it, and the test must not.
  ce::HBITMAP bitmap = ce::CreateDIBSection(nullptr, &info, ce::DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  ce::BITMAP description{};
  {
    GdiObjectHolder holder(reinterpret_cast<ce::HGDIOBJ>(bitmap));
    EXPECT_GT(ce::GetObject(holder.Get(), sizeof description, &description), 0);
  }
  // The holder's scope has ended, so GDI no longer knows the handle and GetObject returns 0.
  EXPECT_EQ(ce::GetObject(bitmap, sizeof description, &description), 0);
  GdiObjectHolder empty;  // nothing to delete
  EXPECT_EQ(empty.Get(), nullptr);
}

}  // namespace
