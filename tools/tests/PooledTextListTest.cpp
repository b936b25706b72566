// Road numbers kept once for the process: lists of the same texts in the same order are one copy,
// any other list is another, and the empty list is the default one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/mapc/PooledTextList.h"

TEST(PooledTextListTest, EqualListsShareOneCopy) {
  using Texts = std::vector<std::string>;
  const struct {
    const char* what;
    Texts a, b;
    bool same;
  } cases[] = {
      {"one number", {"B96"}, {"B96"}, true},
      {"two numbers", {"A20", "E251"}, {"A20", "E251"}, true},
      {"the order differs", {"A20", "E251"}, {"E251", "A20"}, false},
      {"one more number", {"B96"}, {"B96", "E251"}, false},
      {"other text", {"B96"}, {"B 96"}, false},
      {"both empty", {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PooledTextList a(c.a), b(c.b);
    EXPECT_EQ(a == b, c.same);
    EXPECT_EQ(a.list(), c.a);
    EXPECT_EQ(b.list(), c.b);
    EXPECT_EQ(a.empty(), c.a.empty());
    EXPECT_EQ(Texts(a.begin(), a.end()), c.a);
  }
  EXPECT_TRUE(PooledTextList(Texts{}) == PooledTextList());
}
