// The screenshot checks of the whole-program tests on small pictures of their own: colours after
// the 5:6:5 reduction, the tolerance per channel and the share of differing pixels, a changed
// 8 x 8 block found and kept for people to look at, and a missing reference failing; and the
// environment a program run gets.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// A 64 x 32 picture: a grey background with a blue 16 x 16 square at 8,8.
Picture Scene() {
  Picture p;
  p.width = 64;
  p.height = 32;
  p.rgb.assign(static_cast<std::size_t>(p.width) * p.height * 3, 0x80);
  for (int y = 8; y < 24; ++y) {
    for (int x = 8; x < 24; ++x) {
      std::uint8_t* at = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
      at[0] = 0x10;
      at[1] = 0x20;
      at[2] = 0xFF;
    }
  }
  return p;
}

void Fill(Picture& p, int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      std::uint8_t* at = &p.rgb[(static_cast<std::size_t>(row) * p.width + column) * 3];
      at[0] = r;
      at[1] = g;
      at[2] = b;
    }
  }
}

class ShotChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("velomar-shot-checks-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(ShotChecksTest, ColoursAreComparedAfterTheScreensReduction) {
  Picture p = Scene();
  // 0x10 and 0x17 share their top five bits, 0x20 and 0x23 their top six.
  Fill(p, 8, 8, 1, 1, 0x17, 0x23, 0xF8);
  EXPECT_EQ(p.ColourAt(8, 8), Colour565::Reduce(0x10, 0x20, 0xFF));
  EXPECT_NE(p.ColourAt(0, 0), Colour565::Reduce(0x10, 0x20, 0xFF));
  EXPECT_EQ(p.ColourAt(64, 0), (Colour565{-1, -1, -1}));
  EXPECT_EQ(p.CountColour(Colour565::Reduce(0x10, 0x20, 0xFF), 0, 0, 64, 32), 256);
  EXPECT_EQ(p.CountColour(Colour565::Reduce(0x10, 0x20, 0xFF), 16, 16, 100, 100), 64) << "clipped to the picture";
  EXPECT_EQ(p.CountColour(Colour565::Reduce(0x80, 0x80, 0x80), -10, -10, 18, 18), 64);
}

TEST_F(ShotChecksTest, ToleranceAndShareDecideAndAChangedBlockIsFlaggedAndKept) {
  const Picture reference = Scene();
  ASSERT_TRUE(reference.Write(folder_ / "reference.png"));
  Picture back;
  ASSERT_TRUE(back.Read(folder_ / "reference.png"));
  EXPECT_EQ(back.rgb, reference.rgb) << "written and read without loss";

  struct Case {
    const char* name;
    int dx, dy, w, h;  // the block changed (w 0: none)
    int delta;         // added to each channel of the block
    ShotTolerance tolerance;
    bool accepted;
    int differing;
  };
  const Case cases[] = {
      {"identical", 0, 0, 0, 0, 0, {}, true, 0},
      {"an 8 x 8 block", 40, 4, 8, 8, 60, {}, false, 64},
      {"a block within the channel tolerance", 40, 4, 8, 8, 3, {3, 0.0}, true, 0},
      {"a block just beyond it", 40, 4, 8, 8, 4, {3, 0.0}, false, 64},
      {"a block within the share", 40, 4, 8, 8, 60, {0, 64.0 / 2048}, true, 64},
      {"a block beyond the share", 40, 4, 8, 8, 60, {0, 63.0 / 2048}, false, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture shot = reference;
    if (c.w > 0) Fill(shot, c.dx, c.dy, c.w, c.h, 0x80 + c.delta, 0x80 + c.delta, 0x80 + c.delta);
    const ShotComparison comparison = CompareShots(shot, reference, c.tolerance.channel);
    EXPECT_EQ(comparison.differing, c.differing);
    EXPECT_EQ(comparison.Accepts(c.tolerance), c.accepted) << comparison;
    if (c.differing > 0) {
      EXPECT_EQ(comparison.firstX, c.dx);
      EXPECT_EQ(comparison.firstY, c.dy);
    }
    ASSERT_TRUE(shot.Write(folder_ / "shot.png"));
    const std::string name = "shot-checks-" + std::to_string(::getpid());
    const std::string verdict = CheckShot(folder_ / "shot.png", folder_ / "reference.png", c.tolerance, name);
    EXPECT_EQ(verdict.empty(), c.accepted) << verdict;
    const fs::path actual = BesideTestProgram(name + ".actual.png");
    const fs::path difference = BesideTestProgram(name + ".difference.png");
    if (!c.accepted) {
      EXPECT_NE(verdict.find("64 of 2048 pixels differ, the first at 40,4"), std::string::npos) << verdict;
      Picture kept, marked;
      ASSERT_TRUE(kept.Read(actual));
      EXPECT_EQ(kept.rgb, shot.rgb);
      ASSERT_TRUE(marked.Read(difference));
      EXPECT_EQ(marked.CountColour(Colour565::Reduce(255, 0, 0), 0, 0, 64, 32), 64) << "the block in red";
    }
    fs::remove(actual);
    fs::remove(difference);
  }

  // Another size never passes, nor does a reference that is not there.
  Picture small = reference;
  small.width = 32;
  small.rgb.resize(static_cast<std::size_t>(32) * 32 * 3);
  EXPECT_FALSE(CompareShots(small, reference, 255).Accepts({255, 1.0}));
  const std::string missing = CheckShot(folder_ / "reference.png", folder_ / "none.png", {255, 1.0}, "none");
  EXPECT_NE(missing.find("cannot read the reference"), std::string::npos) << missing;
}

}  // namespace

// A program run with a variable the test's own environment also has (the DISPLAY of a developer's
// session beside a test's virtual screen) sees the run's value: the C library reads only the first
// of two.
TEST(ProgramRunTest, AGivenVariableReplacesTheTestsOwn) {
  ASSERT_EQ(::setenv("VELOMAR_RUN_PROBE", "the test's own", 1), 0);
  std::string seen;
  // The child sleeps until the look at its environment has ended it.
  RunProgram({"/bin/sleep", "600"}, {"VELOMAR_RUN_PROBE=the run's"}, 600, {}, [&](pid_t child) {
    if (!seen.empty()) return;
    const std::string environment = FileText("/proc/" + std::to_string(child) + "/environ");
    for (std::size_t at = 0; at < environment.size();) {
      const std::size_t end = std::min(environment.find('\0', at), environment.size());
      const std::string variable = environment.substr(at, end - at);
      if (variable.rfind("VELOMAR_RUN_PROBE=", 0) == 0) seen += "[" + variable.substr(18) + "]";
      at = end + 1;
    }
    if (!environment.empty()) ::kill(child, SIGKILL);
  });
  ::unsetenv("VELOMAR_RUN_PROBE");
  EXPECT_EQ(seen, "[the run's]");
}
