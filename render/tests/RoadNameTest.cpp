// Road names: gathered while the roads are drawn, placed without overlap after the geometry, kept
// in place while the map moves, flat in the tilted view, and only close in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/MapRenderer.h"
#include "render/PerspectiveView.h"
#include "platform/CodePage.h"
#include "platform/Text.h"
#include "render/ViewGeometry.h"
#include "support/RendererFixture.h"

namespace {

using rendertest::MapRendererTest;

class RoadNameTest : public MapRendererTest {
 protected:
  const std::vector<RoadNameLabel>& Names() { return buffers.placement.roadNames; }
  std::vector<std::string> DrawnNames() {
    std::vector<std::string> out;
    for (const std::string& call : canvas.calls) {
      if (call.rfind("text ", 0) == 0) out.push_back(call.substr(5, call.rfind(' ') - 5));
    }
    return out;
  }
  // The screen angle of a map segment (relative to the centre) in the tilted view of the frame.
  float TiltedAngle(int x1, int y1, int x2, int y2) {
    ResetFrame();
    const MapViewSettings& s = frame.settings;
    FloatPoint p[4] = {{static_cast<float>(s.centreX + x1), static_cast<float>(s.centreY + y1)},
                       {static_cast<float>(s.centreX + x2), static_cast<float>(s.centreY + y2)}};
    int capacity = 4;
    ViewGeometry::TransformPoints(canvas.geometry, PerspectiveView::kMapSpace, p, p, 2, capacity);
    float a = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x) * 57.29578f;
    if (a > 90) a -= 180;
    if (a < -90) a += 180;
    return std::fabs(a);
  }
  // The view's heading at which the gentle road (-60, -60 - dy / 2) to (60, -60 + dy / 2) turns
  // to between `low` and `high` degrees in the tilted view; -1 when none below 80 does.
  int HeadingTurningTo(int dy, float low, float high) {
    const std::int16_t saved = frame.settings.heading;
    int found = -1;
    for (int heading = 1; heading < 80 && found < 0; ++heading) {
      frame.settings.heading = static_cast<std::int16_t>(heading);
      const float a = TiltedAngle(-60, -60 - dy / 2, 60, -60 + dy / 2);
      if (a > low && a < high) found = heading;
    }
    frame.settings.heading = saved;
    return found;
  }
  // The height difference of a road 120 units long that lies about 10 degrees from the horizontal
  // in the tilted view.
  int GentleRise() {
    for (int dy = 0; dy <= 120; ++dy) {
      const float a = TiltedAngle(-60, -60 - dy / 2, 60, -60 + dy / 2);
      if (a > 8 && a < 12) return dy;
    }
    return -1;
  }
};

// Sets the device's code page for one test and restores the Western one after it.
class CodePageForTest {
 public:
  explicit CodePageForTest(unsigned codePage) { ok_ = ce::SetACP(codePage); }
  ~CodePageForTest() { ce::SetACP(ce::kCodePageWesternEurope); }
  CodePageForTest(const CodePageForTest&) = delete;
  CodePageForTest& operator=(const CodePageForTest&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
};

TEST_F(RoadNameTest, NamesOnlyBelowZoomValueSix) {
  AddNamedRoad(-100, -20, 100, -20, "Treptower Strasse");
  AddNamedRoad(-20, -100, -20, 100, "Stargarder Strasse");
  for (const int zoom : {1, 5, 6, 20}) {
    SCOPED_TRACE(zoom);
    frame.settings.scale = static_cast<std::uint16_t>(zoom);
    canvas.Clear();
    ASSERT_GT(DrawAll(), 0);
    EXPECT_EQ(Names().size(), zoom < 6 ? 2u : 0u);
    EXPECT_EQ(DrawnNames().size(), zoom < 6 ? 2u : 0u);
  }
}

TEST_F(RoadNameTest, NamesAreAlongTheirRoadAndDoNotOverlap) {
  // Two roads crossing at the centre: the second name would cover the first and is left out;
  // a third road far off gets its name at its own angle.
  AddNamedRoad(-100, 0, 100, 0, "Long Road");
  AddNamedRoad(-4, -6, 4, 6, "Short Lane");
  AddNamedRoad(100, -100, 160, -40, "Diagonal Way");
  ASSERT_GT(DrawAll(), 0);
  ASSERT_EQ(Names().size(), 2u);
  const RoadNameLabel& first = Names()[0];
  const RoadNameLabel& second = Names()[1];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.text.data() + 1)), "Long Road") << "the heaviest first";
  EXPECT_FLOAT_EQ(first.angle, 0.0f);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.text.data() + 1)), "Diagonal Way");
  EXPECT_NEAR(second.angle, -45.0f, 0.5f) << "north-east on the map is up and right on the screen";
  EXPECT_FALSE(first.rect.Intersects(second.rect));
  // Drawn in list order at the integer angle, in the road-name colours.
  EXPECT_EQ(canvas.Calls("text Long Road"), (std::vector<std::string>{"text Long Road 0"}));
  EXPECT_EQ(canvas.Calls("text Diagonal Way").size(), 1u);
  EXPECT_GE(IndexOf("font 101"), 0);
}

TEST_F(RoadNameTest, ANameIsShownOnlyWhereItFitsWholeInTheView) {
  // The view is 480 x 272 pixels, one map unit a pixel, names 10 x 10 pixels around their
  // anchor; a name whose centre lies in the view may still reach over its edge.
  struct Case {
    const char* what;
    int x1, y1, x2, y2;  // the road, relative to the centre
    int pan;             // map units the view then moves east, negative west (0: one frame)
    bool shown;          // in the (last) frame
  };
  const Case cases[] = {
      {"right edge, just inside", 235, -50, 235, 50, 0, true},
      {"right edge, a pixel over", 236, -50, 236, 50, 0, false},
      {"left edge, just inside", -235, -50, -235, 50, 0, true},
      {"left edge, a pixel over", -236, -50, -236, 50, 0, false},
      {"top edge, just inside", -50, 131, 50, 131, 0, true},
      {"top edge, a pixel over", -50, 132, 50, 132, 0, false},
      {"bottom edge, a pixel over", -50, -132, 50, -132, 0, false},
      {"kept name panned to the edge", 230, -50, 230, 50, -5, true},
      {"kept name panned over the edge", 230, -50, 230, 50, -6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Out().features.Clear();
    Out().points.Clear();
    buffers.placement.roadNames.clear();
    frame.settings.centreX = 100000;
    AddNamedRoad(c.x1, c.y1, c.x2, c.y2, "Edge Road");
    canvas.Clear();
    ASSERT_GT(DrawAll(), 0);
    if (c.pan != 0) {
      ASSERT_EQ(Names().size(), 1u) << "shown before the view moves";
      frame.settings.centreX += c.pan;
      canvas.Clear();
      ASSERT_GT(DrawAll(), 0);
    }
    EXPECT_EQ(Names().size(), c.shown ? 1u : 0u);
    EXPECT_EQ(DrawnNames().size(), c.shown ? 1u : 0u);
    for (const RoadNameLabel& n : Names()) {
      EXPECT_TRUE(n.rect.left >= 0 && n.rect.top >= 0 && n.rect.right <= 480 && n.rect.bottom <= 272) << n;
    }
  }
}

TEST_F(RoadNameTest, CandidateWeightsAreClearedAfterAFrame) {
  AddNamedRoad(-100, 0, 100, 0, "Long Road");
  AddNamedRoad(-100, 50, 100, 50, "Other Road");
  ASSERT_GT(DrawAll(), 0);
  ASSERT_EQ(renderer.NameCandidates().size(), 2u);
  for (const NameCandidate& c : renderer.NameCandidates()) {
    EXPECT_EQ(c.total, 0u);
    EXPECT_EQ(c.best, 0u);
  }
}

TEST_F(RoadNameTest, NamesKeepTheirPlaceWhileTheMapMoves) {
  AddNamedRoad(-150, 0, 150, 0, "Long Road");
  AddNamedRoad(-150, 60, 150, 60, "Other Road");
  ASSERT_GT(DrawAll(), 0);
  const std::vector<RoadNameLabel> before = Names();
  ASSERT_EQ(before.size(), 2u);
  // The view moves 3 pixels east and 2 north; the roads stay where they are on the map.
  frame.settings.centreX += 3;
  frame.settings.centreY += 2;
  ASSERT_GT(DrawAll(), 0);
  ASSERT_EQ(Names().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Names()[i].anchorX, before[i].anchorX) << "the same anchor, not a new choice";
    EXPECT_EQ(Names()[i].anchorY, before[i].anchorY);
    EXPECT_EQ(Names()[i].rect.left, before[i].rect.left - 3);
    EXPECT_EQ(Names()[i].rect.top, before[i].rect.top + 2);
  }
}

TEST_F(RoadNameTest, TiltedNamesLieFlatAndSteepRoadsGetNoNewName) {
  frame.settings.perspective = 1;
  // Find two short roads south of the centre (in the lower part of the tilted view) whose screen
  // angles are about 10 and 30 degrees.
  int gentle = -1, steep = -1;
  for (int dy = 0; dy <= 120 && (gentle < 0 || steep < 0); ++dy) {
    const float a = TiltedAngle(-60, -60 - dy / 2, 60, -60 + dy / 2);
    if (gentle < 0 && a > 8 && a < 12) gentle = dy;
    if (steep < 0 && a > 28 && a < 32) steep = dy;
  }
  ASSERT_GE(gentle, 0);
  ASSERT_GE(steep, 0);
  AddNamedRoad(-60, -60 - steep / 2, 60, -60 + steep / 2, "Steep Road");
  ASSERT_GT(DrawAll(), 0);
  EXPECT_TRUE(Names().empty()) << "30 degrees is too steep for a new name";

  // A name placed at 10 degrees stays while the turning view brings its road to 30 degrees, and
  // goes beyond 45.
  Out().features.Clear();
  Out().points.Clear();
  AddNamedRoad(-60, -60 - gentle / 2, 60, -60 + gentle / 2, "Turning Road");
  ASSERT_GT(DrawAll(), 0);
  ASSERT_EQ(Names().size(), 1u);
  EXPECT_FLOAT_EQ(Names()[0].angle, 0.0f) << "flat in the tilted view";
  const int kept = HeadingTurningTo(gentle, 28, 40);
  const int dropped = HeadingTurningTo(gentle, 47, 90);
  ASSERT_GE(kept, 0);
  ASSERT_GE(dropped, 0);
  frame.settings.heading = static_cast<std::int16_t>(kept);
  ASSERT_GT(DrawAll(), 0);
  EXPECT_EQ(Names().size(), 1u) << "kept up to 45 degrees";
  frame.settings.heading = static_cast<std::int16_t>(dropped);
  ASSERT_GT(DrawAll(), 0);
  EXPECT_TRUE(Names().empty()) << "dropped beyond 45 degrees";
}

// Names the screen spells otherwise than the map (a road's number joined to its name by the
// map's backslash, letters the active code page lacks) are kept from frame to frame like any
// other: at their anchor while more of their road comes into view, and in the tilted view while
// the turning view brings their road up to 45 degrees; they are drawn in the screen's spelling.
TEST_F(RoadNameTest, NamesSpeltForTheScreenAreKeptLikeAnyOther) {
  const struct {
    unsigned codePage;
    const char* name;   // as the map holds it
    const char* shown;  // as the screen draws it
  } cases[] = {
      {ce::kCodePageWesternEurope, "DEMMINER STRA\xDF" "E", "DEMMINER STRA\xDF" "E"},
      {ce::kCodePageWesternEurope, "B96\\FRIEDRICH-ENGELS-RING", "B96 FRIEDRICH-ENGELS-RING"},
      {ce::kCodePageCyrillic, "WOLDEGKER STRA\xDF" "E", "WOLDEGKER STRASSE"},
      {ce::kCodePageGreek, "M\xDCRITZPLATZ", "MUERITZPLATZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.codePage << " " << c.shown);
    const CodePageForTest page(c.codePage);
    ASSERT_TRUE(page.Ok());
    frame.settings.perspective = 0;
    frame.settings.heading = 0;
    frame.settings.centreX = 100000;
    frame.settings.centreY = 200000;
    buffers.placement.roadNames.clear();
    Out().features.Clear();
    Out().points.Clear();
    buffers.GetBlockSet()->nameLabels.Clear();

    // The road's western part; as the view moves east its longer eastern part comes in, whose
    // middle would be a new name's anchor.
    AddNamedRoad(-100, 0, 0, 0, c.name);
    canvas.Clear();
    ASSERT_GT(DrawAll(), 0);
    ASSERT_EQ(Names().size(), 1u);
    const RoadNameLabel first = Names()[0];
    EXPECT_EQ(DrawnNames(), std::vector<std::string>{c.shown});
    frame.settings.centreX += 3;
    AddNamedRoad(-3, 0, 197, 0, c.name);
    canvas.Clear();
    ASSERT_GT(DrawAll(), 0);
    ASSERT_EQ(Names().size(), 1u);
    EXPECT_EQ(Names()[0].anchorX, first.anchorX) << "placed anew at " << Names()[0];
    EXPECT_EQ(Names()[0].rect.left, first.rect.left - 3) << Names()[0];
    EXPECT_EQ(DrawnNames(), std::vector<std::string>{c.shown});

    // Tilted: placed at 10 degrees, still shown at 30.
    frame.settings.perspective = 1;
    frame.settings.centreX = 100000;
    const int gentle = GentleRise();
    ASSERT_GE(gentle, 0);
    const int turned = HeadingTurningTo(gentle, 28, 40);
    ASSERT_GE(turned, 0);
    buffers.placement.roadNames.clear();
    Out().features.Clear();
    Out().points.Clear();
    AddNamedRoad(-60, -60 - gentle / 2, 60, -60 + gentle / 2, c.name);
    ASSERT_GT(DrawAll(), 0);
    ASSERT_EQ(Names().size(), 1u);
    frame.settings.heading = static_cast<std::int16_t>(turned);
    canvas.Clear();
    ASSERT_GT(DrawAll(), 0);
    EXPECT_EQ(Names().size(), 1u) << "gone at 30 degrees";
    EXPECT_EQ(DrawnNames(), std::vector<std::string>{c.shown});
  }
}

}  // namespace
