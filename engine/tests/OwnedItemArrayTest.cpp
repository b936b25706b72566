/*
 * Pins that the array reads null outside its range and deletes its items on RemoveAll.
 */
#include <gtest/gtest.h>

#include "engine/OwnedItemArray.h"

namespace {

// Counts its living instances in the test's own variable, which must outlive them.
struct Counted {
  explicit Counted(int* live) : live_(live) { ++*live_; }
  ~Counted() { --*live_; }
  int* live_;
};

}  // namespace

TEST(OwnedItemArray, ReadsNullOutsideAndDeletesOnRemoveAll) {
  int live = 0;
  OwnedItemArray<Counted> items;
  items.Add(new Counted(&live));
  items.Add(nullptr);
  items.Add(new Counted(&live));
  EXPECT_EQ(items.GetCount(), 3);
  EXPECT_NE(items.GetAt(0), nullptr);
  EXPECT_EQ(items.GetAt(1), nullptr);
  EXPECT_EQ(items.GetAt(-1), nullptr);
  EXPECT_EQ(items.GetAt(3), nullptr);
  // The stored null counts as an item but not as an object.
  EXPECT_EQ(live, 2);
  items.RemoveAll();
  EXPECT_EQ(items.GetCount(), 0);
  EXPECT_EQ(live, 0);
}
