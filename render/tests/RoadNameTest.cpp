// Road names: gathered while the roads are drawn, placed without overlap after the geometry, kept
// in place while the map moves, flat in the tilted view, and only close in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/MapRenderer.h"
#include "render/PerspectiveView.h"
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
  int kept = -1, dropped = -1;
  for (int heading = 1; heading < 80 && dropped < 0; ++heading) {
    frame.settings.heading = static_cast<std::int16_t>(heading);
    const float a = TiltedAngle(-60, -60 - gentle / 2, 60, -60 + gentle / 2);
    if (kept < 0 && a > 28 && a < 40) kept = heading;
    if (a > 47) dropped = heading;
  }
  ASSERT_GE(kept, 0);
  ASSERT_GE(dropped, 0);
  frame.settings.heading = static_cast<std::int16_t>(kept);
  ASSERT_GT(DrawAll(), 0);
  EXPECT_EQ(Names().size(), 1u) << "kept up to 45 degrees";
  frame.settings.heading = static_cast<std::int16_t>(dropped);
  ASSERT_GT(DrawAll(), 0);
  EXPECT_TRUE(Names().empty()) << "dropped beyond 45 degrees";
}

}  // namespace
