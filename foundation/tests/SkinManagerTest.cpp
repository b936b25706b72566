/*
 * Checks a SkinManager against a fake toolkit, which supplies frames and forms and counts what is
 * deleted, and against a simulated 320 by 240 device. Apart from the work area test, which uses a
 * DisplayEnvironment alone, each test builds its own manager, drives it through public calls and
 * then reads the frames, the toolkit's counters or the device's state. The fixture holds the
 * toolkit, so it outlives the managers, which are local to the test bodies.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/ActionTarget.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/SkinManager.h"
#include "platform/Device.h"
#include "platform/MessageLoop.h"
#include "platform/Sip.h"
#include "support/FakeSkinToolkit.h"

namespace {

// Counts its registration callbacks and logs the actions it receives. The answer field is what
// OnAction returns, so a test can check that the manager passes a target's verdict back to the
// caller.
class RecordingSkinTarget : public ActionTarget {
 public:
  ActionTarget* OnRegistered() override {
    ++registered;
    return this;
  }
  ActionTarget* OnUnregistered() override {
    ++unregistered;
    return this;
  }
  bool OnAction(const char* action, SkinElement* element) override {
    actions.push_back(action ? action : "<null>");
    lastElement = element;
    return answer;
  }

  int registered = 0;
  int unregistered = 0;
  bool answer = true;
  std::vector<std::string> actions;
  SkinElement* lastElement = nullptr;
};

class RecordingExitHandler : public ExitHandler {
 public:
  void Exit(int code) override { codes.push_back(code); }
  std::vector<int> codes;
};

// Gives each test the same screen and fresh platform caches. The reset comes after the
// configuration is set, so that values cached by an earlier test cannot survive, and is repeated
// in TearDown so that nothing from this screen reaches later tests.
class SkinManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::DeviceConfig device;
    device.screenWidth = 320;
    device.screenHeight = 240;
    device.workArea = {0, 0, 320, 240};
    ce::SetDeviceConfig(device);
    ResetPlatformCaches();
  }
  void TearDown() override {
    ce::ResetDeviceConfig();
    ResetPlatformCaches();
  }

  FakeSkinToolkit toolkit_;
};

TEST_F(SkinManagerTest, ActionTargetsAreRegisteredFoundAndCalledByName) {
  SkinManager manager;
  RecordingSkinTarget mapMenu;
  RecordingSkinTarget navigation;
  manager.RegisterActionTarget("MapMenu", &mapMenu);
  manager.RegisterActionTarget("NavigationSC", &navigation);
  EXPECT_EQ(mapMenu.registered, 1);
  EXPECT_EQ(manager.FindActionTarget("MapMenu"), &mapMenu);
  EXPECT_EQ(manager.FindActionTarget("mapmenu"), nullptr);  // names are exact

  SkinElement button("OkButton", 7);
  EXPECT_TRUE(manager.InvokeAction("NavigationSC", "12", &button));
  EXPECT_EQ(navigation.actions, std::vector<std::string>{"12"});
  EXPECT_EQ(navigation.lastElement, &button);
  EXPECT_TRUE(mapMenu.actions.empty());
  // False has two sources: no target under the name, as here, or a target that was called and
  // answered false, as with mapMenu below.
  EXPECT_FALSE(manager.InvokeAction("NoSuchTarget", "1", nullptr));
  mapMenu.answer = false;
  EXPECT_FALSE(manager.InvokeAction("MapMenu", "3", nullptr));

  // A second target under a name replaces the first, which is told it is gone.
  RecordingSkinTarget replacement;
  manager.RegisterActionTarget("MapMenu", &replacement);
  EXPECT_EQ(mapMenu.unregistered, 1);
  EXPECT_TRUE(manager.InvokeAction("MapMenu", "4", nullptr));
  EXPECT_EQ(replacement.actions, std::vector<std::string>{"4"});

  manager.UnregisterActionTarget("NavigationSC");
  EXPECT_EQ(navigation.unregistered, 1);
  EXPECT_FALSE(manager.InvokeAction("NavigationSC", "12", nullptr));
  manager.UnregisterActionTarget("NavigationSC");  // twice: nothing more happens
  EXPECT_EQ(navigation.unregistered, 1);
}

TEST_F(SkinManagerTest, PostedEventsReachTheirFrameOrAreDeleted) {
  // Before the manager: its destructor deletes the queued events, which count here.
  std::atomic<int> deletions{0};
  SkinManager manager;

  // Without a main frame an event for it is deleted undelivered.
  manager.PostEvent(new CountedEvent(&deletions), 0);
  EXPECT_EQ(deletions.load(), 1);
  manager.PostEvent(nullptr, 0);

  ASSERT_EQ(manager.LoadMainFrame("VMSkin.skn", 0), SkinManager::kOk);
  SkinFrame* main = manager.GetMainFrame();
  manager.CreatePopupFrame();
  SkinFrame* popup = manager.GetPopupFrame();
  ASSERT_NE(popup, nullptr);

  // A non-null expectedFrame is the frame whose queue must receive the event; null means the
  // manager must delete the event instead. The last case uses the counter's address as a frame
  // that was never registered, which works only as long as the manager compares the pointer and
  // does not follow it.
  struct Case {
    const char* what;
    SkinFrame* target;
    SkinFrame* expectedFrame;
  } cases[] = {{"main frame", SEV_EVENT::MainFrameTarget(), main},
               {"popup frame", popup, popup},
               {"main frame by pointer", main, main},
               {"frame never registered", reinterpret_cast<SkinFrame*>(&deletions), nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t mainQueued = main->queue.size();
    const std::size_t popupQueued = popup->queue.size();
    const int deletedBefore = deletions.load();
    // PostEvent takes over the event. Afterwards the pointer is used only for comparing, and only
    // in the branch where a frame's queue still holds it.
    auto* event = new CountedEvent(&deletions, c.target);
    manager.PostEvent(event, 42);
    if (c.expectedFrame) {
      ASSERT_FALSE(c.expectedFrame->queue.empty());
      EXPECT_EQ(c.expectedFrame->queue.back(), event);
      EXPECT_EQ(c.expectedFrame->parameters.back(), 42);
      EXPECT_EQ(deletions.load(), deletedBefore);
    } else {
      EXPECT_EQ(main->queue.size(), mainQueued);
      EXPECT_EQ(popup->queue.size(), popupQueued);
      EXPECT_EQ(deletions.load(), deletedBefore + 1);
    }
  }

  // Once the popup is gone, an event addressed to it is deleted, not delivered.
  manager.DestroyPopupFrame();
  // The popup pointer now names a deleted frame and serves only as an address that is no longer
  // registered.
  const int before = deletions.load();
  manager.PostEvent(new CountedEvent(&deletions, popup), 0);
  EXPECT_EQ(deletions.load(), before + 1);
}

TEST_F(SkinManagerTest, EventsPostedFromAnotherThreadWhileFramesComeAndGoAreNeverLost) {
  SkinManager manager;
  ASSERT_EQ(manager.LoadMainFrame("VMSkin.skn", 0), SkinManager::kOk);
  manager.CreatePopupFrame();
  // The poster reads this pointer while the main thread replaces it, hence the atomic. Between
  // DestroyPopupFrame and the next store it still names the old frame, so events for a frame that
  // is already gone are part of the test.
  std::atomic<SkinFrame*> popup{manager.GetPopupFrame()};
  std::atomic<int> deletions{0};
  constexpr int kEvents = 2000;

  // Frames delete what they queued when they go; the manager deletes what it cannot deliver.
  std::thread poster([&] {
    for (int i = 0; i < kEvents; ++i) {
      manager.PostEvent(new CountedEvent(&deletions, i % 2 ? popup.load() : SEV_EVENT::MainFrameTarget()), i);
    }
  });
  for (int round = 0; round < 200; ++round) {
    manager.DestroyPopupFrame();
    manager.CreatePopupFrame();
    popup = manager.GetPopupFrame();
    if (round % 50 == 0) manager.LoadMainFrame("VMSkin.skn", 0);
  }
  // The posts must be finished before the main frame goes and the deletions are counted; an event
  // still on its way would make the total too small.
  poster.join();
  manager.DestroyMainFrame();
  EXPECT_EQ(deletions.load(), kEvents);
}

TEST_F(SkinManagerTest, SplashIsCentredOnTheScreenWithTheImageAsBackground) {
  toolkit_.images["Splash.bmp"] = {200, 100};
  SkinManager manager;
  ASSERT_TRUE(manager.ShowSplash("Splash.bmp", false));

  SkinFrame* popup = manager.GetPopupFrame();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->popup);
  EXPECT_TRUE(popup->open);
  EXPECT_TRUE(manager.IsFrameRegistered(popup));
  // Centring leaves (320 - 200) / 2 = 60 pixels on the left and (240 - 100) / 2 = 70 above. The
  // end coordinates are inclusive, so they are 60 + 200 - 1 = 259 and 70 + 100 - 1 = 169.
  EXPECT_EQ(popup->root.xFrom, 60);
  EXPECT_EQ(popup->root.xTo, 259);
  EXPECT_EQ(popup->root.yFrom, 70);
  EXPECT_EQ(popup->root.yTo, 169);
  EXPECT_EQ(popup->root.background, "65535,0,0,200,100");
  EXPECT_EQ(popup->root.invalidations, 1);
  EXPECT_EQ(popup->root.updates, 1);
  EXPECT_TRUE(popup->bitmaps.empty());  // the image entry is released
  EXPECT_EQ(toolkit_.bitmapsReleased, 1);

  manager.DestroyPopupFrame();
  EXPECT_EQ(manager.GetPopupFrame(), nullptr);
  EXPECT_EQ(toolkit_.framesDeleted, 1);
}

TEST_F(SkinManagerTest, FullScreenSplashHidesTheInputPanelAndFillsTheScreen) {
  toolkit_.images["Splash.bmp"] = {200, 100};
  // The panel is switched on first, otherwise finding it off below would prove nothing.
  ASSERT_TRUE(ce::SipShowIM(ce::SIPF_ON));
  SkinManager manager;
  ASSERT_TRUE(manager.ShowSplash("Splash.bmp", true));

  SkinFrame* popup = manager.GetPopupFrame();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->form.fullScreen);
  EXPECT_EQ(popup->root.xTo, 319);
  EXPECT_EQ(popup->root.yTo, 239);
  EXPECT_EQ(popup->root.background, "65535,0,0,320,240");
  ce::SIPINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(ce::SipGetInfo(&info));
  EXPECT_EQ(info.fdwFlags & ce::SIPF_ON, 0u);
  EXPECT_FALSE(manager.GetDisplay().IsSipWanted());
}

// A failed splash still leaves a popup frame behind, but one that is not open, so GetPopupFrame
// alone does not tell a caller whether a splash is showing.
TEST_F(SkinManagerTest, SplashWithoutItsImageFails) {
  SkinManager manager;
  EXPECT_FALSE(manager.ShowSplash("Missing.bmp", false));
  ASSERT_NE(manager.GetPopupFrame(), nullptr);
  EXPECT_FALSE(manager.GetPopupFrame()->open);
}

// Each block uses its own manager, since a manager accepts only its first exit request. Without a
// handler the request becomes a quit message in the message loop; with one, the handler receives
// the code.
TEST_F(SkinManagerTest, ExitRequestKeepsOnlyTheFirstCode) {
  {
    SkinManager manager;
    manager.CreateMainFrame();
    manager.RequestExit(99);
    manager.RequestExit(5);
    EXPECT_TRUE(manager.IsExitRequested());
    int exitCode = 0;
    EXPECT_FALSE(ce::RunUntilIdle(&exitCode));
    EXPECT_EQ(exitCode, 99);
    EXPECT_TRUE(ce::RunUntilIdle());  // no second quit message
  }
  {
    SkinManager manager;
    RecordingExitHandler handler;
    manager.SetExitHandler(&handler);
    manager.RequestExit(0x12345);  // passed on as a signed 16-bit number
    manager.RequestExit(1);
    // The low 16 bits of 0x12345 are 0x2345. Their top bit is clear, so the number stays positive,
    // and the second request adds no entry.
    EXPECT_EQ(handler.codes, std::vector<int>{0x2345});
  }
  {
    SkinManager manager;
    RecordingExitHandler handler;
    manager.SetExitHandler(&handler);
    // With all 16 bits set the code is negative: 65535 arrives as -1.
    manager.RequestExit(0xFFFF);
    EXPECT_EQ(handler.codes, std::vector<int>{-1});
  }
}

// Before a main frame exists, form calls report kNoMainFrame and look-ups return null. The toolkit
// must not be asked to build anything either.
TEST_F(SkinManagerTest, FormsNeedAMainFrame) {
  SkinManager manager;
  EXPECT_EQ(manager.LoadForm("MainMenu", nullptr, 0, nullptr), SkinManager::kNoMainFrame);
  EXPECT_EQ(manager.UnloadForm("MainMenu", 0), SkinManager::kNoMainFrame);
  EXPECT_EQ(manager.GetActiveForm(), nullptr);
  EXPECT_EQ(manager.GetText(7000), nullptr);
  EXPECT_EQ(manager.GetSkinOption("orientation"), nullptr);
  EXPECT_EQ(manager.FindElementAt(1, 1, 0), nullptr);
  EXPECT_EQ(manager.CreateBitmapRef("1,0,0,1,1"), nullptr);
  EXPECT_TRUE(toolkit_.builtForms.empty());
  EXPECT_EQ(manager.LoadMainFrame(nullptr, 0), SkinManager::kNoName);
  EXPECT_EQ(manager.LoadMainFrame("", 0), SkinManager::kNoName);
}

TEST_F(SkinManagerTest, FormsAreBuiltIntoTheMainFrameWithATemporaryFactory) {
  SkinManager manager;
  int hostObject = 0;
  manager.SetHost(&hostObject);
  ASSERT_EQ(manager.LoadMainFrame("VMSkin.skn", 0), SkinManager::kOk);
  SkinFrame* first = manager.GetMainFrame();
  EXPECT_EQ(first->skinFile, "VMSkin.skn");
  EXPECT_EQ(first->parent, &hostObject);
  EXPECT_TRUE(first->open);

  EXPECT_EQ(manager.LoadForm("MainMenu", nullptr, 0, nullptr), SkinManager::kOk);
  EXPECT_EQ(toolkit_.lastParent, &first->root);
  // LoadForm was given no factory, so it had to make one. The pointer is only tested for null
  // here, because that factory no longer exists.
  EXPECT_NE(toolkit_.lastFactory, nullptr);
  EXPECT_EQ(toolkit_.factoriesLive, 0);  // the temporary factory is gone after the call
  ElementFactory own;
  SkinElement* parent = first->root.Add("Area", 5);
  EXPECT_EQ(manager.LoadForm("MapMenu", &own, 0, parent), SkinManager::kOk);
  EXPECT_EQ(toolkit_.lastFactory, &own);
  EXPECT_EQ(toolkit_.lastParent, parent);
  toolkit_.buildSucceeds = false;
  EXPECT_EQ(manager.LoadForm("Broken", nullptr, 0, nullptr), SkinManager::kFailed);

  first->forms["MainMenu"]->Add("OkButton", 17);
  EXPECT_EQ(manager.FindNodeElement("MainMenu"), first->forms["MainMenu"].get());
  ASSERT_NE(manager.FindElementInForm("MainMenu", 17), nullptr);
  EXPECT_EQ(manager.FindElementInForm("MainMenu", 17)->name, "OkButton");
  EXPECT_EQ(manager.UnloadForm("MainMenu", 0), SkinManager::kOk);
  EXPECT_EQ(manager.UnloadForm("MainMenu", 0), SkinManager::kFailed);

  // A new skin replaces the main frame; the old one is closed and deleted.
  ASSERT_EQ(manager.LoadMainFrame("Other.skn", 0), SkinManager::kOk);
  EXPECT_NE(manager.GetMainFrame(), first);
  EXPECT_EQ(toolkit_.framesDeleted, 1);
  EXPECT_FALSE(manager.IsFrameRegistered(first));
  EXPECT_EQ(manager.DestroyMainFrame(), SkinManager::kOk);
  EXPECT_EQ(manager.GetMainFrame(), nullptr);
  EXPECT_EQ(toolkit_.framesDeleted, 2);
}

// Both frames get an element of the same name with different ids, so the result shows which frame
// was searched first. Texts, skin options, positions and the focus still reach the main frame
// while the popup exists.
TEST_F(SkinManagerTest, LookUpsPreferThePopupFrame) {
  SkinManager manager;
  ASSERT_EQ(manager.LoadMainFrame("VMSkin.skn", 0), SkinManager::kOk);
  SkinFrame* main = manager.GetMainFrame();
  main->texts[7000] = "VoicePrompter";
  main->root.properties["orientation"] = "landscape";
  SkinElement* inMain = main->root.Add("Logo", 3);
  inMain->xFrom = 10;
  inMain->xTo = 20;
  inMain->yFrom = 10;
  inMain->yTo = 20;
  EXPECT_EQ(manager.FindElement("Logo"), inMain);

  manager.CreatePopupFrame();
  SkinElement* inPopup = manager.GetPopupFrame()->root.Add("Logo", 4);
  EXPECT_EQ(manager.FindElement("Logo"), inPopup);
  EXPECT_TRUE(manager.IsPopupElement(inPopup));
  EXPECT_FALSE(manager.IsPopupElement(inMain));
  EXPECT_EQ(manager.FindElement("Nothing"), nullptr);

  EXPECT_STREQ(manager.GetText(7000), "VoicePrompter");
  EXPECT_EQ(manager.GetText(7001), nullptr);
  EXPECT_STREQ(manager.GetSkinOption("orientation"), "landscape");
  EXPECT_EQ(manager.FindElementAt(15, 12, 0), inMain);
  EXPECT_EQ(manager.FindElementAt(50, 50, 0), nullptr);
  manager.SetFocus(inMain);
  EXPECT_EQ(main->focus, inMain);
}

TEST_F(SkinManagerTest, FoldersTextsAndListener) {
  SkinManager manager;
  EXPECT_EQ(manager.GetPortraitFolder(), "SkinP\\");
  EXPECT_EQ(manager.GetLandscapeFolder(), "SkinL\\");
  manager.SetOrientationFolders("Portrait\\", nullptr);
  EXPECT_EQ(manager.GetPortraitFolder(), "Portrait\\");
  EXPECT_EQ(manager.GetLandscapeFolder(), "");
  manager.SetSkinTexts("first", "second");
  EXPECT_EQ(manager.GetSecondSkinText(), "second");

  struct Listener : SkinManagerListener {
    int OnElementNotify(SkinElement*, SkinMessage* message, std::intptr_t phase) override {
      seen = message;
      return static_cast<int>(phase) + 3;
    }
    SkinMessage* seen = nullptr;
  } listener;
  SkinMessage message;
  // Without a listener the answer is 0. With one, its own result comes back: phase 4 plus 3 gives
  // 7.
  EXPECT_EQ(manager.NotifyListener(nullptr, &message, 4), 0);
  manager.SetListener(&listener);
  EXPECT_EQ(manager.NotifyListener(nullptr, &message, 4), 7);
  EXPECT_EQ(listener.seen, &message);
}

// The wish recorded by ShowSip and the panel's real state are separate. UpdateSipState brings the
// panel in line with the wish after something else has changed it.
TEST_F(SkinManagerTest, InputPanelFollowsTheProgramsWish) {
  SkinManager manager;
  manager.LoadMainFrame("VMSkin.skn", 0);
  DisplayEnvironment& display = manager.GetDisplay();
  SkinForm form;
  SkinElement root("FormRoot", 1);
  form.root = &root;

  // The second argument asks for the panel; the third forces the change without touching the wish,
  // as the later calls show.
  display.ShowSip(&form, true, false);
  EXPECT_TRUE(display.IsSipWanted());
  SipState state;
  ASSERT_TRUE(display.GetSipInfo(state));
  EXPECT_EQ(state.flags, ce::SIPF_ON | ce::SIPF_LOCKED | ce::SIPF_DOCKED);
  EXPECT_EQ(root.xTo, 319);
  EXPECT_EQ(root.yTo, 239);
  EXPECT_TRUE(form.fullScreen);

  // The system switched the panel off: the program's wish brings it back.
  ce::SipShowIM(ce::SIPF_OFF);
  display.UpdateSipState();
  ASSERT_TRUE(display.GetSipInfo(state));
  EXPECT_EQ(state.flags & ce::SIPF_ON, ce::SIPF_ON);

  // Forced off: the wish stays; not shown: the wish goes.
  display.ShowSip(&form, false, true);
  EXPECT_TRUE(display.IsSipWanted());
  display.ShowSip(nullptr, false, false);
  EXPECT_FALSE(display.IsSipWanted());
  display.UpdateSipState();
  ASSERT_TRUE(display.GetSipInfo(state));
  EXPECT_EQ(state.flags, ce::SIPF_DOCKED);
}

// The device gives left, top, right and bottom with exclusive ends; a DisplayRect holds both x
// values first, then both y values, with inclusive ends. So {0, 26, 320, 240} becomes {0, 319, 26,
// 239}.
TEST_F(SkinManagerTest, WorkAreaIsInclusiveAndKept) {
  ce::DeviceConfig device = ce::GetDeviceConfig();
  device.workArea = {0, 26, 320, 240};
  ce::SetDeviceConfig(device);
  DisplayEnvironment display;
  const DisplayRect* area = display.GetWorkArea();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(*area, (DisplayRect{0, 319, 26, 239}));
  device.workArea = {0, 0, 100, 100};
  ce::SetDeviceConfig(device);
  // The first answer is kept, so a smaller work area set later does not change it.
  EXPECT_EQ(*display.GetWorkArea(), (DisplayRect{0, 319, 26, 239}));
  EXPECT_TRUE(display.IsOwnerThread());
  EXPECT_TRUE(display.Init());
  EXPECT_TRUE(display.IsFrameClassRegistered());
  EXPECT_TRUE(display.IsChildClassRegistered());
  EXPECT_EQ(GetScreenWidth(), 320);
  EXPECT_EQ(GetScreenHeight(), 240);
}

}  // namespace
