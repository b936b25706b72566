// The skin host on the real toolkit: the screen areas from the skin texts, forms placed in them,
// the main-menu form and its target, and the storage-card watch on the test clock.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/screen/ScreenAreaSet.h"
#include "app/screen/ScreenForm.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "skin/SkinElement.h"
#include "support/SkinHostFixture.h"

namespace {

using SkinHostTest = SkinHostFixture;

// Each case writes its own skin texts and starts a host on them. A text reads x, y, width, height,
// while AreaRect holds left, right, top, bottom with inclusive edges: "0,40,320,160" becomes {0,
// 319, 40, 199}, since 0+320-1 is 319 and 40+160-1 is 199.
TEST_F(SkinHostTest, TheAreasComeFromSkinTexts100To103) {
  // Texts 100 and 101 stay valid here, so a case built on this prefix passes or fails by its 102
  // and 103 alone.
  const std::string menuMain = R"(100 : "0,0,320,40"; 101 : "0,200,320,40"; )";
  struct Case {
    const char* what;
    std::string strings;
    // The expected rectangles are compared only when this is true; refused cases leave them empty.
    bool loads;
    AreaRect main;
    AreaRect keyboard;
  };
  const Case cases[] = {
      {"all four areas", kAreaTexts, true, {0, 319, 40, 199}, {0, 319, 120, 239}},
      {"text 101 missing", R"(100 : "0,0,320,40"; 102 : "0,40,320,160";)", false, {}, {}},
      {"text 101 with three values", R"(100 : "0,0,320,40"; 101 : "0,200,320"; 102 : "0,40,320,160";)", false, {},
       {}},
      {"text 100 missing", R"(101 : "0,200,320,40"; 102 : "0,40,320,160";)", false, {}, {}},
      {"no size gives one pixel", menuMain + R"(102 : "10,20,0,0"; 103 : "0,120,320,120";)", true,
       {10, 10, 20, 20}, {0, 319, 120, 239}},
      {"a negative size counts as one pixel", menuMain + R"(102 : "50,60,-20,-10";)", true, {50, 50, 60, 60},
       {0, 0, 0, 0}},
      {"without text 103 the keyboard area is one pixel at the origin",
       menuMain + R"(102 : "0,40,320,160";)", true, {0, 319, 40, 199}, {0, 0, 0, 0}},
      {"further fields are ignored", menuMain + R"(102 : "0,40,320,160,99"; 103 : "1,2,3";)", true,
       {0, 319, 40, 199}, {0, 0, 0, 0}},
      // Values outside the 320 x 240 screen are refused, also those beyond the range of int.
      {"a corner at the largest int", menuMain + R"(102 : "2147483647,0,10,10";)", false, {}, {}},
      {"a width of the largest int", menuMain + R"(102 : "0,40,2147483647,160";)", false, {}, {}},
      {"a height beyond any int", menuMain + R"(102 : "0,40,320,99999999999999999999999";)", false, {}, {}},
      {"a corner left of the screen", menuMain + R"(102 : "-1,40,320,160";)", false, {}, {}},
      {"a corner below the screen", menuMain + R"(102 : "0,240,320,1";)", false, {}, {}},
      {"a width larger than the screen", menuMain + R"(102 : "0,40,321,160";)", false, {}, {}},
      {"a negative size beyond the screen", menuMain + R"(102 : "0,40,-2147483648,160";)", false, {}, {}},
      {"a refused keyboard area is one pixel at the origin", menuMain + R"(102 : "0,40,320,160"; 103 : "0,-2147483648,1,1";)",
       true, {0, 319, 40, 199}, {0, 0, 0, 0}},
      {"the area up to the screen's edges", menuMain + R"(102 : "319,239,-320,-240"; 103 : "0,0,320,240";)", true,
       {319, 319, 239, 239}, {0, 319, 0, 239}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSkin(c.strings);
    // The cases rewrite the same skin file, so the search for it starts over before the next host
    // loads.
    ResetSkinFileSearch();
    // This host is local and not the fixture's host_, so TearDown does not end it; the loop calls
    // Exit itself, also after a refused Init.
    SkinHost host(&settings_);
    EXPECT_EQ(host.Init(), c.loads);
    if (c.loads) {
      AreaRect rect;
      EXPECT_EQ(host.GetMainAreaRect(rect), c.main);
      // Until a form is placed with a rectangle of its own, the placement equals the area.
      EXPECT_EQ(host.GetMainPlacementRect(rect), c.main);
      EXPECT_EQ(host.GetKeyboardAreaRect(rect), c.keyboard);
      EXPECT_EQ(host.GetMenuAreaRect(rect), (AreaRect{0, 319, 200, 239}));
    }
    host.Exit();
  }
}

// Normalise takes x, y, width and height and needs no skin, hence no fixture. Adding 10-1 to the
// largest int would overflow, so the far edge has to stop at that limit; the ordinary case gives
// 10+30-1 = 39 and 20+40-1 = 59.
TEST(ScreenAreaSetEdges, TheFarEdgesOfAnAreaNearTheLimitsOfIntStayWithinIt) {
  constexpr int kLargest = std::numeric_limits<int>::max();
  EXPECT_EQ(ScreenAreaSet::Normalise(kLargest, kLargest, 10, kLargest), (AreaRect{kLargest, kLargest, kLargest, kLargest}));
  EXPECT_EQ(ScreenAreaSet::Normalise(10, 20, 30, 40), (AreaRect{10, 39, 20, 59}));
}

TEST_F(SkinHostTest, AMissingSkinFailsTheStart) {
  // Replaces the folder that SetUp put into the settings; this test writes no skin either.
  settings_.texts[{u"SkinResources", u"Path"}] = u"\\Nowhere\\";
  SkinHost host(&settings_);
  EXPECT_FALSE(host.Init());
  host.Exit();
}

TEST_F(SkinHostTest, InitShowsTheMainMenuAndRegistersItsTarget) {
  SkinHost& host = MakeHost();
  EXPECT_EQ(skin_->FindActionTarget("MainMenu"), &host.GetMainMenuHandler());
  SkinElement* menu = skin_->FindNodeElement("MainMenu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetRect(), (SkinRect{0, 319, 0, 39}));
  EXPECT_EQ(host.GetScreenAreas()->GetMainMenuForm()->GetElement(), menu);
  EXPECT_NE(host.GetScreenManager(), nullptr);
  EXPECT_EQ(host.GetScreenManager2(), host.GetScreenManager());
  // The main menu itself counts as an open form, which is what keeps the storage-card watch quiet
  // while it is shown.
  EXPECT_EQ(host.GetOpenFormCount(), 1);
}

TEST_F(SkinHostTest, AMainAreaFormKeepsItsOwnSizeAndOneWithoutIsFitted) {
  SkinHost& host = MakeHost();
  ScreenForm sized;
  ScreenForm free;
  ASSERT_TRUE(host.OpenForm("Sized", &sized, nullptr, nullptr, nullptr, nullptr, 0));
  ASSERT_TRUE(host.OpenForm("Free", &free, nullptr, nullptr, nullptr, nullptr, 0));
  host.PlaceInMainArea(&sized, nullptr);
  // The skin gives this form the coordinates 10,50,100,60, and they win over the main area: right
  // is 10+100-1 = 109, bottom 50+60-1 = 109.
  EXPECT_EQ(sized.GetElement()->GetRect(), (SkinRect{10, 109, 50, 109}));
  host.PlaceInMainArea(&free, nullptr);
  EXPECT_EQ(free.GetElement()->GetRect(), (SkinRect{0, 319, 40, 199}));
  // Menu and keyboard forms always take their area; a given rectangle becomes the placement.
  const AreaRect elsewhere{5, 204, 6, 125};
  host.PlaceInMenuArea(&sized, &elsewhere);
  EXPECT_EQ(sized.GetElement()->GetRect(), (SkinRect{5, 204, 6, 125}));
  AreaRect placement;
  EXPECT_EQ(host.GetMenuPlacementRect(placement), elsewhere);
  // A null form with a null rectangle must be tolerated; nothing is expected beyond the calls
  // returning.
  host.PlaceInMenuArea(nullptr, nullptr);
  host.PlaceInMainArea(nullptr, nullptr);
  // The forms are locals, while the host lives on until TearDown, so both are closed before they
  // go out of scope.
  EXPECT_TRUE(host.CloseForm("Sized", 0));
  EXPECT_TRUE(host.CloseForm("Free", 0));
}

TEST_F(SkinHostTest, ElementsAreFoundEnabledAndCollectedByForm) {
  SkinHost& host = MakeHost();
  ASSERT_TRUE(host.OpenForm("Free", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  IntArray ids;
  // The ids arrive through the array and the return value is 0 even though two are found, so it
  // must not be read as a count.
  EXPECT_EQ(host.CollectElementIds("Free", ids), 0);
  ASSERT_EQ(ids.GetSize(), 2);
  EXPECT_EQ(ids[0], 12);
  EXPECT_EQ(ids[1], 13);
  EXPECT_TRUE(host.DisableElementById("Free", 13, false));
  EXPECT_FALSE(host.FindElement("Free", 13)->IsEnabled());
  EXPECT_TRUE(host.EnableElementById("Free", 13, false));
  EXPECT_TRUE(host.FindElement("Free", 13)->IsEnabled());
  // An unknown id in an open form and an unknown form name both answer false.
  EXPECT_FALSE(host.EnableElement("Free", 99, true, false));
  EXPECT_FALSE(host.EnableElement("NoSuchForm", 13, true, false));
  EXPECT_FALSE(host.OpenForm("NoSuchForm", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
}

// With every form closed the host warns at the 4th and 5th second and ends the program with a
// reboot at the 6th; opening a form starts the count again. Closing a form the host never built
// does not count: the count stays with the forms really shown.
TEST_F(SkinHostTest, TheStorageCardWatchCountsIdleSecondsWithoutForms) {
  SkinHost& host = MakeHost();
  ce::TestClock clock;
  // The timer manager's tick is made anew on the test clock.
  TimerManager::DestroyInstance();
  // Both targets write to the log that the reboot hook also uses, so the order of reboot and menu
  // action can be checked.
  RecordingTarget system(log_, "SystemHandling");
  RecordingTarget mainMenu(log_, "MainMenu");
  skin_->RegisterActionTarget("SystemHandling", &system);
  // Takes over the name under which Init registered the host's own handler, so the action sent at
  // the end is recorded instead.
  skin_->RegisterActionTarget("MainMenu", &mainMenu);
  TimerManager* timers = TimerManager::Instance();
  ASSERT_TRUE(timers->Add(&host));
  // Advances the clock one second at a time and prefixes what was logged with the second, counted
  // from this call and not from the last closing.
  auto seconds = [&](int count) {
    std::vector<std::string> seen;
    for (int second = 1; second <= count; ++second) {
      log_.clear();
      ce::RunFor(1000);
      for (const std::string& line : log_) seen.push_back(std::to_string(second) + ": " + line);
    }
    return seen;
  };

  EXPECT_TRUE(host.CloseForm("Sized", 0)) << "a form of the skin that was never built";
  EXPECT_EQ(host.GetOpenFormCount(), 1);
  // Eight seconds is longer than the six after which an idle host would end the program.
  EXPECT_EQ(seconds(8), std::vector<std::string>{}) << "the main menu is still shown";

  ASSERT_TRUE(host.CloseForm("MainMenu", 0));
  EXPECT_EQ(host.GetOpenFormCount(), 0);
  EXPECT_TRUE(host.CloseForm("MainMenu", 0));
  EXPECT_EQ(host.GetOpenFormCount(), 0) << "never below zero";
  // Stops after the first warning, with the count at 4 and the reboot still two seconds away.
  EXPECT_EQ(seconds(4), (std::vector<std::string>{"4: SystemHandling StorageCardOut"}));
  // Opening and closing a form must reset that count: had it gone on from 4, the next warning
  // would come in second 1 and not in second 4.
  ASSERT_TRUE(host.OpenForm("Free", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  ASSERT_TRUE(host.CloseForm("Free", 0));
  EXPECT_EQ(seconds(6), (std::vector<std::string>{"4: SystemHandling StorageCardOut",
                                                  "5: SystemHandling StorageCardOut", "6: reboot", "6: MainMenu 1"}));
  // The host leaves the timers and the manager is destroyed while the test clock still exists; the
  // targets are unregistered because they are locals and the skin manager outlives them.
  timers->Remove(&host);
  TimerManager::DestroyInstance();
  skin_->UnregisterActionTarget("SystemHandling");
  skin_->UnregisterActionTarget("MainMenu");
}

}  // namespace
