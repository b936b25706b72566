/*
 * Checks who owns the memory behind guidance texts and lane items. Text items keep private copies
 * of the strings given to them, and the array takes over the heap objects added to it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/GuidanceTextItem.h"
#include "engine/LaneItem.h"

TEST(GuidanceTextItem, SetKeepsItsOwnBufferAndCopiesOthers) {
  GuidanceTextItem item("A7", 3);
  // Keeps the internal pointer to show that setting an item from its own text neither frees nor
  // moves the buffer; only the value changes.
  const char* own = item.GetText();
  item.Set(own, 9);  // the route leg re-sets an item from its own text
  EXPECT_EQ(item.GetText(), own);
  EXPECT_STREQ(item.GetText(), "A7");
  EXPECT_EQ(item.GetValue(), 9);

  char buffer[] = "B96";
  item.Set(buffer, 1);
  buffer[0] = 'X';  // the item holds a copy, not the caller's buffer
  EXPECT_STREQ(item.GetText(), "B96");
  item.Set(nullptr, 2);
  EXPECT_EQ(item.GetText(), nullptr);
  EXPECT_EQ(item.GetValue(), 2);
}

TEST(GuidanceTextItem2, CopyTakesTheSecondTextOrElseTheFirst) {
  struct Case {
    const char* text;
    const char* second;
    const char* expectedSecond;
  };
  const Case cases[] = {
      {"Hauptstrasse", "Hauptstr.", "Hauptstr."},
      {"Hauptstrasse", nullptr, "Hauptstrasse"},
      {nullptr, nullptr, nullptr},
  };
  // A missing second text is replaced by the first in the copy; with both missing, both stay null.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    GuidanceTextItem2 source;
    source.Set(c.text, 4, c.second, 1);
    GuidanceTextItem2 copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetValue(), 4);
    EXPECT_EQ(copy.GetFlag(), 1);
    if (c.text == nullptr) {
      EXPECT_EQ(copy.GetText(), nullptr);
    } else {
      EXPECT_STREQ(copy.GetText(), c.text);
      // Equal content at a different address: the copy has its own buffer and does not depend on
      // the source.
      EXPECT_NE(copy.GetText(), source.GetText());
    }
    if (c.expectedSecond == nullptr) {
      EXPECT_EQ(copy.GetSecondText(), nullptr);
    } else {
      EXPECT_STREQ(copy.GetSecondText(), c.expectedSecond);
    }
  }
}

TEST(OwnedItemArray, ReadsNullOutsideAndDeletesOnRemoveAll) {
  LaneItemArray lanes;
  lanes.Add(new LaneItem(1, 9, 2));
  // A null entry still takes a slot and counts, so a null from GetAt can mean an empty slot or an
  // index out of range.
  lanes.Add(nullptr);
  EXPECT_EQ(lanes.GetCount(), 2);
  EXPECT_EQ(lanes.GetAt(0)->codes[1], 9);
  EXPECT_EQ(lanes.GetAt(1), nullptr);
  EXPECT_EQ(lanes.GetAt(-1), nullptr);
  EXPECT_EQ(lanes.GetAt(2), nullptr);
  lanes.RemoveAll();
  EXPECT_EQ(lanes.GetCount(), 0);
}
