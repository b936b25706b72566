// The country drop-down on fixture forms: which looks take the enabled look's position and
// colour, the look while the pointer is pressed, dragged out and back, the focussed look's stand-in
// and the arrow's corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/surface/Surface.h"
#include "guidanceui/DCFreeDestCountryDropDownBox.h"
#include "guidanceui/GuidanceElementMakers.h"
#include "platform/MessageLoop.h"
#include "platform/Png.h"
#include "skin/BitmapReference.h"
#include "skin/SkinFrame.h"
#include "support/GuidanceFormFixture.h"
#include "tools/skingen/SkinArtwork.h"

namespace {

// Box 1: an enabled look with an offset and a colour, a pushed look of 5 items and a focussed look
// of 10. Box 2: no enabled look. Box 3: an enabled and a disabled look only.
constexpr char kForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  Countries
  {
    coordinates : 0,40,320,160;
    Full { class : DCFreeDestCountryDropDownBox; id : 1; coordinates : 10,10,120,30; enablefocus : 1;
           enabled : "Looks24.png,0,0,20,20,3,4,255,0,255";
           pushed : "Looks24.png,0,20,20,20";
           focussed : "Looks24.png,0,40,20,20,7,8,0,255,0"; }
    NoEnabled { class : DCFreeDestCountryDropDownBox; id : 2; coordinates : 10,50,120,30;
           pushed : "Looks24.png,0,20,20,20"; }
    Plain { class : DCFreeDestCountryDropDownBox; id : 3; coordinates : 10,90,120,30; enablefocus : 1;
           enabled : "Looks24.png,0,0,20,20"; disabled : "Looks24.png,0,60,20,20"; focussed : ""; }
  }
}
)";

class CountryDropDownBoxTest : public GuidanceFormFixture {
 protected:
  void SetUp() override {
    GuidanceFormFixture::SetUp();
    const std::string skins = device_.HostFolder() + "/Skins";
    std::filesystem::create_directories(skins);
    SurfacePtr looks = DrawButtonLooks(ButtonLook::kTile, 20, 80);
    ASSERT_TRUE(looks != nullptr && ce::WriteBitmapPng(looks->GetBitmapHandle(), skins + "/Looks24.png"));
    SkinHost& host = MakeGuidanceHost(kForms, [this](AppElementFactory& factory) { AddGuidanceElementMakers(factory, sources_); });
    ASSERT_TRUE(host.OpenForm("Countries", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    ce::RunUntilIdle();
    for (int id = 1; id <= 3; ++id) {
      boxes_[id] = dynamic_cast<DCFreeDestCountryDropDownBox*>(host.FindElement("Countries", id));
      ASSERT_NE(boxes_[id], nullptr) << id;
    }
  }

  static std::pair<int, int> Position(const BitmapReference& look) {
    int x = 0, y = 0;
    look.GetPosition(x, y);
    return {x, y};
  }

  DCFreeDestCountryDropDownBox* boxes_[4] = {};
};

TEST_F(CountryDropDownBoxTest, ShortLooksTakeWhatTheyLackFromTheEnabledLook) {
  const StateBitmapSet& full = boxes_[1]->GetLooks();
  ASSERT_TRUE(full.enabled && full.pushed && full.focussed);
  // Five items: the enabled look's position and colour.
  EXPECT_EQ(Position(*full.pushed), Position(*full.enabled));
  EXPECT_TRUE(full.enabled->GetTransparentColour().set);
  EXPECT_TRUE(ColourEquals(full.pushed->GetTransparentColour(), full.enabled->GetTransparentColour()));
  // Ten items: its own of both.
  EXPECT_NE(Position(*full.focussed), Position(*full.enabled));
  EXPECT_EQ(full.focussed->GetTransparentColour().green, 255);
  EXPECT_EQ(full.focussed->GetTransparentColour().red, 0);
  // No enabled look: nothing to take.
  const StateBitmapSet& bare = boxes_[2]->GetLooks();
  ASSERT_TRUE(bare.pushed);
  EXPECT_FALSE(bare.enabled);
  EXPECT_FALSE(bare.pushed->GetTransparentColour().set);
  // An empty description is no look.
  EXPECT_FALSE(boxes_[3]->GetLooks().focussed);
}

TEST_F(CountryDropDownBoxTest, ThePushedLookFollowsThePointerUntilRelease) {
  DCFreeDestCountryDropDownBox* box = boxes_[1];
  const StateBitmapSet& looks = box->GetLooks();
  const struct {
    const char* step;
    std::function<void()> act;
    bool pushed;
    BitmapReference* shown;
  } steps[] = {
      {"press", [box] { box->OnPointerDown(5, 5); }, true, looks.pushed.get()},
      {"drag out", [box] { box->OnPointerLeave(); }, true, looks.enabled.get()},
      {"drag back", [box] { box->OnPointerEnter(); }, true, looks.pushed.get()},
      {"drag out again", [box] { box->OnPointerLeave(); }, true, looks.enabled.get()},
      {"release outside", [box] { box->OnPointerUp(500, 500); }, false, looks.enabled.get()},
      {"moving over it unpressed", [box] { box->OnPointerEnter(); }, false, looks.enabled.get()},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    EXPECT_EQ(box->IsPushed(), s.pushed);
    EXPECT_EQ(box->GetShownLook(), s.shown);
  }
  ce::RunUntilIdle();
  EXPECT_FALSE(box->IsOpen()) << "a release outside closes, it does not open";
  // Press and release inside open the list.
  box->OnPointerDown(5, 5);
  box->OnPointerUp(5, 5);
  EXPECT_FALSE(box->IsPushed());
  EXPECT_EQ(box->GetLook(), DCFreeDestCountryDropDownBox::kNormalLook);
}

TEST_F(CountryDropDownBoxTest, TheFocussedAndDisabledBoxesShowTheirLooks) {
  DCFreeDestCountryDropDownBox* full = boxes_[1];
  DCFreeDestCountryDropDownBox* plain = boxes_[3];
  plain->GetFrame()->SetFocus(plain);
  ce::RunUntilIdle();
  ASSERT_TRUE(plain->HasFocus());
  EXPECT_EQ(plain->GetShownLook(), plain->GetLooks().enabled.get()) << "no focussed look: the enabled one";
  full->GetFrame()->SetFocus(full);
  ce::RunUntilIdle();
  ASSERT_TRUE(full->HasFocus());
  EXPECT_EQ(full->GetShownLook(), full->GetLooks().focussed.get());
  plain->Disable(false);
  EXPECT_EQ(plain->GetShownLook(), plain->GetLooks().disabled.get());
}

// The chosen entry is drawn left of the triangle, which would cover its last letters, and the
// fit reading sees it there.
TEST_F(CountryDropDownBoxTest, TheChosenEntryEndsBeforeTheTriangle) {
  for (int id = 1; id <= 3; ++id) {
    SCOPED_TRACE(id);
    const std::vector<SkinElement::DrawnText> drawn = boxes_[id]->GetDrawnTexts();
    ASSERT_EQ(drawn.size(), 1u);
    const SkinPoint* arrow = boxes_[id]->GetArrow();
    const int arrowLeft = std::min({arrow[0].x, arrow[1].x, arrow[2].x});
    EXPECT_LT(drawn[0].rect.x2, arrowLeft);
    EXPECT_GE(drawn[0].rect.x1, 0);
  }
}

TEST(CountryDropDownArrow, PointsDownAtTheRightOfTheTextRectangle) {
  const struct {
    SkinRect text;
    SkinPoint a, b, c;
  } cases[] = {
      {SkinRect{0, 99, 0, 29}, {90, 10}, {79, 10}, {85, 20}},
      // Moved right and down: the right corner counts from the element's left edge, the top does not.
      {SkinRect{10, 109, 5, 34}, {90, 15}, {79, 15}, {85, 25}},
      {SkinRect{0, 59, 0, 19}, {54, 6}, {45, 6}, {50, 14}},
  };
  for (const auto& c : cases) {
    SkinPoint points[3];
    DCFreeDestCountryDropDownBox::ArrowFor(c.text, points);
    EXPECT_EQ(points[0].x, c.a.x);
    EXPECT_EQ(points[0].y, c.a.y);
    EXPECT_EQ(points[1].x, c.b.x);
    EXPECT_EQ(points[1].y, c.b.y);
    EXPECT_EQ(points[2].x, c.c.x);
    EXPECT_EQ(points[2].y, c.c.y);
  }
}

}  // namespace
