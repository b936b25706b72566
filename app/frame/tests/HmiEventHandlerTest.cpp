/*
 * Drives the hot-key handler directly with hand-made messages and compares its return value and
 * its two possible effects. One double stands in for the engine and counts repeat requests; the
 * other is registered with the skin manager under "MainMenu" and records the actions that reach
 * it. A table of cases varies the key, the suppress flag, the element and the phase, and a last
 * call passes a message that is not a hot key. The doubles are shared by the cases, so their
 * records are cleared before each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/HmiEventHandler.h"
#include "app/frame/NavAppObject.h"
#include "navengine/NavEngineApi.h"
#include "foundation/ActionTarget.h"
#include "foundation/SkinManager.h"
#include "platform/TestDeviceRoot.h"
#include "skin/SkinMessage.h"

namespace {

// Counts the repeats of the last announcement; nothing else is asked of it.
class RepeatCountingEngine : public NavEngineApi {
 public:
  int repeats = 0;
  void RepeatLastAnnouncement() override { ++repeats; }

  // The remaining overrides are inert: they return null, zero or false, except BindTrafficSources,
  // which returns 1. A handler that came to depend on another engine call would need a real answer
  // here.
  GuidanceInfo* Initialize() override { return nullptr; }
  int BindTrafficSources(bool) override { return 1; }
  NavEngine* GetSelf() override { return nullptr; }
  int Destroy() override { return 0; }
  PositionDispatcher* GetPositionDispatcher() override { return nullptr; }
  GuidanceInfo* GetGuidanceInfo() override { return nullptr; }
  void* GetNothing() override { return nullptr; }
  MapRenderApi* CreateMapRenderer(int, void*) override { return nullptr; }
  int DestroyMapRenderer(MapRenderApi*) override { return 0; }
  void CollectRouteJobs(bool, ObjectIdMap*) override {}
  void WaitForRouteFollower() override {}
  RouteJobBase* GetRouteJob(std::int32_t) override { return nullptr; }
  void SuspendGuidanceUpdates() override {}
  void ResumeGuidanceUpdates() override {}
  void EnterStoppedMode() override {}
  void LeaveStoppedMode() override {}
  void SetGuidanceActive(bool) override {}
  bool IsStoppedMode() override { return false; }
  ComponentRegistry* GetComponentRegistry() override { return nullptr; }
  int GetTrafficSourceIds(IntArray*) override { return 0; }
  SearchServiceHolder* GetSearchService() override { return nullptr; }
  TrafficMessageExpiry* GetTrafficMessageExpiry() override { return nullptr; }
  MapItemEditor* GetProvider8Interface() override { return nullptr; }
  TmcInput* GetTmcInput() override { return nullptr; }
  void Reserved() override {}
  void SetSpeedWarningTolerance(std::int32_t) override {}
  void SetSpeedWarningToleranceUnit(std::int32_t) override {}
  int EnableSpeedWarning(bool) override { return 0; }
  void* GetNothing2() override { return nullptr; }
};

class RecordingTarget : public ActionTarget {
 public:
  bool OnAction(const char* action, SkinElement*) override {
    // A null action is stored as an empty string, since a std::string cannot be built from a null
    // pointer, so the call is still counted.
    actions.push_back(action ? action : "");
    return true;
  }
  std::vector<std::string> actions;
};

}  // namespace

// Only hot keys that nothing consumed (no element, after the normal handling) count: key 9 opens
// unit 214 of the main menu and is consumed; the enter key repeats the last announcement unless
// the skin asks for the star key instead, and is left to later handlers.
TEST(HmiEventHandlerTest, UnconsumedHotKeysOpenTheMainMenuOrRepeatTheAnnouncement) {
  ce::TestDeviceRoot root;
  NavAppObject application;
  ASSERT_TRUE(application.InitInstance());
  RecordingTarget mainMenu;
  // The skin manager is given the address of a local object, so the registration has to be
  // withdrawn before the test ends.
  SkinManager::Instance()->RegisterActionTarget("MainMenu", &mainMenu);
  RepeatCountingEngine engine;
  HmiEventHandler handler;
  handler.SetEngine(&engine);

  struct Case {
    const char* what;
    int key;
    bool suppress;
    bool withElement;
    // Passed as the third argument of OnElementNotify: 0 is before the normal handling and 1 after
    // it.
    std::intptr_t phase;
    // The return value and the effect are checked separately: the enter key in the second row
    // causes one repeat and still returns 0, while key 9 in the first row returns 1.
    int consumed;
    int menuActions;
    int repeats;
  } cases[] = {
      {"key 9 opens the menu", 9, false, false, 1, 1, 1, 0},
      {"enter repeats", 6, false, false, 1, 0, 0, 1},
      {"enter with lastpromptwithstar", 6, true, false, 1, 0, 0, 0},
      {"before the normal handling", 9, false, false, 0, 0, 0, 0},
      {"an element's hot key", 9, false, true, 1, 0, 0, 0},
      {"another key", 7, false, false, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without clearing, the action recorded for the first row would still be counted in the
    // second, which expects none.
    mainMenu.actions.clear();
    engine.repeats = 0;
    // Set for each case, so the true of the third row does not carry over into the rows after it.
    handler.SetSuppressRepeat(c.suppress);
    HotKeyMessage message(c.key, nullptr, nullptr, 0);
    // Only null or not null matters here, so the address of an unrelated object serves as the
    // element; the handler must not dereference it.
    SkinElement* element = c.withElement ? reinterpret_cast<SkinElement*>(&mainMenu) : nullptr;  // never read
    EXPECT_EQ(handler.OnElementNotify(element, &message, c.phase), c.consumed);
    EXPECT_EQ(static_cast<int>(mainMenu.actions.size()), c.menuActions);
    if (c.menuActions) {
      // The unit number arrives as the text of the action.
      EXPECT_EQ(mainMenu.actions.front(), "214");
    }
    EXPECT_EQ(engine.repeats, c.repeats);
  }
  // Element and phase are the same as in the row that opens the menu, so the kind of message alone
  // must make the handler return 0.
  SkinMessage key(SkinMessage::kKey);
  EXPECT_EQ(handler.OnElementNotify(nullptr, &key, 1), 0) << "not a hot key";
  SkinManager::Instance()->UnregisterActionTarget("MainMenu");
  application.ExitInstance();
}
