/*
 * Fills each bitmap slot of a set with an object that counts itself, then lets the set go out of
 * scope to see that it deletes them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "skin/BitmapReference.h"
#include "skin/StateBitmapSet.h"

namespace {

// Raises the counter when made and lowers it when destroyed. It keeps a reference, so the counter
// has to outlive the set.
class CountedReference : public BitmapReference {
 public:
  explicit CountedReference(int& alive) : alive_(alive) { ++alive_; }
  ~CountedReference() override { --alive_; }
  void Draw(SkinCanvas*) override {}

 private:
  int& alive_;
};

TEST(StateBitmapSet, EmptyWhenMadeAndDeletesItsBitmaps) {
  int alive = 0;
  {
    StateBitmapSet set;
    EXPECT_EQ(set.enabled, nullptr);
    EXPECT_EQ(set.icon, nullptr);
    EXPECT_EQ(set.enabledColour.set, 0);
    set.disabled = std::make_unique<CountedReference>(alive);
    set.enabled = std::make_unique<CountedReference>(alive);
    set.pushed = std::make_unique<CountedReference>(alive);
    set.focussed = std::make_unique<CountedReference>(alive);
    set.selected = std::make_unique<CountedReference>(alive);
    set.icon = std::make_unique<CountedReference>(alive);
    EXPECT_EQ(alive, 6);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
