// The destination controller's command words and its next step: the tour plan commands without a
// list screen, cancelling a tour, the map's location commands with and without a map view, the
// phone call with and without a dialer, and what the next step does in each state.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/AppComponents.h"
#include "destination/controller/LocationMapView.h"
#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/layers/MapQueryProvider8.h"
#include "engine/map/MapFeature.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "platform/Threads.h"
#include "skin/PriorityStateTable.h"
#include "support/DestinationControllerFixture.h"

namespace {

using destination_test::At;
using destination_test::TestController;

// Writes each call that acts on the map into one list of strings, so a test compares both the
// calls and their order. The public fields decide what the view answers: controller for
// HasController, flags for the view flags, shows for the result of both show methods.
class TourCommandsMapView : public LocationMapView {
 public:
  bool HasController() override { return controller; }
  std::uint8_t GetViewFlags() override { return flags; }
  void SetMenu(int menuType) override { calls.push_back("menu " + std::to_string(menuType)); }
  void SavePendingView() override { calls.push_back("save view"); }
  bool ShowPosition(const MapPoint& point) override {
    calls.push_back("show " + std::to_string(point.x) + " " + std::to_string(point.y));
    return shows;
  }
  bool ShowRouteOverview() override {
    calls.push_back("overview");
    return shows;
  }
  bool controller = true;
  std::uint8_t flags = 0;
  bool shows = true;
  std::vector<std::string> calls;
};

// Keeps the items and counts the clearings separately, so that a RemoveAll on an empty list is
// noticed too.
class TourCommandsItems : public MapItemEditor {
 public:
  void Lock() override {}
  void Unlock() override {}
  int AddItem(const MapItem& item) override {
    items.push_back(item);
    return -1;
  }
  void RemoveAll() override {
    ++removals;
    items.clear();
  }
  void RemoveByKey(std::uint32_t) override {}
  std::vector<MapItem> items;
  int removals = 0;
};

// Records each number before answering, so a refused call is listed as well. The answer 0 counts
// as accepted and 1 as refused.
class TourCommandsDialer : public PhoneDialer {
 public:
  int Dial(const char* number) override {
    // A std::string must not be built from a null pointer, so null is recorded as an empty text.
    dialled.push_back(number != nullptr ? number : "");
    return answer;
  }
  int answer = 0;
  std::vector<std::string> dialled;
};

class TourCommandsTest : public destination_test::PostingControllerTest {
 protected:
  TestController& Controller() { return MakeSingle(); }
};

TEST_F(TourCommandsTest, TourCommandsWithoutTheListScreenAndTheTourCancel) {
  TestController& controller = Controller();
  TourPlanModel& plan = controller.GetTourPlan();
  plan.SetElementPosition(0, PositionRecord());
  // The plan now has two entries, an empty position at index 0 and Neubrandenburg at index 1. The
  // commands below have to leave both the last index and that city alone, yet still report
  // themselves as handled.
  plan.SetLastElement(At(53.5575, 13.2615, "Neubrandenburg"));
  for (const char* command : {"tourelementup", "tourelementdown", "tourelementdelete", "tourplanload"}) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(controller.OnAction(command, nullptr));
    EXPECT_EQ(plan.GetLastIndex(), 1);
    EXPECT_STREQ(plan.GetElement(1)->GetCity(), "Neubrandenburg");
  }
  // Without a saved snapshot the plan stays, and the map menu still leaves.
  plan.DiscardSnapshot();
  EXPECT_TRUE(controller.OnAction("tourcancel", nullptr));
  EXPECT_STREQ(plan.GetElement(1)->GetCity(), "Neubrandenburg");
  EXPECT_EQ(controller.skinActions, (std::vector<std::string>{"MapMenu.leave"}));
  // With one, the plan as it was then.
  plan.SaveSnapshot();
  // The change after the snapshot gives the cancel something to undo: Neustrelitz has to give way
  // to Neubrandenburg again.
  plan.SetLastElement(At(53.36, 13.06, "Neustrelitz"));
  EXPECT_TRUE(controller.OnAction("tourcancel", nullptr));
  EXPECT_STREQ(plan.GetElement(1)->GetCity(), "Neubrandenburg");
}

TEST_F(TourCommandsTest, TheLocationCommandsWithAndWithoutTheMapView) {
  TestController& controller = Controller();
  TourCommandsItems items;
  engine_.items = &items;
  controller.SelectRequest(request_);
  *controller.GetCurrentRecord() = At(53.5575, 13.2615, "Neubrandenburg");
  // The expected point is computed from the same degrees as the current record, so the recorded
  // "show x y" text can be compared exactly without fixed map coordinates.
  MapPoint expected;
  expected.SetFromGeoCoord(GeoCoord(53.5575, 13.2615));
  const std::string shown = "show " + std::to_string(expected.x) + " " + std::to_string(expected.y);

  // Without a map view only the actions to the other targets remain.
  EXPECT_TRUE(controller.OnAction("leavelocation", nullptr));
  EXPECT_TRUE(controller.OnAction("showlocation", nullptr));
  EXPECT_TRUE(controller.OnAction("recenterlocation", nullptr));
  // The single action comes from leaving; showing and recentering are handled but trigger nothing
  // while there is no map view.
  EXPECT_EQ(controller.skinActions, (std::vector<std::string>{"MainMenu.217"}));
  EXPECT_EQ(items.removals, 0);

  struct Case {
    const char* what;
    const char* command;
    bool mapController;
    std::uint8_t flags;
    bool shows;
    int geocodeType;
    std::vector<std::string> mapCalls;
    std::vector<std::string> skinActions;
    int itemsAdded;
  };
  // Leaving picks menu 1 only when flag 0x10 is set and the map has its controller; with either
  // missing it is menu 5. Showing saves the view before it moves the map, while recentering moves
  // it without saving. A geocode type of 255 means there is no place to go to, so the map is not
  // even asked.
  const Case cases[] = {
      {"leave while following the vehicle", "leavelocation", true, 0x10, true, 1, {"menu 1"}, {"MainMenu.217"}, 0},
      {"leave a moved map", "leavelocation", true, 0x00, true, 1, {"menu 5"}, {"MainMenu.217"}, 0},
      {"leave before the map's controller", "leavelocation", false, 0x10, true, 1, {"menu 5"}, {"MainMenu.217"}, 0},
      {"show", "showlocation", true, 0, true, 1, {"save view", shown}, {"MapTurnToggle.mapLocation"}, 1},
      {"show without the map's controller", "showlocation", false, 0, true, 1, {}, {}, 0},
      {"recenter", "recenterlocation", true, 0, true, 2, {shown}, {}, 1},
      {"recenter where the map cannot go", "recenterlocation", true, 0, false, 1, {shown}, {}, 0},
      {"recenter an unplaced destination", "recenterlocation", true, 0, true, 255, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TourCommandsMapView map;
    map.controller = c.mapController;
    map.flags = c.flags;
    map.shows = c.shows;
    controller.SetMapView(&map);
    controller.skinActions.clear();
    // Two items lie on the map beforehand. A command that adds its own without clearing would
    // leave three, so a final size of one proves that the others were removed.
    items.items = {MapItem{}, MapItem{}};
    items.removals = 0;
    controller.GetCurrentRecord()->geocodeType = c.geocodeType;
    EXPECT_TRUE(controller.OnAction(c.command, nullptr));
    EXPECT_EQ(map.calls, c.mapCalls);
    EXPECT_EQ(controller.skinActions, c.skinActions);
    if (c.itemsAdded == 1) {
      ASSERT_EQ(items.items.size(), 1u) << "one item after the others went";
      EXPECT_EQ(items.items[0].label, -1);
      EXPECT_EQ(items.items[0].key, 0xFF000001u);
      EXPECT_EQ(items.items[0].secondKey, 0u);
      EXPECT_EQ(items.items[0].x, expected.x);
      EXPECT_EQ(items.items[0].y, expected.y);
    } else {
      // Where no item is added the old ones must stay as well, also when the map was asked to move
      // and could not.
      EXPECT_EQ(items.removals, 0);
    }
  }
  // The last map view was destroyed at the end of its loop pass, so the controller must let go of
  // the pointer.
  controller.SetMapView(nullptr);
}

TEST_F(TourCommandsTest, TheCallGoesToTheDialerOnly) {
  TestController& controller = Controller();
  TourCommandsDialer dialer;
  PhoneDialer* available = nullptr;
  // The lookup captures the pointer by reference, so assigning available below brings in the
  // dialer without setting the lookup again.
  controller.SetDialerLookup([&] { return available; });
  controller.SelectRequest(request_);
  controller.GetCurrentRecord()->SetPoiTelephoneNumber("0395 5551234");
  EXPECT_FALSE(controller.OnAction("dialphonenumber", nullptr)) << "no dialer";
  available = &dialer;
  EXPECT_TRUE(controller.OnAction("dialphonenumber", nullptr));
  EXPECT_EQ(dialer.dialled, (std::vector<std::string>{"0395 5551234"}));
  dialer.answer = 1;
  EXPECT_FALSE(controller.OnAction("dialphonenumber", nullptr)) << "the phone refused the number";
  controller.SelectRequest(nullptr);
  EXPECT_FALSE(controller.OnAction("dialphonenumber", nullptr)) << "no current destination";
  // Two numbers, the accepted and the refused one; the call without a current destination never
  // reached the dialer.
  EXPECT_EQ(dialer.dialled.size(), 2u);
}

// The keyboard of a new name: the standard one only for exactly "standardkeyboard".
TEST_F(TourCommandsTest, TheNameKeyboardBySetting) {
  const struct {
    const char16_t* setting;
    const char* keyboard;
  } cases[] = {
      {nullptr, "5,AlphaBig,Name,908.standardkeyboard,VLMKeyboard"},
      {u"standardkeyboard", "5,AlphaBig,Name,908.standardkeyboard,VLMKeyboard"},
      {u"StandardKeyboard", "5,PhoneAlphaBig,Name,908.phonekeyboard,PhoneInputKeyboard"},
      {u"phonekeyboard", "5,PhoneAlphaBig,Name,908.phonekeyboard,PhoneInputKeyboard"},
  };
  for (const auto& c : cases) {
    const std::u16string key = destination_test::ControllerSettings::Key(u"CommonSettings", u"Keyboard");
    if (c.setting == nullptr) {
      // Erasing the key tests a setting that is absent, not one that is empty. An absent setting
      // gives the standard keyboard, whereas a present one in other capitals gives the phone
      // keyboard.
      settings_.strings.erase(key);
    } else {
      settings_.strings[key] = c.setting;
    }
    // Fetched after the setting is in place, so the test holds whether the setting is read on
    // creation or on the command.
    TestController& controller = Controller();
    EXPECT_TRUE(controller.OnAction("openkeyboard", nullptr));
    ASSERT_FALSE(controller.keyboards.empty());
    EXPECT_EQ(controller.keyboards.back(), c.keyboard);
  }
}

// The next step by state: which entered destination it takes and where the workflow goes.
TEST_F(TourCommandsTest, TheNextStepByState) {
  // What the chosen list offers: no list at all, an entry whose origin is the request's id, or an
  // entry marked as having no coordinates.
  enum Entry { kNone, kResolvedOfRequest, kUnresolved };
  struct Case {
    const char* what;
    int state;
    Entry entry;
    bool idle;
    int after;
  };
  // The first two rows differ only in idle: from state 2 the same entry leads to 11 when the
  // request is idle and stays in 2 when it is busy.
  const Case cases[] = {
      {"busy: nothing", 2, kResolvedOfRequest, false, 2},
      {"a resolved entry of a request: its information", 2, kResolvedOfRequest, true, 11},
      {"an address to resolve: the request resolves it", 3, kUnresolved, true, 7},
      {"from the recent destinations: straight into the tour", 4, kResolvedOfRequest, true, 27},
      {"the route options: calculate", 9, kNone, true, 27},
      {"the information: confirmed into the tour", 11, kNone, true, 27},
      {"the recalculation question: calculate", 15, kNone, true, 27},
      {"the calculation's own states: nothing", 12, kNone, true, 12},
      {"the error screen: nothing", 17, kNone, true, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestController& controller = Controller();
    controller.GotoState(c.state, false, false);
    controller.SelectRequest(request_);
    if (DestinationRecord* current = controller.GetCurrentRecord()) *current = At(53.5638, 13.2626, "Neubrandenburg");
    AreaProvider source("RecentDestinationArea");
    if (c.entry != kNone) {
      DestinationRecord entry = At(53.5638, 13.2626, "Neubrandenburg");
      // City and coordinates equal those of the current record, so the street is what tells the
      // two apart. Finding it in the working record proves that the entry came from the list.
      entry.SetStreet("Greifstrasse");
      if (c.entry == kResolvedOfRequest) entry.origin = request_->GetId();
      if (c.entry == kUnresolved) entry.geocodeType = DestinationRecord::kNoCoordinates;
      source.SetEntry(entry);
      controller.SetChosenListSource(&source);
    }
    // Set after the state and the request, directly before the command, so that nothing in the
    // preparation can change what the command finds.
    controller.SetRequestFlags(c.idle, false);
    EXPECT_TRUE(controller.OnAction("58", nullptr));
    EXPECT_EQ(controller.GetState(), c.after);
    if (c.entry != kNone && c.idle) {
      EXPECT_STREQ(controller.GetWorkingRecord().GetStreet(), "Greifstrasse") << "taken from the chosen list";
    }
    // State 27 alone is not enough: guidance must also hold this request as its active one.
    if (c.after == 27) {
      EXPECT_EQ(guidance_.activeRequest, request_) << "calculating";
    }
    // From these two states the step puts the destination into the tour, so the last plan element
    // must carry its city.
    if (c.state == 4 || c.state == 11) {
      EXPECT_STREQ(controller.GetTourPlan().GetElement(controller.GetTourPlan().GetLastIndex())->GetCity(),
                   "Neubrandenburg");
    }
    // The source lives only for this pass, so the controller has to forget it before it is
    // destroyed.
    controller.SetChosenListSource(nullptr);
    // The request is shared by all passes; stopping it keeps a calculation started here from
    // running into the next case.
    request_->Stop();
  }
}

}  // namespace
