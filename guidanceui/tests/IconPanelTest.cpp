// The manoeuvre icon drawn from primitives, made by the program's element factory in a fixture
// form: its lengths and drawing choices read from a recording drawing, one repaint per update of
// a writer thread, and reviewed pictures at 60 and 120 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <tuple>
#include <string>
#include <vector>

#include "foundation/CriticalSection.h"
#include "guidanceui/GuidanceElementMakers.h"
#include "guidanceui/IconPanel.h"
#include "mapview/GpsStatusObservable.h"
#include "platform/MessageLoop.h"
#include "graphics/surface/Surface.h"
#include "platform/Png.h"
#include "support/CountingRepaints.h"
#include "support/GuidanceFormFixture.h"
#include "support/IconStates.h"
#include "support/IconSheet.h"
#include "support/RecordingDrawing.h"
#include "tools/skingen/SkinArtwork.h"

namespace {

inline const char kIconForms[] = R"(Fonts { 0 : "Tahoma,12"; }
Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  Icons
  {
    coordinates : 0,40,320,160; bgcolor : 255,255,255; bgmode : opaque;
    Icon60 { class : IconPanel; id : 1; coordinates : 4,4,60,60; destreached : "destreached.png,0,0,40,40,10,10"; }
    Icon40 { class : IconPanel; id : 2; coordinates : 70,4,40,40; }
    Icon120 { class : IconPanel; id : 3; coordinates : 120,4,120,120; destreached : "destreached.png,0,0,40,40,40,40"; }
    Stubs { class : IconPanel; id : 4; coordinates : 250,4,60,60; ShowSS : 1; }
    Bordered { class : IconPanel; id : 5; coordinates : 250,80,60,60; border : 3; }
  }
}
)";

// The default skin's arrival flag, 40 x 40 pixels.
bool WriteFlag(const std::string& path) {
  SurfacePtr flag = DrawDestinationFlag(40);
  return flag != nullptr && ce::WriteBitmapPng(flag->GetBitmapHandle(), path);
}

class IconPanelTest : public GuidanceFormFixture {
 protected:
  void OpenIcons() {
    std::filesystem::create_directories(device_.HostFolder() + "/Skins");
    ASSERT_TRUE(WriteFlag(device_.HostFolder() + "/Skins/destreached.png"));
    SkinHost& host = MakeGuidanceHost(kIconForms, [this](AppElementFactory& factory) {
      AddGuidanceElementMakers(factory, sources_);
    });
    ASSERT_TRUE(host.OpenForm("Icons", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    for (int id = 1; id <= 5; ++id) {
      icons_[id] = dynamic_cast<IconPanel*>(host.FindElement("Icons", id));
      ASSERT_NE(icons_[id], nullptr) << id;
    }
  }

  GpsStatusObservable& Status() { return sources_.GetGpsStatusModel().GetObservable(); }

  void Show(const IconState& state) { ShowIconState(Status(), state); }

  std::vector<std::string> Drawn(int id, const IconState& state) {
    Show(state);
    RecordingDrawing drawing;
    icons_[id]->PaintWith(drawing);
    return drawing.calls;
  }

  IconPanel* icons_[6] = {};
};

TEST_F(IconPanelTest, LengthsDeriveFromTheHeight) {
  OpenIcons();
  const IconGeometry& g60 = icons_[1]->GetGeometry();
  EXPECT_EQ(g60.H, 60);
  EXPECT_EQ(g60.Hp, 61);
  EXPECT_EQ(g60.W, 6);
  EXPECT_EQ(g60.A, 4);
  EXPECT_EQ(g60.T(), 4);
  EXPECT_EQ(g60.u(), 2);
  EXPECT_EQ(g60.R(), 7);
  const IconGeometry& g40 = icons_[2]->GetGeometry();
  EXPECT_EQ(g40.W, 4);
  EXPECT_EQ(g40.A, 3);
  EXPECT_EQ(g40.JunctionW(), 5);
  EXPECT_EQ(g40.RampA(), 2);
  const IconGeometry& bordered = icons_[5]->GetGeometry();
  EXPECT_EQ(bordered.H, 54);
  EXPECT_EQ(bordered.x1, 3);
  EXPECT_EQ(bordered.y2, 57);

  // The same lengths in what the icon draws. The junction's node has the road half-width (the
  // margin rule widens it at 40 pixels); its centre is the middle pixel of the rectangle.
  auto has = [](const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };
  const IconState crossing = Junction("crossing", 0x1111, 12);
  EXPECT_TRUE(has(Drawn(1, crossing), "circle 29,29 6"));
  EXPECT_TRUE(has(Drawn(2, crossing), "circle 19,19 5"));
  // Roundabouts: the ring's outer radius with a pen as wide as the ring, 20 and 8 counter-
  // clockwise, 22 and 10 clockwise.
  std::vector<std::string> ccw = Drawn(1, Roundabout("ccw", GpsStatusObservable::kRoundaboutCounterClockwise, 5));
  EXPECT_TRUE(has(ccw, "pen 13 112,112,112"));
  EXPECT_TRUE(has(ccw, "circle 30,30 20"));
  EXPECT_TRUE(has(ccw, "pen 8 0,0,0")) << "the path is 2A wide";
  std::vector<std::string> cw = Drawn(1, Roundabout("cw", GpsStatusObservable::kRoundaboutClockwise, 5));
  EXPECT_TRUE(has(cw, "circle 30,30 22"));
  // The ring's lane centre lies at ri + W: leg 8 (straight up) meets it at 30 - (10 + 6).
  EXPECT_TRUE(has(Drawn(1, Roundabout("cw", GpsStatusObservable::kRoundaboutClockwise, 8)), "circle 30,14 4"));
  // Homing: head half-width c 13 at a 7 above the centre, tip bb 22 above, shaft e 5, notch f 17.
  EXPECT_EQ(Drawn(1, Homing("north", 0)).back(),
            "polygon (17,23) (30,8) (43,23) (35,23) (35,52) (30,47) (25,52) (25,23)");
  // Pre-announcement: the road 15 either side of the centre, the head 2v wide with its tip 5v up.
  std::vector<std::string> straight = Drawn(1, Announced("straight", 0));
  EXPECT_TRUE(has(straight, "rect 14,-1,44,62"));
  EXPECT_EQ(straight.back(),
            "polygon (34,62) (34,39) (34,29) (34,19) (39,19) (29,4) (19,19) (24,19) (24,29) (24,39) (24,62)");
}

TEST_F(IconPanelTest, TheStatusAndTheManoeuvreChooseTheDrawing) {
  OpenIcons();
  // Leg mask 0x0101: straight on is the pre-announcement's arrow, turning back a junction.
  std::vector<std::string> straight = Drawn(1, Junction("straight", 0x0101, 8));
  EXPECT_EQ(straight.back().rfind("polygon", 0), 0u);
  EXPECT_EQ(std::count(straight.back().begin(), straight.back().end(), '('), 11);
  EXPECT_TRUE(RecordingDrawing{}.calls.empty());
  std::vector<std::string> back = Drawn(1, Junction("back", 0x0101, 0));
  EXPECT_NE(std::find(back.begin(), back.end(), "circle 29,29 6"), back.end()) << "the junction's node";

  // Turning back shifts the outgoing arrow by A, the other way with left-hand traffic: the elbow
  // shows it (centre moved by A / 2, radius A + A / 2).
  IconState turn = Junction("turn back", 0x1111, 0);
  EXPECT_EQ(Drawn(1, turn).back(), "circle 27,29 6");
  turn.leftHand = true;
  EXPECT_EQ(Drawn(1, turn).back(), "circle 31,29 6");
  IconState left = Junction("left", 0x1111, 4);
  EXPECT_EQ(Drawn(1, left).back(), "circle 29,29 4");

  // A junction of the approach alone: the U-turn figure, its head (the first polygon) under the
  // left bar, or under the right bar with left-hand traffic.
  IconState uturn = Junction("u-turn", 0x0001, 8);
  auto head = [&](const IconState& state) {
    std::vector<std::string> polygons;
    RecordingDrawing drawing;
    Show(state);
    icons_[1]->PaintWith(drawing);
    return drawing.Starting("polygon").front();
  };
  EXPECT_EQ(head(uturn), "polygon (15,43) (27,43) (21,49)");
  uturn.leftHand = true;
  EXPECT_EQ(head(uturn), "polygon (43,43) (31,43) (37,49)");

  // Homing turns in steps of 15 degrees, truncated towards zero.
  EXPECT_EQ(Drawn(1, Homing("29", 29)), Drawn(1, Homing("15", 15)));
  EXPECT_EQ(Drawn(1, Homing("-29", -29)), Drawn(1, Homing("-15", -15)));
  EXPECT_NE(Drawn(1, Homing("15", 15)), Drawn(1, Homing("0", 0)));

  // Side-street stubs: only where ShowSS is "1", and only for bits 6 and 7.
  IconState sides = Junction("sides", 0x0101 | 0x1000, 12);
  sides.sideLeft = 0x40;
  sides.sideRight = 0x80;
  RecordingDrawing stubs;
  Show(sides);
  icons_[4]->PaintWith(stubs);
  EXPECT_EQ(stubs.Starting("line"), (std::vector<std::string>{"line 23,57 13,57", "line 35,49 45,49"}));
  RecordingDrawing plain;
  icons_[1]->PaintWith(plain);
  EXPECT_TRUE(plain.Starting("line").empty());
  sides.sideLeft = 0x3F;
  sides.sideRight = 0x01;
  RecordingDrawing lowBits;
  Show(sides);
  icons_[4]->PaintWith(lowBits);
  EXPECT_TRUE(lowBits.Starting("line").empty());

  // The arrival: the bitmap alone, and nothing at all without one.
  IconState arrived{"arrived"};
  arrived.status = GpsStatusObservable::kDestinationReached;
  EXPECT_EQ(Drawn(1, arrived), std::vector<std::string>{"bitmap destreached.png,0,0,40,40,10,10"});
  EXPECT_TRUE(Drawn(2, arrived).empty());
  // Guidance without a manoeuvre draws nothing.
  IconState nothing{"nothing"};
  nothing.status = GpsStatusObservable::kNothing;
  EXPECT_TRUE(Drawn(1, nothing).empty());
}

// The points of a recorded polygon.
std::vector<SkinPoint> Points(const std::string& polygon) {
  std::vector<SkinPoint> points;
  std::size_t at = 0;
  while ((at = polygon.find('(', at)) != std::string::npos) {
    SkinPoint p;
    std::sscanf(polygon.c_str() + at, "(%d,%d)", &p.x, &p.y);
    points.push_back(p);
    ++at;
  }
  return points;
}

TEST_F(IconPanelTest, RampsAreWideWhenFewAndOnlyTheExitIsWideAmongMany) {
  OpenIcons();
  struct Case {
    IconState state;
    std::vector<int> thickness;  // of the ramps from the lowest, in W
    int firstX;                  // the ramps' left (right layout) or right edge
  };
  const Case cases[] = {
      {Ramps("right, two ramps", 0x0C01, 10), {2, 2}, 48},
      {Ramps("right, three ramps", 0x0E01, 10), {1, 2, 1}, 48},
      {Ramps("right, four ramps", 0x0F01, 9), {1, 1, 2, 1}, 48},
      {Ramps("left, two ramps", 0x0007, 2), {2, 2}, 12},
      {Ramps("left, four ramps", 0x001F, 5), {1, 1, 1, 1}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state.name);
    const std::vector<std::string> polygons = [&] {
      RecordingDrawing drawing;
      Show(c.state);
      icons_[1]->PaintWith(drawing);
      return drawing.Starting("polygon");
    }();
    ASSERT_FALSE(polygons.empty());
    const std::vector<SkinPoint> street = Points(polygons.front());
    const std::size_t k = c.thickness.size();
    ASSERT_GE(street.size(), 10 + 4 * k);
    for (std::size_t i = 0; i < k; ++i) {
      const SkinPoint* ramp = &street[street.size() - 4 * (k - i)];
      EXPECT_EQ(ramp[0].y - ramp[3].y, c.thickness[i] * 6) << "ramp " << i;
      EXPECT_EQ(ramp[0].x, c.firstX);
      EXPECT_EQ(ramp[0].y - ramp[1].y, 61 / 2) << "rising by half the width";
    }
  }
  // Without a ramp only the background.
  EXPECT_EQ(Drawn(1, Ramps("no ramps", 0x0001, 9)), (std::vector<std::string>{"pen none", "brush 90,130,255", "rect 0,0,60,60"}));
}

using CountingIconPanel = CountingRepaints<IconPanel>;

TEST_F(IconPanelTest, EachUpdateOfTheWriterThreadPostsOneRepaint) {
  std::vector<CountingIconPanel*> made;
  SkinHost& host = MakeGuidanceHost(kIconForms, [&](AppElementFactory& factory) {
    factory.AddElementMaker("IconPanel", [&](SkinNode* node, AppElementFactory&) -> SkinElement* {
      auto* panel = new CountingIconPanel(node);
      panel->SetObservable(&sources_.GetGpsStatusModel().GetObservable());
      made.push_back(panel);
      return panel;
    });
  });
  ASSERT_TRUE(host.OpenForm("Icons", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  ASSERT_EQ(made.size(), 5u);
  ce::RunUntilIdle();
  for (CountingIconPanel* panel : made) panel->repaints = 0;
  constexpr int kUpdates = 12;
  SnapshotValues values;
  values.guidanceRunning = 1;
  values.manoeuvreArms = 0x1111;
  values.manoeuvreFamily = 1;
  for (int i = 0; i < kUpdates; ++i) {
    values.manoeuvreExit = static_cast<std::int8_t>(i % 2 == 0 ? 4 : 12);
    writer_.Write(values);
    // Painting on this thread while the writer's thread updates.
    if (i % 3 == 0) ce::RunUntilIdle();
  }
  writer_.Write(values);  // the same again: no change, no repaint
  ce::RunUntilIdle();
  for (CountingIconPanel* panel : made) EXPECT_EQ(panel->repaints, kUpdates);
}

TEST_F(IconPanelTest, ReviewedPicturesAt60And120Pixels) {
  OpenIcons();
  const IconState states[] = {
      Junction("legs 4, 8, 12: exit 4", 0x1111, 4),
      Junction("legs 4, 8, 12: exit 8", 0x1111, 8),
      Junction("legs 4, 8, 12: exit 12", 0x1111, 12),
      Junction("five legs: exit 10", 0x2449, 10),
      Junction("u-turn", 0x0001, 8),
      Roundabout("counter-clockwise, exit 0", GpsStatusObservable::kRoundaboutCounterClockwise, 0),
      Roundabout("counter-clockwise, exit 5", GpsStatusObservable::kRoundaboutCounterClockwise, 5),
      Roundabout("counter-clockwise, exit 11", GpsStatusObservable::kRoundaboutCounterClockwise, 11),
      Roundabout("clockwise, exit 0", GpsStatusObservable::kRoundaboutClockwise, 0),
      Roundabout("clockwise, exit 5", GpsStatusObservable::kRoundaboutClockwise, 5),
      Roundabout("clockwise, exit 11", GpsStatusObservable::kRoundaboutClockwise, 11),
      Announced("keep left", 5),
      Announced("keep right", 2),
      Announced("straight on", 0),
      Homing("homing 0", 0),
      Homing("homing 45", 45),
      Homing("homing 190", 190),
      IconState{"arrived", GpsStatusObservable::kDestinationReached},
      Ramps("right, two ramps: exit 6", 0x0A41, 6),
      Ramps("right, two ramps: exit 7", 0x0A41, 7),
      Ramps("right, two ramps: exit 9", 0x0A41, 9),
      Ramps("right, four ramps: exit 6", 0x0F41, 6),
      Ramps("right, four ramps: exit 7", 0x0F41, 7),
      Ramps("right, four ramps: exit 9", 0x0F41, 9),
      Ramps("left, two ramps: exit 2", 0x002B, 2),
      Ramps("left, two ramps: exit 5", 0x002B, 5),
      Ramps("left, four ramps: exit 2", 0x003F, 2),
      Ramps("left, four ramps: exit 5", 0x003F, 5),
  };
  for (const auto& [id, size, golden] : {std::tuple{1, 60, "icons_60.png"}, std::tuple{3, 120, "icons_120.png"}}) {
    SCOPED_TRACE(golden);
    IconSheet sheet(size, size, 6);
    for (const IconState& state : states) {
      Show(state);
      ce::RunUntilIdle();
      sheet.AddScreenTile(icons_[id]->GetScreenX(), icons_[id]->GetScreenY());
    }
    EXPECT_EQ(sheet.Differences(golden), 0);
  }
}

}  // namespace
