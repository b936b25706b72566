// The array of word pairs grows as the pointer array does and keeps its pairs in order.
#include "foundation/PairArray.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(PairArrayTest, GrowsAndKeepsOrderAsThePointerArrayDoes) {
  struct Case {
    int inserts;
    int growBy;
  };
  // A growBy of -1 skips the SetSize call, so those cases follow the default growth; the last one
  // sets a step of 7.
  for (const Case& c : {Case{1, -1}, Case{5, -1}, Case{40, -1}, Case{300, -1}, Case{10, 7}}) {
    SCOPED_TRACE(c.inserts);
    PairArray pairs;
    PtrArray pointers;
    if (c.growBy != -1) {
      pairs.SetSize(0, c.growBy);
      pointers.SetSize(0, c.growBy);
    }
    for (int i = 0; i < c.inserts; ++i) {
      pairs.Add(WordPair{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i * 2)});
      // The added 1 keeps the first pointer from being null.
      pointers.Add(reinterpret_cast<void*>(static_cast<std::uintptr_t>(i + 1)));
      // Comparing after each insert stops the test at the first growth step that differs, with its
      // count in the message.
      ASSERT_EQ(pairs.GetCapacity(), pointers.GetCapacity()) << "after " << i + 1;
    }
    ASSERT_EQ(pairs.GetSize(), c.inserts);
    for (int i = 0; i < c.inserts; ++i) EXPECT_EQ(pairs[i], (WordPair{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i * 2)}));
  }
}
