// The map screen's unit and its area form on a fixture skin, with a guidance snapshot the test
// writer fills on its own thread and render engines that render on their own workers: the texts
// over the map, the map menus as containers or skin forms, the pending view, and a renderer made
// anew on every activation.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "app/TmcNotification.h"
#include "app/frame/AppComponents.h"
#include "app/frame/PositionManager.h"
#include "app/frame/TmcServiceInterface.h"
#include "app/frame/UnitManager.h"
#include "app/screen/IScreenManager.h"
#include "app/tests/support/MemorySettings.h"
#include "foundation/AppServices.h"
#include "foundation/MainThreadInvoker.h"
#include "platform/Device.h"
#include "skin/NStateButton.h"
#include "skin/NStateIcon.h"
#include "skin/NStateIconAnimation.h"
#include "foundation/TimerManager.h"
#include "mapview/MapAreaForm.h"
#include "mapview/MapElementMakers.h"
#include "mapview/MapViewArea.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewElement.h"
#include "mapview/MapViewState.h"
#include "platform/MessageLoop.h"
#include "skin/SkinContainer.h"
#include "support/FakeMapRenderEngine.h"
#include "support/GuidanceFormFixture.h"

namespace {

// MapMenuAutozoom and MapMenuSelection are containers inside the area, while the four forms at the
// end are menus opened on their own. HideOnFollowOther names box 44, the distance, as one that
// follows the signpost panel. The area has no battery icon, telephone button, speed-limit warning
// or animation, and the test that expects no timer depends on that.
inline const char kMapForms[] = R"(Fonts { 0 : "Tahoma,16,700"; }
Skins
{
  MapViewArea
  {
    coordinates : 0,40,320,160;
    MapView { class : MapView; id : 42; coordinates : 0,0,320,160; }
    Distance { class : skintext; id : 44; coordinates : 0,0,80,20; }
    Time { class : skintext; id : 45; coordinates : 80,0,80,20; }
    Current { class : skintext; id : 49; coordinates : 0,20,160,20; }
    Next { class : skintext; id : 50; coordinates : 160,20,160,20; }
    Total { class : skintext; id : 54; coordinates : 160,0,80,20; }
    Arrival { class : skintext; id : 55; coordinates : 240,0,80,20; }
    Road { class : skintext; id : 56; coordinates : 0,140,320,20; }
    Gps { class : nstateicon; id : 10151; coordinates : 300,0,20,20; states : 4; }
    CurrentIcon { class : skintext; id : 51; coordinates : 0,120,20,20; text : c; }
    NextIcon { class : skintext; id : 52; coordinates : 20,120,20,20; text : n; }
    Sign { form : MapSignPostSubForm; coordinates : 0,40,80,80; }
    Gps { form : GPSErrorSignPostSubForm; coordinates : 80,40,80,80; }
    Auto { form : MapMenuAutozoom; coordinates : 200,40,100,40; }
    Select { form : MapMenuSelection; coordinates : 200,80,100,40; }
  }
  MapSignPostSubForm { HideOnFollow : 1; HideOnFollowOther : 44; Inside { class : skintext; id : 60; text : sign; } }
  GPSErrorSignPostSubForm { Inside { class : skintext; id : 61; text : gps; } }
  MapMenuAutozoom { Inside { class : skintext; id : 62; text : auto; } }
  MapMenuSelection { Inside { class : skintext; id : 63; text : select; } }
  MapMenu { Label { class : skintext; id : 1; text : menu; } }
  MapAutozoomMenu { Label { class : skintext; id : 1; text : autozoom; } }
  MapSelectionMenu { Label { class : skintext; id : 1; text : selection; } }
  MapLocationSelectionMenu { Label { class : skintext; id : 1; text : location; } }
}
)";

// Only the tests that pass this to Start have the arrival texts in their skin.
constexpr const char* kStopText = R"(20100 : "You have reached your destination."; 20101 : "Stop-over reached";)";

// The map area with the battery icon, the telephone button, the speed-limit warning and three
// small animations that play one timer expiry in 16.
inline const char kTimedForms[] = R"(Fonts { 0 : "Tahoma,16,700"; }
Skins
{
  MapViewArea
  {
    coordinates : 0,40,320,160; MapGimmickFrequency : 4;
    MapView { class : MapView; id : 42; coordinates : 0,0,320,160; }
    Battery { class : nstateicon; id : 10152; coordinates : 0,0,20,20; states : 4; }
    TelephoneButton { class : nstateicon; id : 70; coordinates : 20,0,20,20; states : 2; }
    SpeedLimitWarning { class : skintext; id : 71; coordinates : 40,0,40,20; }
    MapGimmick0 { class : nstateiconanimation; id : 80; coordinates : 100,0,20,20; states : 2; }
    MapGimmick1 { class : nstateiconanimation; id : 81; coordinates : 120,0,20,20; states : 2; }
    MapGimmick2 { class : nstateiconanimation; id : 82; coordinates : 140,0,20,20; states : 2; }
  }
}
)";

// The traffic elements: the panel and the warning over the map, the reception icon, and the
// traffic button inside the first view menu.
inline const char kTrafficForms[] = R"(Fonts { 0 : "Tahoma,16,700"; }
Skins
{
  MapViewArea
  {
    coordinates : 0,40,320,160;
    MapView { class : MapView; id : 42; coordinates : 0,0,320,160; }
    Reception { class : nstateicon; id : 10216; coordinates : 280,0,20,20; states : 5; }
    Tti { form : TTISubform; coordinates : 0,100,160,40; }
    Warning { form : TTIWarningSubform; coordinates : 160,100,160,40; }
    View { form : MapMenuView1Subform; coordinates : 200,40,100,40; }
  }
  TTISubform { Inside { class : skintext; id : 64; text : tti; } }
  TTIWarningSubform { Inside { class : skintext; id : 65; text : warning; } }
  MapMenuView1Subform
  {
    TrafficInformationButton { class : skintext; id : 66; text : traffic; coordinates : 0,0,50,20; }
  }
}
)";

// A TMC component whose service keeps its listeners and whose receiver is open or not.
class MapAreaTmcService : public ITmcService {
 public:
  // The service only does real work for its listener list; the other setters and the command
  // ignore their arguments.
  void SetReceiver(TmcReceiver*) override {}
  void SetStateObserver(TmcInputEvents*) override {}
  void AddListener(TmcInputListener* listener) override { listeners.push_back(listener); }
  // Removes every entry equal to the listener, and leaves the list as it is when there is none.
  void RemoveListener(TmcInputListener* listener) override { std::erase(listeners, listener); }
  int GetListenerCount() override { return static_cast<int>(listeners.size()); }
  void Command(std::int32_t) override {}
  void SetKindValidity(std::uint32_t, std::uint32_t) override {}
  TmcInputListener* AsReceiverListener() override { return nullptr; }
  // Calls the listeners directly on the caller's thread, so the effect can be checked without
  // running the message loop. The loop walks the live list: a listener must not add or remove one
  // from within OnStationInfo.
  void Report(std::int32_t kind, std::int32_t level) {
    for (TmcInputListener* listener : listeners) listener->OnStationInfo(TmcNotification(kind, "", level, 0));
  }
  std::vector<TmcInputListener*> listeners;
};

// Hands out the address of its own service, so it must outlive the unit whose form listens there.
class MapAreaTmc : public TmcComponent {
 public:
  bool Create(AppCore&) override { return true; }
  void Destroy(AppCore&) override {}
  bool Start(AppCore&) override { return true; }
  ITmcService* GetTmcService() override { return &service; }
  bool IsReceiverOpen() override { return open; }
  MapAreaTmcService service;
  // Changing this tells nobody. A test has to send another report before the form acts on it.
  bool open = false;
};

// An engine whose map renderers are fake render engines, counted as they come and go.
class RenderingEngine : public FakeEngine {
 public:
  // The engine owns the renderer and returns a plain pointer, which stays good until
  // DestroyMapRenderer is called with it.
  MapRenderApi* CreateMapRenderer(int, void* style) override {
    ++created;
    styles.push_back(style);
    renderers.push_back(std::make_unique<FakeMapRenderEngine>());
    return renderers.back().get();
  }
  // The matching slot is emptied but kept in the list, so Last gives null after the newest
  // renderer was destroyed and not the one made before it. The count goes up for each call, even
  // for a pointer that is not in the list.
  int DestroyMapRenderer(MapRenderApi* renderer) override {
    ++destroyed;
    for (auto& r : renderers) {
      if (r.get() == renderer) r.reset();
    }
    return 1;
  }
  FakeMapRenderEngine* Last() { return renderers.empty() ? nullptr : renderers.back().get(); }
  int created = 0;
  int destroyed = 0;
  std::vector<void*> styles;
  // Held by pointer, so a renderer keeps its address when the list grows.
  std::vector<std::unique_ptr<FakeMapRenderEngine>> renderers;
};

class MapViewAreaTest : public GuidanceFormFixture {
 protected:
  void SetUp() override {
    GuidanceFormFixture::SetUp();
    // The invoker's window must exist before a test opens the area, since work posted to the main
    // thread is delivered through it.
    ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
  }
  void TearDown() override {
    // The unit goes first, while the host, the engine and the position manager it was given still
    // exist. The loop then runs off what it left in the queue, before the timers and the invoker
    // are taken away.
    unit_.reset();
    ce::RunUntilIdle();
    TimerManager::DestroyInstance();
    MainThreadInvoker::Instance()->Destroy();
    GuidanceFormFixture::TearDown();
  }

  // Settings, device and tmc_ have to be set before this call if the form is to find them at its
  // opening. The skin is written before the host is made, and the makers are added before Init. An
  // assertion that fails in here only leaves this function, which is why the tests wrap the call
  // in ASSERT_NO_FATAL_FAILURE.
  void Start(const std::string& texts = "", const char* forms = kMapForms) {
    WriteSkin(std::string(kAreaTexts) + " " + texts, forms);
    host_ = std::make_unique<SkinHost>(&settings_);
    AddMapElementMakers(host_->GetAppElementFactory());
    ASSERT_TRUE(host_->Init());
    engine_.guidance = &info_;
    unit_ = std::make_unique<MapViewArea>();
    MapUnitContext context;
    context.engine = &engine_;
    context.host = host_.get();
    context.positions = &positions_;
    context.units = &units_;
    context.settings = &settings_;
    // Null unless the test set tmc_ before calling Start; a later change of tmc_ does not reach
    // the context.
    context.tmc = tmc_;
    unit_->Init(context);
  }
  // Activates the unit, creates its area and runs the loop until the opening has settled. The
  // result is null when no area or another kind of form came back, so each caller that goes on
  // using it checks it first.
  MapAreaForm* OpenArea() {
    unit_->Activate(nullptr);
    auto* form = dynamic_cast<MapAreaForm*>(unit_->CreateArea(MapViewArea::kAreaType, AreaRect{}));
    ce::RunUntilIdle();
    return form;
  }
  SkinElement* Element(int id) { return host_->FindElement(MapAreaForm::kFormName, id); }
  // A missing element or one without a text gives "(none)", so a check for an empty text cannot
  // pass just because the box does not exist.
  std::string Text(int id) {
    SkinElement* e = Element(id);
    return e != nullptr && e->GetText() != nullptr ? e->GetText() : "(none)";
  }
  // False for an id that does not exist as well as for a hidden element. A check for false says
  // more when the same id is also seen visible.
  bool Visible(int id) { return Element(id) != nullptr && Element(id)->IsVisible(); }
  bool Shown(const char* form) { return skin_->FindNodeElement(form) != nullptr; }
  // Runs the loop after writing, so the form has taken in the new snapshot by the time the caller
  // checks it.
  void Write(const SnapshotValues& values) {
    writer_.Write(values);
    ce::RunUntilIdle();
  }

  // This and the position manager are declared before the unit that uses them, so they are
  // destroyed after it.
  RenderingEngine engine_;
  PositionManager positions_;
  TmcComponent* tmc_ = nullptr;
  std::unique_ptr<MapViewArea> unit_;
};

// The common starting point: 60 m to a turn, one leg of 12400 m and 65 minutes, the current road
// and the next one. The tests copy it and change single fields, so a different result can be
// traced to those fields.
SnapshotValues MapViewAreaOnRoute() {
  SnapshotValues v;
  v.guidanceRunning = 1;
  v.hasRoute = 1;
  v.manoeuvreDistance = 60;
  v.manoeuvreDistanceValid = 1;
  v.remainingDistance = 12400;
  SnapshotValues::Leg leg;
  leg.distance = 12400;
  leg.time = 65;
  v.legs = {leg};
  v.displayNames = {GuidanceTextItem("Friedrichstrasse", 0)};
  v.displayNamesNext = {GuidanceTextItem("Neustrelitzer Strasse", 0)};
  return v;
}

TEST(MapAreaFormTexts, RemainingTimeAndDistances) {
  const struct {
    // 65 minutes are 1 hour and 5 minutes. With two digits for the hours, as for 750 minutes, the
    // blank before the h is dropped, so both texts are six characters long. A negative time gives
    // an empty text, whereas zero is still a time.
    int minutes;
    const char* text;
  } times[] = {{65, "1:05 h"}, {750, "12:30h"}, {0, "0:00 h"}, {-1, ""}};
  for (const auto& c : times) {
    char text[32];
    MapAreaForm::FormatRemainingTime(c.minutes, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.minutes;
  }
  const struct {
    // 60 m is shown as 50 m. 9974 m lies below ten kilometres and keeps its decimal, which rounds
    // up to 10.0; 12400 m is shown without one.
    int metres;
    const char* text;
  } distances[] = {{60, "50 m"}, {12400, "12 km"}, {9974, "10.0km"}};
  MemorySettings settings;
  // The text lookup finds nothing for any id, so the expected units do not depend on a skin's
  // texts.
  UnitManager units(settings, [](int) -> const char* { return nullptr; });
  for (const auto& c : distances) {
    char text[32];
    MapAreaForm::FormatDistance(c.metres, &units, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.metres;
  }
}

TEST_F(MapViewAreaTest, GuidanceTextsOnAndOffTheRoute) {
  ASSERT_NO_FATAL_FAILURE(Start(kStopText));
  MapAreaForm* form = OpenArea();
  ASSERT_NE(form, nullptr);
  // Without a route the boxes of the road, the time and the distance have nothing to show.
  Write(SnapshotValues());
  for (int box : {45, 54, 56}) EXPECT_FALSE(Visible(box)) << box;
  Write(MapViewAreaOnRoute());
  // The same three boxes now appear, which also proves that they exist and were really hidden
  // before.
  for (int box : {45, 54, 56}) EXPECT_TRUE(Visible(box)) << box;
  EXPECT_EQ(Text(44), "50 m");
  EXPECT_EQ(Text(45), "1:05 h");
  EXPECT_EQ(Text(54), "12 km");
  // Box 49 has the current road and box 50 the next one. The road strip, box 56, repeats the next
  // road as long as there is a turn with a distance.
  EXPECT_EQ(Text(49), "Friedrichstrasse");
  EXPECT_EQ(Text(50), "Neustrelitzer Strasse");
  EXPECT_EQ(Text(56), "Neustrelitzer Strasse");
  EXPECT_NE(Text(55), "") << "the arrival time";
  // Mode 2 goes with the icon of the next road, element 52; the icon of the current road, 51,
  // stays hidden.
  EXPECT_EQ(form->GetRoadTextMode(), 2);
  EXPECT_FALSE(Visible(51));
  EXPECT_TRUE(Visible(52));

  // A turn still far away shows the straight-on picture with its distance: its road is named, as
  // its first announcement names it. The road going on, without a distance, names none.
  SnapshotValues far = MapViewAreaOnRoute();
  // 590 m is shown as 600 m. The names are the same as before, so only the distance and the
  // picture of the turn differ.
  far.manoeuvreDistance = 590;
  far.manoeuvreFamily = 1;
  far.manoeuvreExit = 8;
  far.manoeuvreArms = 257;
  Write(far);
  EXPECT_EQ(Text(44), "600 m");
  EXPECT_EQ(Text(50), "Neustrelitzer Strasse");
  EXPECT_EQ(Text(56), "Neustrelitzer Strasse");
  SnapshotValues goesOn = far;
  // The next road's name is still in the snapshot. Only the distance has become invalid, and that
  // alone empties box 50 and sends the strip back to the current road.
  goesOn.manoeuvreDistanceValid = 0;
  Write(goesOn);
  EXPECT_EQ(Text(50), "");
  EXPECT_EQ(Text(56), "Friedrichstrasse") << "the strip names the road the car is on";

  SnapshotValues off = MapViewAreaOnRoute();
  off.guidanceRunning = 0;
  // The 60 m to the turn are still there and valid, so the 10.0km expected below can only come
  // from this distance.
  off.targetDistance = 9974;
  off.targetDistanceValid = 1;
  Write(off);
  EXPECT_EQ(Text(49), "");
  EXPECT_EQ(Text(50), "Friedrichstrasse") << "off the route, the current road";
  EXPECT_EQ(Text(56), "Friedrichstrasse");
  EXPECT_EQ(form->GetRoadTextMode(), 2);
  EXPECT_EQ(Text(44), "10.0km") << "the distance to the route";

  // The end of a leg: a stop-over, with the time to the destination still known, or the
  // destination at the end of the last leg, where no time is left and the arrival time's box goes.
  const struct {
    std::uint8_t destinationReached;
    std::int32_t remainingTime;
    const char* text;
    bool arrivalTimeShown;
  } ends[] = {{0, 30, "Stop-over reached", true}, {1, -1, "You have reached your destination.", false}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.text);
    SnapshotValues stop = MapViewAreaOnRoute();
    // The leg's 65 minutes and the valid 60 m are still in the snapshot, so the time and the
    // distance go empty because the leg is finished, not because they are unknown.
    stop.legFinished = 1;
    stop.destinationReached = end.destinationReached;
    stop.remainingTime = end.remainingTime;
    Write(stop);
    // Called directly, without waiting for a timer. The checks below thus hold after a refresh
    // followed by a tick.
    form->OnTimer();
    EXPECT_EQ(Text(50), end.text);
    EXPECT_EQ(Text(45), "");
    EXPECT_FALSE(Visible(45));
    EXPECT_EQ(Text(44), "");
    EXPECT_EQ(Visible(55), end.arrivalTimeShown);
  }
}

// The road box keeps the last name it showed over a nameless stretch of the route. Once the car
// has left the route, that name is the road the route was to take (often the one the car was to
// turn onto and did not): with no road to name off the route, the box is empty.
TEST_F(MapViewAreaTest, TheRoadBoxKeepsANameOverANamelessStretchOnlyOnTheRoute) {
  ASSERT_NO_FATAL_FAILURE(Start(kStopText));
  MapAreaForm* form = OpenArea();
  ASSERT_NE(form, nullptr);
  const struct {
    const char* name;
    std::int32_t followState;
    const char* shown;
  } cases[] = {
      {"on the route", 1, "Neustrelitzer Strasse"},
      {"off the route", 2, ""},
      {"not following, the recalculation refused", 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SnapshotValues turn = MapViewAreaOnRoute();
    // Every case first fills the box with the name of a turn, so it has a name to keep or to drop
    // and does not depend on the case before it.
    turn.followState = 1;
    Write(turn);
    ASSERT_EQ(Text(56), "Neustrelitzer Strasse");
    SnapshotValues nameless = turn;
    nameless.followState = c.followState;
    // Guidance still runs in state 2, yet the box must become empty there. The follow state has to
    // decide this; testing guidanceRunning alone would keep the old name.
    nameless.guidanceRunning = c.followState == 3 ? 0 : 1;
    nameless.manoeuvreDistanceValid = 0;
    // Both lists are emptied, since a current road would be shown in the strip instead of the kept
    // name.
    nameless.displayNames.clear();
    nameless.displayNamesNext.clear();
    Write(nameless);
    EXPECT_EQ(Text(50), "");
    EXPECT_EQ(Text(56), c.shown);
  }
}

// After the arrival the guidance follows no route and names no road. The road box says the car has
// arrived for as long as it is still at the destination, and goes once the car has driven away,
// as on a drive without a route.
TEST_F(MapViewAreaTest, TheArrivalStaysWhileTheCarIsAtTheDestination) {
  ASSERT_NO_FATAL_FAILURE(Start(kStopText));
  MapAreaForm* form = OpenArea();
  ASSERT_NE(form, nullptr);
  SnapshotValues arrival = MapViewAreaOnRoute();
  arrival.legFinished = 1;
  arrival.destinationReached = 1;
  arrival.atArrivalPlace = 1;
  // The snapshot still carries the road names, but the arrival text must win over them.
  arrival.hasRoute = 0;
  arrival.remainingTime = -1;
  Write(arrival);
  EXPECT_EQ(Text(56), "You have reached your destination.");

  const struct {
    const char* name;
    std::uint8_t atArrivalPlace;
    const char* road;
    int mode;
  } after[] = {
      {"still there", 1, "You have reached your destination.", 2},
      {"driven away", 0, "", 0},
  };
  for (const auto& step : after) {
    SCOPED_TRACE(step.name);
    // A fresh snapshot without names or legs, so the text can only come from the arrival flags.
    // Both steps keep legFinished and destinationReached set and differ in atArrivalPlace alone.
    SnapshotValues ended;
    ended.legFinished = 1;
    ended.destinationReached = 1;
    ended.atArrivalPlace = step.atArrivalPlace;
    ended.remainingTime = -1;
    Write(ended);
    EXPECT_EQ(Text(56), step.road);
    // Mode 0 means that the road box and the icon beside it are both hidden, not shown empty.
    EXPECT_EQ(Visible(56), step.mode != 0);
    EXPECT_EQ(form->GetRoadTextMode(), step.mode);
    EXPECT_EQ(Visible(52), step.mode == 2);
  }
}

TEST_F(MapViewAreaTest, AMenuHidesTheGuidanceAndClosingItReevaluatesTheSignpostPanel) {
  ASSERT_NO_FATAL_FAILURE(Start());
  MapAreaForm* form = OpenArea();
  ASSERT_NE(form, nullptr);
  SnapshotValues announcing = MapViewAreaOnRoute();
  announcing.announcementStage = 1;
  Write(announcing);
  // The panel has no id of its own in the skin, so it is reached as the parent of the text inside
  // it.
  SkinElement* panel = host_->FindElement(MapAreaForm::kFormName, 60)->GetParent();
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_TRUE(Visible(44)) << "listed to follow the panel";

  form->ShowSubform(15);
  ce::RunUntilIdle();
  // The code is remembered even though it opens nothing, so the last code does not tell whether a
  // menu is open.
  EXPECT_EQ(form->GetLastSubformCode(), 15);
  EXPECT_FALSE(form->IsMenuOpen()) << "code 15 has no menu";

  form->ShowSubform(11);  // the location menu
  ce::RunUntilIdle();
  EXPECT_TRUE(form->IsMenuOpen());
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_FALSE(Visible(44));
  EXPECT_FALSE(Visible(56));
  // A refresh with an announcement would normally show the panel. It must not do so over the open
  // menu, yet closing the menu brings the panel back from the current guidance.
  Write(announcing);
  EXPECT_FALSE(panel->IsVisible()) << "not while the menu is open";
  form->HideSubform();
  ce::RunUntilIdle();
  EXPECT_FALSE(form->IsMenuOpen());
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_TRUE(Visible(56));

  // Differs from the announcing snapshot only in the announcement stage.
  SnapshotValues quiet = MapViewAreaOnRoute();
  Write(quiet);
  EXPECT_FALSE(panel->IsVisible()) << "no announcement";
  EXPECT_FALSE(Visible(44));
  // The arrival time's tick between two guidance refreshes leaves the boxes as the panel wants them.
  form->OnTimer();
  EXPECT_FALSE(Visible(44)) << "the distance box blinks back beside a hidden panel";
  // The announcement brings the distance box back, and the tick that follows must leave it
  // visible.
  Write(announcing);
  form->OnTimer();
  EXPECT_TRUE(Visible(44));
}

TEST_F(MapViewAreaTest, MenusUseTheAreasContainersOrOpenTheirForms) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Without the map area every menu is a skin form of its own.
  unit_->Activate(nullptr);
  const struct {
    int type;
    const char* form;
  } forms[] = {{5, "MapAutozoomMenu"}, {4, "MapSelectionMenu"}, {6, "MapLocationSelectionMenu"}, {1, "MapMenu"}};
  for (const auto& c : forms) {
    // Without the area the call returns the opened form, which the caller gives back with the same
    // type.
    SkinForm* menu = unit_->CreateMenu(c.type, AreaRect{});
    EXPECT_NE(menu, nullptr) << c.type;
    EXPECT_TRUE(Shown(c.form)) << c.type;
    unit_->DestroyMenu(c.type, menu);
    EXPECT_FALSE(Shown(c.form)) << c.type;
  }
  // Null has two meanings: no menu for this type, as here, or a menu shown in one of the area's
  // containers, as below. The container's visibility has to be checked to tell them apart.
  EXPECT_EQ(unit_->CreateMenu(2, AreaRect{}), nullptr) << "no map menu";

  ASSERT_NE(unit_->CreateArea(MapViewArea::kAreaType, AreaRect{}), nullptr);
  ce::RunUntilIdle();
  // The containers have no ids, so they are looked up by name below the area's root. This needs an
  // open area, and the name must exist, as the result is used unchecked.
  auto container = [this](const char* name) {
    auto* root = dynamic_cast<SkinContainer*>(unit_->GetAreaForm()->GetElement());
    return root->FindChildByName(name);
  };
  EXPECT_EQ(unit_->CreateMenu(5, AreaRect{}), nullptr);
  EXPECT_TRUE(container("MapMenuAutozoom")->IsVisible());
  EXPECT_FALSE(Shown("MapAutozoomMenu"));
  // Types 4 and 6 share the selection container.
  for (int type : {4, 6}) {
    // Coming from type 5, type 4 must hide the autozoom container. Type 6 then finds the selection
    // container already visible and must leave it so.
    EXPECT_EQ(unit_->CreateMenu(type, AreaRect{}), nullptr) << type;
    EXPECT_TRUE(container("MapMenuSelection")->IsVisible()) << type;
    EXPECT_FALSE(container("MapMenuAutozoom")->IsVisible()) << type;
  }
  // A menu the area has no container for still opens its form.
  SkinForm* menu = unit_->CreateMenu(1, AreaRect{});
  EXPECT_NE(menu, nullptr);
  // This menu is a form of its own again, so it has to be closed through the unit.
  unit_->DestroyMenu(1, menu);
}

// The second Activate must keep the objects and the renderer of the first, because others may hold
// pointers to them. The second half follows a single saved view through restoring it twice.
TEST_F(MapViewAreaTest, ActivatingTwiceMakesEachObjectOnceAndThePendingViewComesBack) {
  ASSERT_NO_FATAL_FAILURE(Start());
  unit_->Activate(nullptr);
  MapViewState* state = unit_->GetMapViewState();
  MapViewController* controller = unit_->GetController();
  DayNightSwitch* dayNight = unit_->GetDayNightSwitch();
  unit_->Activate(nullptr);
  EXPECT_EQ(unit_->GetMapViewState(), state);
  EXPECT_EQ(unit_->GetController(), controller);
  EXPECT_EQ(unit_->GetDayNightSwitch(), dayNight);
  EXPECT_NE(dayNight, nullptr);
  EXPECT_EQ(engine_.created, 1);

  // Without a save nothing changes.
  const std::int32_t before = state->BeginEdit().centreX;
  // BeginEdit serves here only to read the centre, but it still needs its EndEdit. The value was
  // copied out before the edit is closed.
  state->EndEdit();
  unit_->RestorePendingView();
  EXPECT_EQ(state->BeginEdit().centreX, before);
  state->EndEdit();

  // The centre is saved, moved by 5000 and restored. The original value must be back in the
  // pending settings and also in the rendered ones.
  unit_->SavePendingView();
  state->BeginEdit().centreX = before + 5000;
  state->EndEdit();
  unit_->RestorePendingView();
  EXPECT_EQ(state->BeginEdit().centreX, before);
  state->EndEdit();
  MapViewSettings rendered;
  EXPECT_EQ(state->GetRenderedSettings(rendered).centreX, before);
  // The first restore used up the save, so the centre moved now has to stay where it is.
  state->BeginEdit().centreX = before + 5000;
  state->EndEdit();
  unit_->RestorePendingView();
  EXPECT_EQ(state->BeginEdit().centreX, before + 5000) << "a second restore does nothing";
  state->EndEdit();
}

TEST_F(MapViewAreaTest, AfterAnotherScreenTheMapRendersThroughANewRenderer) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NE(OpenArea(), nullptr);
  // This pointer ends with the Deactivate below, where the engine destroys the renderer. It must
  // not be used after that.
  FakeMapRenderEngine* first = engine_.Last();
  ASSERT_NE(first, nullptr);
  unit_->GetMapViewState()->Update();
  // The submit count is read only when the worker is idle, so that a render still under way cannot
  // be missed.
  ASSERT_TRUE(first->WaitIdle());
  EXPECT_GE(first->SubmitCount(), 1);
  // The area goes before the unit is deactivated, as it does when another screen takes over. The
  // renderer is destroyed with the deactivation.
  unit_->DestroyArea(MapViewArea::kAreaType, unit_->GetAreaForm());
  unit_->Deactivate();
  EXPECT_EQ(engine_.destroyed, 1);
  EXPECT_EQ(unit_->GetRenderer(), nullptr);

  ASSERT_NE(OpenArea(), nullptr);
  EXPECT_EQ(engine_.created, 2);
  FakeMapRenderEngine* second = engine_.Last();
  ASSERT_NE(second, nullptr);
  // The unit must hold the new renderer. The count of two alone would not show that it is also the
  // one in use.
  ASSERT_EQ(unit_->GetRenderer(), second);
  unit_->GetMapViewState()->Update();
  ASSERT_TRUE(second->WaitIdle());
  EXPECT_GE(second->SubmitCount(), 1) << "the map renders again";
  EXPECT_TRUE(unit_->GetMapViewState()->IsAttached());
}

TEST_F(MapViewAreaTest, WithoutBatteryTelephoneOrSpeedLimitNoTimerRuns) {
  ASSERT_NO_FATAL_FAILURE(Start());
  MapAreaForm* form = OpenArea();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->IsTimerRunning());
  EXPECT_EQ(form->GetGimmickCount(), 0);
}

TEST_F(MapViewAreaTest, OnExternalPowerTheTimerRunsEverySecondAndReadsThePhoneEveryThirdTime) {
  // On external power and half charged. It is set before the form opens, like the two settings
  // below, so the opening already finds the dialer switched on.
  ce::DeviceConfig device;
  device.screenWidth = 320;
  device.screenHeight = 240;
  device.workArea = {0, 0, 320, 240};
  device.acLineStatus = 1;
  device.batteryPercent = 50;
  ce::SetDeviceConfig(device);
  settings_.numbers[{u"CommonSettings", u"Dialer"}] = 1;
  settings_.numbers[{u"CommonSettings", u"SpeedLimit"}] = 1;
  ASSERT_NO_FATAL_FAILURE(Start("", kTimedForms));
  MapAreaForm* form = OpenArea();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->IsTimerRunning());
  EXPECT_EQ(form->GetGimmickCount(), 3);
  EXPECT_TRUE(Visible(70)) << "the dialer is on";
  auto* battery = dynamic_cast<NStateIcon*>(Element(10152));
  ASSERT_NE(battery, nullptr);
  // The speed-limit warning shows a known limit only.
  for (const int limit : {50, 251, 255, 130}) {
    SnapshotValues values = MapViewAreaOnRoute();
    // Values from 251 on stand for no known limit: 50 and 130 are shown as numbers, 251 and 255
    // hide the warning. With 130 last, the warning also has to come back after it was hidden.
    values.speedLimit = static_cast<std::uint8_t>(limit);
    Write(values);
    form->OnTimer();
    EXPECT_EQ(Visible(71), limit < 251) << limit;
    if (limit < 251) {
      EXPECT_EQ(Text(71), std::to_string(limit));
    }
  }
  form->OnTimer();
  EXPECT_EQ(form->GetInterval(), MapAreaForm::kOnExternalPowerMs);
  // Charging steps through the upper half of the states.
  for (int i = 0; i < 4; ++i) {
    // Of four states the upper half is 2 and 3, so charging has to change between these two at
    // each expiry.
    const int before = battery->GetState();
    form->OnTimer();
    EXPECT_GE(battery->GetState(), 2);
    EXPECT_NE(battery->GetState(), before);
  }

  // The dialer setting is read every third expiry: once it was read, three expiries pass.
  settings_.numbers[{u"CommonSettings", u"Dialer"}] = 0;
  // The ticks above leave the form somewhere in its cycle of three. Instead of counting them, the
  // loop ticks until the button goes, which marks the expiry that read the setting. From there two
  // more expiries read nothing and the third reads again. A tick added above therefore does not
  // upset the checks below.
  int expiries = 0;
  while (Visible(70) && expiries < 3) {
    form->OnTimer();
    ++expiries;
  }
  ASSERT_FALSE(Visible(70)) << "read within three expiries";
  settings_.numbers[{u"CommonSettings", u"Dialer"}] = 1;
  form->OnTimer();
  form->OnTimer();
  EXPECT_FALSE(Visible(70)) << "not read yet";
  form->OnTimer();
  EXPECT_TRUE(Visible(70)) << "read at the third expiry";

  // On battery: every two seconds, the state by the charge.
  device.acLineStatus = 0;
  // The form learns of the change at its next expiry, where it adopts the longer interval too.
  ce::SetDeviceConfig(device);
  form->OnTimer();
  EXPECT_EQ(form->GetInterval(), MapAreaForm::kOnBatteryMs);
  // At 50 percent the icon of four states rests at 1, below the two states used for charging.
  EXPECT_EQ(battery->GetState(), 1);
}

TEST_F(MapViewAreaTest, OneExpiryInSixteenStartsAnAnimation) {
  ASSERT_NO_FATAL_FAILURE(Start("", kTimedForms));
  MapAreaForm* form = OpenArea();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->GetGimmickCount(), 3);
  // A fixed seed makes the number of starts the same in every run.
  AppServices::SeedRandomGenerator(12345);
  int started = 0;
  constexpr int kExpiries = 3200;
  for (int i = 0; i < kExpiries; ++i) {
    form->OnTimer();
    for (int id : {80, 81, 82}) {
      auto* gimmick = dynamic_cast<NStateIconAnimation*>(Element(id));
      ASSERT_NE(gimmick, nullptr);
      // An animation that starts is counted and stopped at once. Left running, it would be counted
      // again at the following expiries.
      if (gimmick->IsRunning()) {
        ++started;
        gimmick->Stop();
      }
    }
  }
  // 3200 expiries give 200 expected starts, and 50 either way are allowed. The starts of all three
  // animations are counted together: the one in sixteen holds for an expiry, not for each
  // animation.
  EXPECT_NEAR(started, kExpiries / 16, kExpiries / 64) << started;
}

// The phone button as the default skin makes it: a button of two states, which a tap also steps.
inline const char kPhoneButtonForms[] = R"(Fonts { 0 : "Tahoma,16,700"; }
Skins
{
  MapViewArea
  {
    coordinates : 0,40,320,160;
    MapView { class : MapView; id : 42; coordinates : 0,0,320,160; }
    TelephoneButton { class : nstatebutton; id : 70; coordinates : 20,0,20,20; states : 2; }
  }
}
)";

TEST_F(MapViewAreaTest, ThePhoneButtonShowsWhetherTheDialerIsReady) {
  // Two settings work together: Dialer decides whether the button is visible, DialerActive which
  // state it shows.
  settings_.numbers[{u"CommonSettings", u"Dialer"}] = 1;
  ASSERT_NO_FATAL_FAILURE(Start("", kPhoneButtonForms));
  MapAreaForm* form = OpenArea();
  ASSERT_NE(form, nullptr);
  auto* button = dynamic_cast<NStateButton*>(Element(70));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(Visible(70));
  EXPECT_EQ(button->GetState(), 1) << "no dialer ready at the opening";
  // Read again within three expiries, whatever the power source makes them.
  for (const std::uint32_t ready : {1u, 0u}) {
    SCOPED_TRACE(ready);
    settings_.numbers[{u"CommonSettings", u"DialerActive"}] = ready;
    // Three expiries contain one reading of the settings wherever the cycle stands, so this needs
    // no counting.
    for (int expiry = 0; expiry < 3; ++expiry) form->OnTimer();
    // The states run against the setting: a ready dialer is state 0, none is state 1.
    EXPECT_EQ(button->GetState(), ready == 1 ? 0 : 1);
  }
}

TEST_F(MapViewAreaTest, TheGpsIconFollowsTheFixesPostedFromTheDeviceThread) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NE(OpenArea(), nullptr);
  auto* icon = dynamic_cast<NStateIcon*>(Element(10151));
  ASSERT_NE(icon, nullptr);
  const struct {
    int status;
    int signal;  // -1: none
    int state;
  } cases[] = {{2, -1, 3}, {3, -1, 0}, {2, 50, 2}, {2, 100, 3}, {2, 10, 0}, {2, 180, 3}};
  for (const auto& c : cases) {
    PositionRecord fix;
    fix.fixStatus = c.status;
    fix.signalQuality = c.signal;
    // The -1 is stored as it is, but marked invalid, so it must not be taken for a weak signal.
    fix.signalQualityValid = c.signal >= 0 ? 1 : 0;
    // The fix is captured by reference, so the thread is joined before the fix goes out of scope.
    // Joining also puts the posted work into the queue before the loop runs, and the icon changes
    // only there, on the main thread.
    std::thread device([&] { positions_.OnPosition(fix); });
    device.join();
    ce::RunUntilIdle();
    EXPECT_EQ(icon->GetState(), c.state) << "status " << c.status << ", signal " << c.signal;
  }
}

TEST_F(MapViewAreaTest, DeactivatingTheCurrentScreenFirstActivatesNone) {
  ASSERT_NO_FATAL_FAILURE(Start());
  unit_->Activate(nullptr);
  IScreenManager* screens = host_->GetScreenManager();
  ASSERT_NE(screens, nullptr);
  // The unit is already active when the screen manager makes it the current screen.
  ASSERT_TRUE(screens->Activate(unit_.get(), false, false));
  ce::RunUntilIdle();
  ASSERT_EQ(screens->GetCurrentScreen(), unit_.get());
  // The unit is still the current screen here. It has to leave the screen manager without one, not
  // just drop its own form and renderer.
  unit_->Deactivate();
  ce::RunUntilIdle();
  EXPECT_EQ(screens->GetCurrentScreen(), nullptr);
  EXPECT_EQ(unit_->GetAreaForm(), nullptr);
  EXPECT_EQ(unit_->GetRenderer(), nullptr);
}

// Levels 0 to 4 are known; 5 and -1 give -1, meaning no state. On five states the level is the
// state. On fewer, the state need not rise with the level: with three states level 3 gives 0 and
// level 4 gives 2, so the levels cannot simply be scaled.
TEST(MapAreaReception, LevelsFoldOntoTheIconsStates) {
  const struct {
    int level, states, expected;
  } cases[] = {{0, 5, 0}, {1, 5, 1}, {2, 5, 2}, {3, 5, 3}, {4, 5, 4}, {1, 2, 0}, {2, 2, 1}, {3, 3, 0},
               {4, 4, 2}, {4, 3, 2}, {4, 2, 1}, {5, 5, -1}, {-1, 5, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.states << " states");
    EXPECT_EQ(TmcNotification::ReceptionIconState(c.level, c.states), c.expected);
  }
}

TEST_F(MapViewAreaTest, TheReceiverReportsSetTheReceptionIconAndTheTrafficElements) {
  MapAreaTmc tmc;
  // Set before Start, which copies the pointer into the unit's context.
  tmc_ = &tmc;
  ASSERT_NO_FATAL_FAILURE(Start("", kTrafficForms));
  MapAreaForm* form = OpenArea();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(tmc.service.listeners.size(), 1u) << "the form listens while it is loaded";
  // The constant has to equal the id of the reception icon in the skin text, or the cast gives
  // null.
  auto* reception = dynamic_cast<NStateIcon*>(Element(MapAreaForm::kReceptionIcon));
  ASSERT_NE(reception, nullptr);
  SkinElement* tti = Element(64)->GetParent();
  SkinElement* warning = Element(65)->GetParent();

  tmc.service.Report(TmcNotification::kStation, 3);
  EXPECT_EQ(reception->GetState(), 3);
  // Level 9 has no state, so the icon keeps the 3 of the report before.
  tmc.service.Report(TmcNotification::kStation, 9);
  EXPECT_EQ(reception->GetState(), 3) << "an unknown level changes nothing";

  // Opened: the panel only with an open receiver, the warning in any case.
  tmc.service.Report(TmcNotification::kFound, 0);
  EXPECT_FALSE(tti->IsVisible());
  EXPECT_TRUE(warning->IsVisible());
  // The form notices the open receiver only through a report, so the same one is sent again.
  tmc.open = true;
  tmc.service.Report(TmcNotification::kFound, 0);
  EXPECT_TRUE(tti->IsVisible());
  EXPECT_EQ(reception->GetState(), 3) << "an opening sets no level";

  // A menu hides the panel and the warning and shows its traffic button while a receiver is open.
  form->ShowSubform(16);
  ce::RunUntilIdle();
  // Code 16 opens the first view menu, the container that holds the traffic button checked below.
  ASSERT_TRUE(form->IsMapMenuVisible());
  EXPECT_FALSE(tti->IsVisible());
  EXPECT_FALSE(warning->IsVisible());
  EXPECT_TRUE(Visible(66));
  tmc.service.Report(TmcNotification::kFound, 0);
  EXPECT_FALSE(tti->IsVisible()) << "not over an open menu";
  // Closing the menu must bring both back without a new report.
  form->HideSubform();
  ce::RunUntilIdle();
  EXPECT_TRUE(tti->IsVisible());
  EXPECT_TRUE(warning->IsVisible());

  // The receiver still counts as open here, so it is the report alone that hides the panel and the
  // warning.
  tmc.service.Report(TmcNotification::kLost, 0);
  EXPECT_FALSE(tti->IsVisible());
  EXPECT_FALSE(warning->IsVisible());

  unit_->Deactivate();
  ce::RunUntilIdle();
  EXPECT_TRUE(tmc.service.listeners.empty()) << "and stops with it";
  // The component is a local of this test, and TearDown runs after it is gone. The unit has to be
  // destroyed here, while the service it was given still exists.
  unit_.reset();
  tmc_ = nullptr;
}

}  // namespace
