// The manoeuvre icon composed from skin masks, made by the program's element factory in a fixture
// form: the lists it cuts from strips and numbered entries, what it blends in which tint for each
// manoeuvre (read from a recording drawing), a 24-bit strip that the canvas refuses to blend, and
// reviewed pictures of the default skin's icon tinted as in a German B-road signpost.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/CriticalSection.h"
#include "graphics/surface/Surface.h"
#include "guidanceui/BitmapIconPanel.h"
#include "guidanceui/GuidanceElementMakers.h"
#include "mapview/GpsStatusObservable.h"
#include "platform/MessageLoop.h"
#include "platform/Png.h"
#include "platform/Screen.h"
#include "skin/BitmapReference.h"
#include "support/GuidanceFormFixture.h"
#include "support/IconSheet.h"
#include "support/IconStates.h"
#include "support/MaskSkin.h"
#include "support/RecordingMaskDrawing.h"
#include "tools/skingen/ManoeuvreMaskArtwork.h"
#include "tools/skingen/SkinArtwork.h"

namespace {

using S = GpsStatusObservable;

// Strips of 16 tiles of 20 x 20; the pictures are tiles of one image in the order of IconPicture.
inline const char kAllStrips[] =
    "NumberOfLegs : 16; JunctionBitmap : \"Arrows20.png,0,0,20,20\"; JunctionLegsBitmap : \"Roads20.png,0,0,20,20\"; "
    "RoundAboutRightBitmap : \"Ccw20.png,0,0,20,20\"; RoundAboutLeftBitmap : \"Cw20.png,0,0,20,20\"; "
    "RoundAboutLegsBitmap : \"RingRoads20.png,0,0,20,20\"; HomingBitmap : \"Homing20.png,0,0,20,20\"; "
    "DestReached : \"Pictures20.png,0,0,20,20\"; UturnLeftBitmap : \"Pictures20.png,0,20,20,20\"; "
    "UturnRightBitmap : \"Pictures20.png,0,40,20,20\"; PreAnnounceLeftBitmap : \"Pictures20.png,0,60,20,20\"; "
    "PreAnnounceRightBitmap : \"Pictures20.png,0,80,20,20\"; RoundAboutCircleBitmap : \"Pictures20.png,0,100,20,20\"; "
    "RoundAboutLeftUturnBitmap : \"Pictures20.png,0,120,20,20\"; RoundAboutRightUturnBitmap : \"Pictures20.png,0,140,20,20\";";

std::string IconForms() {
  // The sections in the order the skin language has them: fonts, defines, forms.
  return R"(Fonts { 0 : "Tahoma,12"; }
)" + DefaultMaskDefines() + R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  Icons
  {
    coordinates : 0,40,320,160; bgcolor : 255,255,255; bgmode : opaque;
    Strips { class : BitmapIconPanel; id : 1; coordinates : 4,4,20,20; )" +
         std::string(kAllStrips) + R"( JunctionBitmapOffset : "3,4"; StreetColor : 200,200,200; ArrowColor : 10,20,30; }
    Numbered
    {
      class : BitmapIconPanel; id : 2; coordinates : 30,4,20,20; NumberOfLegs : 16;
      JunctionBitmap1 : "Arrows20.png,0,0,20,20"; JunctionBitmap2 : "Arrows20.png,0,20,20,20";
      JunctionBitmap3 : "Arrows20.png,0,40,20,20"; JunctionBitmap5 : "Arrows20.png,0,80,20,20";
      JunctionBitmapOffset1 : "1,2"; JunctionBitmapOffset2 : "7"; JunctionBitmapOffset3 : "5,6";
    }
    Homing8 { class : BitmapIconPanel; id : 3; coordinates : 56,4,20,20; NumberOfLegs : 8; HomingBitmap : "Homing20.png,0,0,20,20"; }
    NoLegs
    {
      class : BitmapIconPanel; id : 4; coordinates : 82,4,20,20;
      JunctionBitmap : "Arrows20.png,0,0,20,20"; HomingBitmap : "Homing20.png,0,0,20,20"; JunctionBitmapOffset : "3,4";
      StreetColor : grey; ArrowColor : "1,2";
    }
    Colour24 { class : BitmapIconPanel; id : 5; coordinates : 108,4,20,20; bgcolor : 0,0,255; bgmode : opaque; NumberOfLegs : 16; JunctionBitmap : "Looks24.png,0,0,20,20"; }
    Grey { class : BitmapIconPanel; id : 6; coordinates : 134,4,20,20; bgcolor : 0,0,255; bgmode : opaque; NumberOfLegs : 16; JunctionBitmap : "Arrows20.png,0,0,20,20"; }
    Signpost
    {
      class : BitmapIconPanel; id : 7; coordinates : 4,40,64,64; bgcolor : 255,204,0; bgmode : opaque;
      NumberOfLegs : $biLegs$; JunctionBitmap : $biJunction$; JunctionLegsBitmap : $biJunctionLegs$;
      RoundAboutRightBitmap : $biRoundRight$; RoundAboutLeftBitmap : $biRoundLeft$; RoundAboutLegsBitmap : $biRoundLegs$;
      HomingBitmap : $biHoming$; DestReached : $biDestReached$; UturnLeftBitmap : $biUturnLeft$;
      UturnRightBitmap : $biUturnRight$; PreAnnounceLeftBitmap : $biPreLeft$; PreAnnounceRightBitmap : $biPreRight$;
      RoundAboutCircleBitmap : $biCircle$; RoundAboutLeftUturnBitmap : $biRoundLeftUturn$;
      RoundAboutRightUturnBitmap : $biRoundRightUturn$;
    }
  }
}
)";
}

class BitmapIconPanelTest : public GuidanceFormFixture {
 protected:
  void OpenIcons() {
    const std::string skins = device_.HostFolder() + "/Skins";
    std::filesystem::create_directories(skins);
    ASSERT_TRUE(WriteDefaultMasks(skins));
    const struct {
      LegStrip strip;
      const char* file;
    } strips[] = {{LegStrip::kJunctionArrows, "Arrows20.png"},
                  {LegStrip::kJunctionRoads, "Roads20.png"},
                  {LegStrip::kRoundaboutCounterClockwise, "Ccw20.png"},
                  {LegStrip::kRoundaboutClockwise, "Cw20.png"},
                  {LegStrip::kRoundaboutRoads, "RingRoads20.png"},
                  {LegStrip::kHoming, "Homing20.png"}};
    for (const auto& [strip, file] : strips) ASSERT_TRUE(WriteMaskPng(DrawLegStrip(strip, 20).get(), skins + "/" + file));
    ASSERT_TRUE(WriteMaskPng(DrawIconPictures(20).get(), skins + "/Pictures20.png"));
    // The same kind of picture, saved as 24-bit colour.
    SurfacePtr looks = DrawButtonLooks(ButtonLook::kTile, 20, 64);
    ASSERT_TRUE(looks != nullptr && ce::WriteBitmapPng(looks->GetBitmapHandle(), skins + "/Looks24.png"));
    forms_ = IconForms();
    SkinHost& host = MakeGuidanceHost(forms_.c_str(), [this](AppElementFactory& factory) {
      AddGuidanceElementMakers(factory, sources_);
    });
    ASSERT_TRUE(host.OpenForm("Icons", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    for (int id = 1; id <= 7; ++id) {
      icons_[id] = dynamic_cast<BitmapIconPanel*>(host.FindElement("Icons", id));
      ASSERT_NE(icons_[id], nullptr) << id;
    }
  }

  GpsStatusObservable& Status() { return sources_.GetGpsStatusModel().GetObservable(); }

  void Show(const IconState& state) { ShowIconState(Status(), state); }

  // What the icon blends for the state, its bitmaps named as the recording names them.
  std::vector<std::string> Drawn(int id, const IconState& state) {
    Show(state);
    BitmapIconPanel* icon = icons_[id];
    RecordingMaskDrawing drawing;
    drawing.Name(icon->GetList(BitmapIconPanel::kJunctionArrows), "arrow");
    drawing.Name(icon->GetList(BitmapIconPanel::kJunctionRoads), "road");
    drawing.Name(icon->GetList(BitmapIconPanel::kRoundaboutCounterClockwise), "ccw");
    drawing.Name(icon->GetList(BitmapIconPanel::kRoundaboutClockwise), "cw");
    drawing.Name(icon->GetList(BitmapIconPanel::kRoundaboutRoads), "ring road");
    drawing.Name(icon->GetList(BitmapIconPanel::kHomingArrows), "homing");
    for (const char* picture : {"DestReached", "UturnLeftBitmap", "UturnRightBitmap", "PreAnnounceLeftBitmap",
                                "PreAnnounceRightBitmap", "RoundAboutCircleBitmap", "RoundAboutLeftUturnBitmap",
                                "RoundAboutRightUturnBitmap"}) {
      drawing.Name(icon->GetPicture(picture), picture);
    }
    icon->PaintWith(drawing);
    return drawing.calls;
  }

  std::string forms_;
  BitmapIconPanel* icons_[8] = {};
};

TEST_F(BitmapIconPanelTest, StripsAreCutIntoTilesAndNumberedListsEndAtTheFirstGap) {
  OpenIcons();
  for (int list = 0; list < BitmapIconPanel::kListCount; ++list) {
    EXPECT_EQ(icons_[1]->GetList(static_cast<BitmapIconPanel::ListId>(list)).size(), 16u) << list;
  }
  // Tile i lies at y = i x 20, whatever y the text gives.
  const ElementBitmaps::List& arrows = icons_[1]->GetList(BitmapIconPanel::kJunctionArrows);
  for (int i : {0, 5, 15}) {
    const SkinRect& tile = arrows[static_cast<std::size_t>(i)]->GetSource();
    EXPECT_EQ(tile.x1, 0);
    EXPECT_EQ(tile.y1, 20 * i);
    EXPECT_EQ(tile.Height(), 20);
  }
  EXPECT_EQ(icons_[1]->GetJunctionOffsets().size(), 16u);
  EXPECT_EQ(icons_[1]->GetJunctionOffsets()[15].x, 3);
  EXPECT_EQ(icons_[1]->GetJunctionOffsets()[15].y, 4);

  // Numbered: 1 to 3, then 4 is missing and 5 is not read; the offsets stop at the one without
  // two numbers.
  EXPECT_EQ(icons_[2]->GetList(BitmapIconPanel::kJunctionArrows).size(), 3u);
  EXPECT_EQ(icons_[2]->GetList(BitmapIconPanel::kJunctionArrows)[2]->GetSource().y1, 40);
  ASSERT_EQ(icons_[2]->GetJunctionOffsets().size(), 1u);
  EXPECT_EQ(icons_[2]->GetJunctionOffsets()[0].y, 2);

  // As many homing tiles as legs.
  EXPECT_EQ(icons_[3]->GetList(BitmapIconPanel::kHomingArrows).size(), 8u);

  // Without NumberOfLegs a strip has no count: nothing is cut, and the one offset is given to no
  // leg. Colours that do not parse leave the defaults, black arrows on white roads.
  EXPECT_TRUE(icons_[4]->GetList(BitmapIconPanel::kJunctionArrows).empty());
  EXPECT_TRUE(icons_[4]->GetList(BitmapIconPanel::kHomingArrows).empty());
  EXPECT_TRUE(icons_[4]->GetJunctionOffsets().empty());
  EXPECT_EQ(icons_[4]->colours[0].red + icons_[4]->colours[0].green + icons_[4]->colours[0].blue, 0);
  EXPECT_EQ(icons_[4]->colours[1].red + icons_[4]->colours[1].green + icons_[4]->colours[1].blue, 3 * 255);
  EXPECT_EQ(icons_[1]->colours[0].blue, 30);
  EXPECT_EQ(icons_[1]->colours[1].red, 200);
}

TEST_F(BitmapIconPanelTest, EachManoeuvreBlendsItsPicturesInTheirTints) {
  OpenIcons();
  const std::string arrow = "tint 10,20,30";
  const std::string street = "tint 200,200,200";
  IconState leftHandUTurn = Junction("u-turn, left-hand traffic", 0x0001, 8);
  leftHandUTurn.leftHand = true;
  IconState ramps = Junction("ramps", 0x0F41, 9);
  ramps.kind = S::kRampLayout;
  const struct {
    IconState state;
    std::vector<std::string> calls;
  } cases[] = {
      // The roads but entry and exit, at the exit leg's offset, then the arrow.
      {Junction("crossing, right", 0x1111, 12),
       {arrow, street, "road 4 +3,4", "road 8 +3,4", arrow, "arrow 12 +3,4"}},
      {Junction("u-turn", 0x0001, 8), {arrow, "UturnRightBitmap +0,0"}},
      {leftHandUTurn, {arrow, "UturnLeftBitmap +0,0"}},
      // The ring, the roads but the entry, and the full turn: no arrow.
      {Roundabout("counter-clockwise, back", S::kRoundaboutCounterClockwise, 0),
       {street, "RoundAboutCircleBitmap +0,0", street, "ring road 5 +0,0", "ring road 8 +0,0", "ring road 11 +0,0",
        arrow, "RoundAboutRightUturnBitmap +0,0"}},
      {Roundabout("clockwise, back", S::kRoundaboutClockwise, 0),
       {street, "RoundAboutCircleBitmap +0,0", street, "ring road 5 +0,0", "ring road 8 +0,0", "ring road 11 +0,0",
        arrow, "RoundAboutLeftUturnBitmap +0,0"}},
      {Roundabout("clockwise, exit 5", S::kRoundaboutClockwise, 5),
       {street, "RoundAboutCircleBitmap +0,0", street, "ring road 8 +0,0", "ring road 11 +0,0", arrow, "cw 5 +0,0"}},
      {Announced("keep left", S::kDirectionLeft), {arrow, "PreAnnounceLeftBitmap +0,0"}},
      {Announced("keep right", S::kDirectionRight), {arrow, "PreAnnounceRightBitmap +0,0"}},
      // The arrival in the arrow colour, not in whatever the canvas's pen had.
      {IconState{"arrived", S::kDestinationReached}, {arrow, "DestReached +0,0"}},
      {ramps, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state.name);
    EXPECT_EQ(Drawn(1, c.state), c.calls);
  }

  // Straight on ahead of a junction: the junction of the approach and the road ahead, written
  // into the observable for the paint.
  IconState straight = Announced("straight", 0);
  straight.legMask = 0x1111;
  straight.exitLeg = 12;
  EXPECT_EQ(Drawn(1, straight), (std::vector<std::string>{arrow, arrow, street, arrow, "arrow 8 +3,4"}));
  {
    LockGuard guard(Status().GetLock());
    EXPECT_EQ(Status().GetLegMask(), 0x0101u);
    EXPECT_EQ(Status().GetExitLeg(), 8u);
  }

  // Without the arrival picture the arrival blends nothing.
  RecordingMaskDrawing none;
  Show(IconState{"arrived", S::kDestinationReached});
  icons_[2]->PaintWith(none);
  EXPECT_TRUE(none.Blends().empty());

  // Three numbered arrows: exits 0 to 2 have one, 3 to 15 none.
  for (std::uint32_t exit = 0; exit < 16; ++exit) {
    RecordingMaskDrawing drawing;
    Show(Junction("all legs", 0xFFFF, exit));
    icons_[2]->PaintWith(drawing);
    EXPECT_EQ(drawing.Blends().size(), exit < 3 ? 1u : 0u) << exit;
  }
}

TEST_F(BitmapIconPanelTest, HomingTakesTheSectorOfTheDestinationAngle) {
  OpenIcons();
  const struct {
    std::int16_t from, to;
    int index;
  } sectors[] = {{0, 40, 4}, {41, 85, 5}, {86, 130, 6}, {176, 220, 0}};
  for (const auto& sector : sectors) {
    for (std::int16_t angle = sector.from; angle <= sector.to; ++angle) {
      const std::vector<std::string> calls = Drawn(3, Homing("homing", angle));
      ASSERT_EQ(calls.size(), 2u) << angle;
      EXPECT_EQ(calls[1], "homing " + std::to_string(sector.index) + " +0,0") << angle;
    }
  }
  // Without NumberOfLegs no sector: nothing.
  EXPECT_EQ(Drawn(4, Homing("no legs", 0)), std::vector<std::string>{"tint 0,0,0"});
}

// The screen's pixels of an element that are not the colour given.
int PixelsOtherThan(const SkinElement& element, ce::COLORREF colour) {
  const ce::screen::Pixels screen = ce::screen::Read();
  const std::vector<ce::COLORREF> image = ce::screen::Compose();
  int other = 0;
  const SkinElement& e = element;
  for (int y = e.GetScreenY(); y < e.GetScreenY() + e.GetHeight(); ++y) {
    for (int x = e.GetScreenX(); x < e.GetScreenX() + e.GetWidth(); ++x) {
      other += image[static_cast<std::size_t>(y) * screen.width + x] != colour;
    }
  }
  return other;
}

TEST_F(BitmapIconPanelTest, OnlyGreyMasksBlend) {
  OpenIcons();
  Show(Junction("ahead", 0x0101, 8));
  ce::RunUntilIdle();
  const ce::COLORREF blue = 0xF80000;  // red in the low byte; the screen's 5:6:5 pixels keep 5 bits of blue
  // The 24-bit strip's tile is there and blended: the canvas refuses it and the ground stays.
  RecordingMaskDrawing drawing;
  icons_[5]->PaintWith(drawing);
  EXPECT_EQ(drawing.Blends().size(), 1u);
  EXPECT_EQ(PixelsOtherThan(*icons_[5], blue), 0);
  EXPECT_GT(PixelsOtherThan(*icons_[6], blue), 20) << "the grey strip's arrow";
}

// The default skin's icon at the large size, black on the yellow of a German B-road signpost (its
// container gives the icon the sign's text colour for arrows and roads alike).
TEST_F(BitmapIconPanelTest, ReviewedPicturesOfTheDefaultSkinsIcon) {
  OpenIcons();
  BitmapIconPanel* icon = icons_[7];
  icon->colours[0].SetRgba(0, 0, 0, 255);
  icon->colours[1].SetRgba(0, 0, 0, 255);
  IconState leftHand = Junction("u-turn, left-hand traffic", 0x0001, 8);
  leftHand.leftHand = true;
  const IconState states[] = {
      Junction("legs 4, 8, 12: exit 4", 0x1111, 4),
      Junction("legs 4, 8, 12: exit 8", 0x1111, 8),
      Junction("legs 4, 8, 12: exit 12", 0x1111, 12),
      Junction("five legs: exit 10", 0x2449, 10),
      Junction("legs 4, 8, 12: back", 0x1111, 0),
      Junction("u-turn", 0x0001, 8),
      leftHand,
      Roundabout("counter-clockwise, exit 5", S::kRoundaboutCounterClockwise, 5),
      Roundabout("counter-clockwise, exit 11", S::kRoundaboutCounterClockwise, 11),
      Roundabout("counter-clockwise, back", S::kRoundaboutCounterClockwise, 0),
      Roundabout("clockwise, exit 5", S::kRoundaboutClockwise, 5),
      Roundabout("clockwise, back", S::kRoundaboutClockwise, 0),
      Announced("keep left", S::kDirectionLeft),
      Announced("keep right", S::kDirectionRight),
      Announced("straight on", 0),
      Homing("homing 0", 0),
      Homing("homing 100", 100),
      Homing("homing 200", 200),
      IconState{"arrived", S::kDestinationReached},
  };
  IconSheet sheet(64, 64, 6);
  for (const IconState& state : states) {
    Show(state);
    ce::RunUntilIdle();
    sheet.AddScreenTile(icon->GetScreenX(), icon->GetScreenY());
  }
  EXPECT_EQ(sheet.Differences("bitmap_icons_64.png"), 0);
}

}  // namespace
