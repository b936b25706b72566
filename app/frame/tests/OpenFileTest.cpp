// The open-file action on a recording screen manager: which screens it shows and what it hands
// the GPS simulation device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/OpenFileAction.h"
#include "app/frame/OpenFileArea.h"
#include "app/screen/FunctionUnit.h"
#include "app/screen/IScreenManager.h"
#include "support/RecordingTrackReplay.h"

namespace {

// Stands for the screen the user came from. Only its address is compared, so it needs no behaviour
// of its own.
class OtherScreen : public FunctionUnit {};

// Records the activations; the current screen is the last one shown.
class RecordingScreens : public IScreenManager {
 public:
  // Apart from Activate and GetCurrentScreen, the overrides do nothing or give a fixed answer,
  // since the action is judged by its activations alone.
  void Init() override {}
  void Reset() override {}
  void RegisterObject(int, void*) override {}
  void RegisterScreen(int, IFunctionUnit*) override {}
  bool EnableScreenButton(IFunctionUnit*) override { return true; }
  bool DisableScreenButton(IFunctionUnit*) override { return true; }
  bool Activate(IFunctionUnit* unit, bool defer, bool push) override {
    shown.push_back(unit);
    // The two switches become readable text: defer false with push true is recorded as "now push".
    flags.push_back(std::string(defer ? "defer" : "now") + (push ? " push" : ""));
    // Updating the current screen here lets a later "Open" find the screen that was really shown
    // last.
    current = unit;
    return true;
  }
  bool RefreshScreen(IFunctionUnit*) override { return true; }
  void UpdateOverlay(IFunctionUnit*) override {}
  bool SelectScreenButton(int) override { return true; }
  IFunctionUnit* GetCurrentScreen() override { return current; }
  void* GetObjectById(int) override { return nullptr; }
  ISkinHost* GetSkinHost() override { return nullptr; }
  SkinElement* GetMenuFormElement() override { return nullptr; }
  SkinElement* GetAreaFormElement() override { return nullptr; }
  bool Back(bool) override { return true; }
  bool ClearHistory() override { return true; }
  void SetHomeScreen(IFunctionUnit*) override {}

  IFunctionUnit* current = nullptr;
  std::vector<IFunctionUnit*> shown;
  std::vector<std::string> flags;
};

TEST(OpenFileTest, OpenShowsTheListAndOkOrCancelReturnToTheScreenBefore) {
  RecordingScreens screens;
  OtherScreen previous;
  OpenFileArea area;
  RecordingTrackReplay simulation;
  OpenFileAction action;
  action.SetScreenManager(&screens);
  action.SetArea(&area);
  action.SetSimulationDevice(&simulation);

  // Without a preceding "Open", neither returns anywhere.
  EXPECT_TRUE(action.OnAction("Open_Ok", nullptr));
  // The action still reports the command as handled, although there is no remembered screen to go
  // back to.
  EXPECT_TRUE(action.OnAction("Open_Cancel", nullptr));
  EXPECT_TRUE(screens.shown.empty());

  // Has to be set before "Open", which remembers the screen that is current at that moment.
  screens.current = &previous;
  // Action names match without regard to case. Each round ends with previous current again,
  // because returning activates it, so the next "Open" starts from the same screen.
  for (const char* ok : {"Open_Ok", "open_ok", "OPEN_OK"}) {
    SCOPED_TRACE(ok);
    screens.shown.clear();
    EXPECT_TRUE(action.OnAction("Open", nullptr));
    EXPECT_EQ(action.GetRememberedUnit(), &previous);
    ASSERT_EQ(screens.shown.size(), 1u);
    EXPECT_EQ(screens.shown[0], &area);
    EXPECT_EQ(screens.flags[0], "now push");
    EXPECT_TRUE(action.OnAction(ok, nullptr));
    ASSERT_EQ(screens.shown.size(), 2u);
    EXPECT_EQ(screens.shown[1], &previous);
    // The remembered screen is dropped on return, so a second "Open_Ok" would behave like one
    // without "Open".
    EXPECT_EQ(action.GetRememberedUnit(), nullptr);
    // No area form is up in this test: the device gets no path (an empty one).
    EXPECT_EQ(simulation.GetTrackName(), "");
  }
  screens.shown.clear();
  action.OnAction("Open", nullptr);
  action.OnAction("Open_Cancel", nullptr);
  EXPECT_EQ(screens.shown, (std::vector<IFunctionUnit*>{&area, &previous}));

  // Opening, confirming and cancelling have not rewound the replay; only "close" does, once for
  // each call.
  EXPECT_EQ(simulation.GetRewindCount(), 0);
  action.OnAction("close", nullptr);
  EXPECT_EQ(simulation.GetRewindCount(), 1);
  // Without a simulation device only the screens change.
  action.SetSimulationDevice(nullptr);
  // With a null device, "Close" has nothing to rewind and "Open_Ok" nothing to hand a path to, yet
  // the return to the previous screen must still work.
  action.OnAction("Close", nullptr);
  action.OnAction("Open", nullptr);
  action.OnAction("Open_Ok", nullptr);
  EXPECT_EQ(screens.current, &previous);
}

TEST(OpenFileTest, TheAreaOffersItsFormsOnlyOfItsTypes) {
  OpenFileArea area;
  area.Activate(nullptr);
  EXPECT_EQ(area.GetMenuType(), OpenFileArea::kMenuType);
  EXPECT_EQ(area.GetAreaType(), OpenFileArea::kAreaType);
  // The area is its own form factory, so the Create calls below are those a screen manager would
  // reach through it.
  EXPECT_EQ(area.GetFormFactory(), &area);
  EXPECT_EQ(area.GetSelectedPath(), nullptr) << "no form: no path";
  AreaRect rect{};
  // A type that is not the area's own gives null instead of some default form, and so does the
  // keyboard request.
  EXPECT_EQ(area.CreateMenu(30, rect), nullptr);
  EXPECT_EQ(area.CreateArea(2, rect), nullptr);
  EXPECT_EQ(area.CreateKeyboardForm(KeyboardRequest{}, rect), nullptr);
  area.Deactivate();
}

}  // namespace
