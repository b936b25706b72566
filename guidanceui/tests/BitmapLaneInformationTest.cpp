// The lanes from skin masks, made by the program's element factory in a fixture form: the row of
// separators and arrows in its three passes (read from a recording drawing), the window of lanes
// that fits, one repaint per lane update of the writer thread, and reviewed rows of the default
// skin's lane masks tinted as in a German B-road signpost.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/CriticalSection.h"
#include "guidanceui/BitmapLaneInformation.h"
#include "guidanceui/GuidanceElementMakers.h"
#include "mapview/GpsStatusObservable.h"
#include "platform/MessageLoop.h"
#include "support/CountingRepaints.h"
#include "support/GuidanceFormFixture.h"
#include "support/IconSheet.h"
#include "support/MaskSkin.h"
#include "support/RecordingMaskDrawing.h"
#include "tools/skingen/ManoeuvreMaskArtwork.h"

namespace {

// Arrows 10 wide, separators 2 and the more-lanes sign 6.
inline const char kSmallParts[] =
    "NumberOfLegs : 16; InlineArrowBitmap : \"LaneIn.png,0,0,10,20\"; OutlineArrowBitmap : \"LaneOut.png,0,0,10,20\"; "
    "SeparatorLeftBitmap : \"Parts.png,0,0,2,20\"; SeparatorMiddleBitmap : \"Parts.png,2,0,2,20\"; "
    "SeparatorRightBitmap : \"Parts.png,4,0,2,20\"; MoreLaneBitmap : \"Parts.png,6,0,6,20\"; "
    "ArrowColor : 10,20,30; bgcolor : 250,240,0; bgmode : opaque;";

std::string LaneForms() {
  const std::string parts(kSmallParts);
  // The sections in the order the skin language has them: fonts, defines, forms.
  return R"(Fonts { 0 : "Tahoma,12"; }
)" + DefaultMaskDefines() + R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  Lanes
  {
    coordinates : 0,40,320,160; bgcolor : 255,255,255; bgmode : opaque;
    Wide { class : BitmapLaneInformation; id : 1; coordinates : 4,4,200,20; )" + parts + R"( }
    Narrow { class : BitmapLaneInformation; id : 2; coordinates : 4,30,40,20; )" + parts + R"( }
    NoArrows { class : BitmapLaneInformation; id : 3; coordinates : 4,56,200,20; NumberOfLegs : 16; SeparatorLeftBitmap : "Parts.png,0,0,2,20"; }
    Row
    {
      class : BitmapLaneInformation; id : 4; coordinates : 0,80,160,32; bgcolor : 255,204,0; bgmode : opaque;
      NumberOfLegs : $biLegs$; InlineArrowBitmap : $blInline$; OutlineArrowBitmap : $blOutline$;
      SeparatorLeftBitmap : $blSepLeft$; SeparatorMiddleBitmap : $blSepMiddle$; SeparatorRightBitmap : $blSepRight$;
      MoreLaneBitmap : $blMore$;
    }
    NarrowRow
    {
      class : BitmapLaneInformation; id : 5; coordinates : 0,120,100,32; bgcolor : 255,204,0; bgmode : opaque;
      NumberOfLegs : $biLegs$; InlineArrowBitmap : $blInline$; OutlineArrowBitmap : $blOutline$;
      SeparatorLeftBitmap : $blSepLeft$; SeparatorMiddleBitmap : $blSepMiddle$; SeparatorRightBitmap : $blSepRight$;
      MoreLaneBitmap : $blMore$;
    }
  }
}
)";
}

// Lane items (lane, direction) and the route's direction.
struct LaneState {
  const char* name;
  std::vector<LaneItem> items;
  std::uint8_t recommended = 8;
};

class BitmapLaneInformationTest : public GuidanceFormFixture {
 protected:
  void WriteMasks() {
    const std::string skins = device_.HostFolder() + "/Skins";
    std::filesystem::create_directories(skins);
    ASSERT_TRUE(WriteDefaultMasks(skins));
    ASSERT_TRUE(WriteMaskPng(DrawLaneArrowStrip(LaneArrow::kInline, 10, 20).get(), skins + "/LaneIn.png"));
    ASSERT_TRUE(WriteMaskPng(DrawLaneArrowStrip(LaneArrow::kOutline, 10, 20).get(), skins + "/LaneOut.png"));
    ASSERT_TRUE(WriteMaskPng(DrawLaneParts(2, 6, 20).get(), skins + "/Parts.png"));
    forms_ = LaneForms();
  }

  void OpenLanes() {
    WriteMasks();
    SkinHost& host = MakeGuidanceHost(forms_.c_str(), [this](AppElementFactory& factory) {
      AddGuidanceElementMakers(factory, sources_);
    });
    ASSERT_TRUE(host.OpenForm("Lanes", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    for (int id = 1; id <= 5; ++id) {
      lanes_[id] = dynamic_cast<BitmapLaneInformation*>(host.FindElement("Lanes", id));
      ASSERT_NE(lanes_[id], nullptr) << id;
    }
  }

  GpsStatusObservable& Status() { return sources_.GetGpsStatusModel().GetObservable(); }

  void Show(const LaneState& state) {
    GpsStatusObservable& status = Status();
    {
      LockGuard guard(status.GetLock());
      status.SetStatus(GpsStatusObservable::kManoeuvre);
      status.SetRecommendedLaneDirection(state.recommended);
      if (state.items.empty()) {
        status.ClearLanes();
      } else {
        status.SetLanes(state.items);
      }
      status.SetChanged(true);
    }
    status.NotifyObservers();
  }

  std::vector<std::string> Drawn(int id, const LaneState& state) {
    Show(state);
    BitmapLaneInformation* lanes = lanes_[id];
    RecordingMaskDrawing drawing;
    drawing.Name(lanes->GetInlineArrows(), "in");
    drawing.Name(lanes->GetOutlineArrows(), "out");
    drawing.Name(lanes->GetPart("SeparatorLeftBitmap"), "left");
    drawing.Name(lanes->GetPart("SeparatorMiddleBitmap"), "middle");
    drawing.Name(lanes->GetPart("SeparatorRightBitmap"), "right");
    drawing.Name(lanes->GetPart("MoreLaneBitmap"), "more");
    lanes->PaintWith(drawing);
    return drawing.calls;
  }

  std::string forms_;
  BitmapLaneInformation* lanes_[6] = {};
};

// Lanes 4 to 0 from the left: left, straight, straight, straight or right, right.
const std::vector<LaneItem> kFiveLanes = {{4, 4, 0}, {3, 8, 0}, {2, 8, 0}, {1, 8, 0}, {1, 12, 0}, {0, 12, 0}};
const std::vector<LaneItem> kThreeLanes = {{2, 8, 0}, {1, 8, 0}, {1, 12, 0}, {0, 12, 0}};

TEST_F(BitmapLaneInformationTest, ThreePassesFramedArrowsAndTheRoutesDirectionSolid) {
  OpenLanes();
  const std::string arrow = "tint 10,20,30";
  const std::string inside = "tint 250,240,0";
  // Lane 1 overlays its straight and right arrows; only the right arrows are drawn again.
  EXPECT_EQ(Drawn(1, {"three lanes", kThreeLanes, 12}),
            (std::vector<std::string>{arrow, "left +0,0", "out 8 +2,0", "middle +12,0", "out 12 +14,0", "out 8 +14,0",
                                      "middle +24,0", "out 12 +26,0", "right +36,0",  //
                                      inside, "in 8 +2,0", "in 12 +14,0", "in 8 +14,0", "in 12 +26,0",  //
                                      arrow, "out 12 +14,0", "out 12 +26,0"}));

  // One lane, or none, draws nothing, not even the separators; nor do elements without arrows.
  const LaneState nothing[] = {
      {"one lane", {{1, 8, 0}, {1, 12, 0}}, 8},
      {"no lanes", {}, 8},
  };
  for (const LaneState& state : nothing) {
    SCOPED_TRACE(state.name);
    EXPECT_TRUE(Drawn(1, state).empty());
  }
  EXPECT_TRUE(Drawn(3, {"no arrows", kThreeLanes, 12}).empty());
}

TEST_F(BitmapLaneInformationTest, ARowThatDoesNotFitShowsTheRoutesSideAndTheMoreLanesSign) {
  OpenLanes();
  // 40 pixels hold two lanes of 10 with their separators beside the sign: the right two when the
  // route goes right, the left two when it goes left. The lanes left out take no room.
  const struct {
    LaneState state;
    std::vector<std::string> outlines;  // the first pass
  } cases[] = {
      {{"right", kFiveLanes, 12}, {"more +0,0", "middle +6,0", "out 12 +8,0", "out 8 +8,0", "middle +18,0",
                                   "out 12 +20,0", "right +30,0"}},
      {{"left", kFiveLanes, 4}, {"left +0,0", "out 4 +2,0", "middle +12,0", "out 8 +14,0", "middle +24,0",
                                 "more +26,0"}},
      {{"straight", kFiveLanes, 8}, {"left +0,0", "out 4 +2,0", "middle +12,0", "out 8 +14,0", "middle +24,0",
                                     "more +26,0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state.name);
    std::vector<std::string> calls = Drawn(2, c.state);
    ASSERT_GT(calls.size(), c.outlines.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.begin() + 1 + static_cast<long>(c.outlines.size())),
              c.outlines);
  }
}

using CountingLanes = CountingRepaints<BitmapLaneInformation>;

TEST_F(BitmapLaneInformationTest, EachLaneUpdateOfTheWriterThreadPostsOneRepaint) {
  WriteMasks();
  std::vector<CountingLanes*> made;
  SkinHost& host = MakeGuidanceHost(forms_.c_str(), [&](AppElementFactory& factory) {
    factory.AddElementMaker("BitmapLaneInformation", [&](SkinNode* node, AppElementFactory&) -> SkinElement* {
      auto* lanes = new CountingLanes(node);
      lanes->SetObservable(&sources_.GetGpsStatusModel().GetObservable());
      made.push_back(lanes);
      return lanes;
    });
  });
  ASSERT_TRUE(host.OpenForm("Lanes", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  ASSERT_EQ(made.size(), 5u);
  ce::RunUntilIdle();
  for (CountingLanes* lanes : made) lanes->repaints = 0;
  constexpr int kUpdates = 12;
  SnapshotValues values;
  values.guidanceRunning = 1;
  values.manoeuvreArms = 0x1111;
  values.manoeuvreFamily = 1;
  values.manoeuvreExit = 12;
  values.hasLanes = 1;
  values.laneExitBase = 12;
  for (int i = 0; i < kUpdates; ++i) {
    // Only the lanes change.
    values.lanes = {{2, static_cast<std::uint8_t>(i % 2 == 0 ? 8 : 4), 0}, {1, 8, 0}, {0, 12, 0}};
    writer_.Write(values);
    if (i % 3 == 0) ce::RunUntilIdle();
  }
  writer_.Write(values);  // the same again: no change, no repaint
  ce::RunUntilIdle();
  for (CountingLanes* lanes : made) EXPECT_EQ(lanes->repaints, kUpdates);
}

// The default skin's lane masks at the large size: the arrow colour black and the inside the
// yellow of a German B-road signpost, as its container sets them.
TEST_F(BitmapLaneInformationTest, ReviewedRowsOfTheDefaultSkinsLanes) {
  OpenLanes();
  for (int id : {4, 5}) {
    lanes_[id]->colours[0].SetRgba(0, 0, 0, 255);
    lanes_[id]->colours[2].SetRgba(255, 204, 0, 255);
  }
  const struct {
    int id;
    LaneState state;
  } rows[] = {
      {4, {"three lanes, right", kThreeLanes, 12}},
      {4, {"five lanes, straight", kFiveLanes, 8}},
      {4, {"five lanes, left", kFiveLanes, 4}},
      {5, {"five lanes, narrow, right", kFiveLanes, 12}},
      {5, {"five lanes, narrow, left", kFiveLanes, 4}},
  };
  IconSheet sheet(160, 32, 1);
  for (const auto& row : rows) {
    Show(row.state);
    ce::RunUntilIdle();
    sheet.AddScreenTile(lanes_[row.id]->GetScreenX(), lanes_[row.id]->GetScreenY());
  }
  EXPECT_EQ(sheet.Differences("bitmap_lanes.png"), 0);
}

}  // namespace
