/*
 * Tests small value and helper types: colour and point records, the default callbacks of an action
 * target, a stop watch, and the module path and folder taken into a String. Clock and module path
 * are platform settings that a test can replace, so the expected values are exact; the path
 * fixture puts the old path back.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/ActionTarget.h"
#include "foundation/Colour.h"
#include "foundation/Point.h"
#include "foundation/StopWatch.h"
#include "foundation/String.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

namespace {

TEST(SmallRecords, ColourAndPoint) {
  Colour colour;
  EXPECT_EQ(colour.set, 0);
  EXPECT_EQ(colour.alpha, 255);
  colour.SetRgba(1, 2, 3, 4);
  EXPECT_EQ(colour.set, 1);
  Colour copy;
  copy.Assign(colour);
  EXPECT_EQ(copy.red, 1);
  EXPECT_EQ(copy.alpha, 4);
  EXPECT_EQ(copy.set, 1);
  EXPECT_EQ(testing::PrintToString(copy), "rgba(1, 2, 3, 4) set");
  EXPECT_EQ(Point(3, -4), Point(3, -4));
}

class CountingTarget : public ActionTarget {
 public:
  bool OnAction(const char* action, SkinElement*) override {
    last = action != nullptr ? action : "";
    return true;
  }
  std::string last;
};

TEST(SmallRecords, ActionTargetDefaults) {
  CountingTarget target;
  ActionTarget& base = target;
  EXPECT_EQ(base.OnRegistered(), &target);
  EXPECT_EQ(base.OnUnregistered(), &target);
  EXPECT_TRUE(base.OnAction("3", nullptr));
  EXPECT_EQ(target.last, "3");
}

TEST(StopWatchTest, MeasuresOnTheTickCountAcrossTheWrap) {
  ce::TestClock clock(0xFFFFFFFFull - 5);  // six milliseconds before the 32-bit tick count wraps
  StopWatch watch;
  EXPECT_EQ(watch.Elapsed(), 0u);
  clock.Advance(20);
  // The tick count starts at 0xFFFFFFFA and has wrapped to 14 after 20 ms; the unsigned 32-bit
  // difference is still 20.
  EXPECT_EQ(watch.Elapsed(), 20u);
  watch.Restart();
  EXPECT_EQ(watch.Elapsed(), 0u);
  clock.Advance(7);
  EXPECT_EQ(watch.Elapsed(), 7u);
}

class ModulePathTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = ce::GetModulePath(); }
  void TearDown() override { ce::SetModulePath(saved_); }
  std::u16string saved_;
};

TEST_F(ModulePathTest, PathAndFolder) {
  ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
  String path;
  path.AssignModulePath();
  EXPECT_EQ(std::u16string(path.GetWide()), u"\\Storage\\Velomar\\VelomarApp.exe");
  // This String already holds narrow text, and the folder must arrive in that encoding, whereas
  // the fresh Strings here are read as wide text.
  String folder("narrow stays narrow");
  folder.AssignModuleFolder();
  ASSERT_EQ(folder.GetEncoding(), kEncodingNarrow);
  EXPECT_STREQ(folder.GetNarrow(), "\\Storage\\Velomar\\");

  ce::SetModulePath(u"VelomarApp.exe");
  String bare;
  bare.AssignModuleFolder();
  // A path without a backslash gives a lone backslash as its folder.
  EXPECT_EQ(std::u16string(bare.GetWide()), u"\\");
}

}  // namespace
