// The parts the screens are made of, on the real toolkit: the radio-button area that keeps its
// buttons' enabled state across openings, screen forms with element texts, and the function
// unit's own rules for areas, keyboard requests and overlays.
#include <gtest/gtest.h>

#include <string>

#include "app/screen/RadioButtonArea.h"
#include "app/screen/ScreenForm.h"
#include "app/screen/ScreenManager.h"
#include "skin/SkinElement.h"
#include "support/ScreenFakes.h"
#include "support/SkinHostFixture.h"

namespace {

// Makes plain elements for the button classes the toolkit does not build.
class TestRadioArea : public RadioButtonArea {
 protected:
  // The base class is asked first, so elements it can build keep their real type; a plain element
  // is made only where it returns null.
  SkinElement* CreateToolkitElement(SkinNode* node) override {
    if (SkinElement* element = RadioButtonArea::CreateToolkitElement(node)) return element;
    return new SkinElement(node);
  }
};

using ScreenPartsTest = SkinHostFixture;

// The area holds one enabled flag per button, apart from the skin elements. The flags are first
// read from the built form, survive its destruction, can be changed while it is closed, and are
// applied to the new elements at the next opening.
TEST_F(ScreenPartsTest, TheRadioAreaKeepsEnabledFlagsAcrossOpenings) {
  SkinHost& host = MakeHost();
  TestRadioArea area;
  area.Configure(&host, "Radios", nullptr, nullptr, nullptr);
  area.Bind();
  const AreaRect rect{0, 319, 0, 39};
  SkinForm* form = area.CreateForm(0, rect);
  ASSERT_NE(form, nullptr);
  EXPECT_NE(area.GetFormContainer(), nullptr);
  // Only the exact class name makes a radio button.
  EXPECT_TRUE(area.IsRadioButton(7));
  EXPECT_TRUE(area.IsRadioButton(4));
  EXPECT_FALSE(area.IsRadioButton(5)) << "\"radiobutton\" in lower case";
  EXPECT_FALSE(area.IsRadioButton(1));
  // The flags are read from the built elements.
  EXPECT_TRUE(area.IsButtonEnabled(7));
  EXPECT_FALSE(area.IsButtonEnabled(5));
  // HasButton covers all elements the area keeps a flag for, not just radio buttons: 1 is known
  // here although IsRadioButton(1) is false.
  EXPECT_TRUE(area.HasButton(1));

  area.DestroyForm(0, form);
  EXPECT_EQ(skin_->FindNodeElement("Radios"), nullptr);
  // No elements exist at this point, so these two calls can change only the stored flags.
  area.DisableButton(7);
  area.EnableButton(5);
  form = area.CreateForm(0, rect);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(host.FindElement("Radios", 7)->IsEnabled()) << "disabled while closed, though the skin enables it";
  EXPECT_TRUE(host.FindElement("Radios", 5)->IsEnabled());
  EXPECT_TRUE(host.FindElement("Radios", 3)->IsEnabled());

  area.DisableAllButtons();
  // Includes 5 and 1, which are not radio buttons: the calls for all buttons reach them too.
  for (int id : {7, 3, 4, 5, 1}) EXPECT_FALSE(host.FindElement("Radios", id)->IsEnabled()) << id;
  area.EnableAllButtons();
  for (int id : {7, 3, 4, 5, 1}) EXPECT_TRUE(host.FindElement("Radios", id)->IsEnabled()) << id;
  // An id that is no radio button is focused instead; an unknown one changes nothing.
  EXPECT_TRUE(area.SelectButton(1));
  // An unknown id still returns true, so the result does not tell whether a button was found.
  EXPECT_TRUE(area.SelectButton(99));
  area.DestroyForm(0, form);
  // Destroying the form keeps the flags; only Reset forgets them.
  area.Reset();
  EXPECT_FALSE(area.HasButton(7));
}

TEST_F(ScreenPartsTest, TheMainMenuLocksAndRestoresItsButtons) {
  SkinHost& host = MakeHost();
  MainMenuForm menu;
  menu.Bind(&host, "Free");
  menu.Bind();
  SkinForm* form = menu.CreateForm(0, AreaRect{0, 319, 0, 39});
  ASSERT_NE(form, nullptr);
  // Looks the element up on each call, because closing and reopening the form replaces the
  // elements and a kept pointer would dangle.
  auto enabled = [&](int id) { return host.FindElement("Free", id)->IsEnabled(); };
  // Disabled before the lock, so unlocking must not enable it: the lock saves the state of each
  // button and restores exactly that.
  menu.DisableButton(13);
  menu.LockButtons();
  EXPECT_TRUE(menu.IsLocked());
  EXPECT_FALSE(enabled(12));
  // While locked only the flag changes; unlocking enables what was enabled before the lock.
  menu.EnableButton(13);
  EXPECT_FALSE(enabled(13));
  // Changes the flag during the lock, after the state was saved. Unlocking goes by the saved
  // state, so 12 comes back enabled all the same.
  menu.DisableButton(12);
  EXPECT_FALSE(enabled(12));
  menu.UnlockButtons();
  EXPECT_FALSE(menu.IsLocked());
  EXPECT_TRUE(enabled(12)) << "its saved flag was set";
  EXPECT_FALSE(enabled(13)) << "the flag changed while locked waits for the next opening";
  menu.DestroyForm(0, form);
  form = menu.CreateForm(0, AreaRect{0, 319, 0, 39});
  EXPECT_TRUE(enabled(13));
  menu.DestroyForm(0, form);
  menu.Reset();
}

TEST_F(ScreenPartsTest, ElementTextsApplyAtTheNextShowingOnly) {
  SkinHost& host = MakeHost();
  ScreenForm form;
  // The three cases of a stored text: one that is applied, a null one that leaves the skin's text,
  // and one for an id the form does not contain, which must not disturb the opening.
  form.AddElementText(12, "first");
  form.AddElementText(13, nullptr);
  form.AddElementText(99, "absent");
  ASSERT_TRUE(host.OpenForm("Free", &form, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_STREQ(host.FindElement("Free", 12)->GetText(), "first");
  EXPECT_STREQ(host.FindElement("Free", 13)->GetText(), "other") << "a null text leaves the element alone";
  // The form is already open, so this text is only stored; it appears after the close and reopen
  // below.
  form.AddElementText(13, "later");
  EXPECT_STREQ(host.FindElement("Free", 13)->GetText(), "other");
  ASSERT_TRUE(host.CloseForm("Free", 0));
  ASSERT_TRUE(host.OpenForm("Free", &form, nullptr, nullptr, nullptr, nullptr, 0));
  // The first opening used up the stored text, so the rebuilt element shows the skin's own text
  // again.
  EXPECT_STREQ(host.FindElement("Free", 12)->GetText(), "free") << "applied once";
  EXPECT_STREQ(host.FindElement("Free", 13)->GetText(), "later");
  ASSERT_TRUE(host.CloseForm("Free", 0));
  // Entries are removed even when they had no effect, such as the null text and the one for the
  // absent id 99.
  EXPECT_EQ(form.GetElementTextCount(), 0);
}

TEST(FunctionUnitTest, AnotherAreaClearsTheKeyboardUnlessItOwnsTheArea) {
  struct Case {
    const char* what;
    bool ownArea;
    int area;
    bool stillShown;
  };
  const Case cases[] = {
      {"the same area keeps the keyboard", false, 2, true},
      {"another area hides it", false, 5, false},
      {"a keyboard with the area to itself stays", true, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    RecordingHost host(log);
    RecordingMainMenu menu(log);
    ScreenManager manager(&host, &menu, &menu);
    RecordingUnit unit(log, "A");
    unit.Bind(&manager, 1, 2);
    unit.SetKeyboard(true, c.ownArea);
    // Bind set area 2, so 2 is no change and 5 is one. The unit is never activated, which limits
    // the test to the stored keyboard request.
    unit.SetArea(c.area);
    EXPECT_EQ(unit.GetKeyboardRequest().show, c.stillShown);
    EXPECT_EQ(unit.GetAreaType(), c.area);
  }
}

TEST(FunctionUnitTest, OverlayStateGoesThroughTheManager) {
  Log log;
  RecordingHost host(log);
  RecordingMainMenu menu(log);
  ScreenManager manager(&host, &menu, &menu);
  RecordingUnit unit(log, "A");
  unit.Bind(&manager, 1, 2);
  // A negative priority means no overlay: the unit is not registered with the manager, and the
  // modal flag passed along is dropped instead of being kept for later.
  unit.SetOverlay(-1, true);
  EXPECT_EQ(unit.GetOverlayInfo().priority, 0);
  EXPECT_FALSE(unit.GetOverlayInfo().modal);
  EXPECT_TRUE(manager.GetOverlays().empty());
  unit.SetOverlay(4, true);
  EXPECT_EQ(manager.GetOverlays().size(), 1u);
  EXPECT_EQ(manager.GetCurrentScreen(), &unit);
  unit.ClearOverlay();
  EXPECT_TRUE(manager.GetOverlays().empty());
  EXPECT_FALSE(unit.GetOverlayInfo().modal);
  // Called after the overlay is cleared, while the unit still knew its manager. Afterwards it
  // holds neither manager nor factory and has to be bound again before use.
  unit.Deactivate();
  EXPECT_EQ(unit.GetMenuType(), -1);
  EXPECT_EQ(unit.GetFormFactory(), nullptr);
  EXPECT_EQ(unit.GetScreenManager(), nullptr);
}

}  // namespace
