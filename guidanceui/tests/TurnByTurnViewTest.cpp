// The turn-by-turn screen in a fixture form over a guidance snapshot that the test writer fills
// on its own thread: the distance texts and bar, the road texts, the times and the heading, the
// speed limit, the signal and battery icons, the signpost panel's follow lists and the autohide
// rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guidanceui/TurnByTurnView.h"
#include "platform/CodePage.h"
#include "platform/MessageLoop.h"
#include "platform/Text.h"
#include "routing/GuidanceTextItem.h"
#include "skin/NStateIcon.h"
#include "support/GuidanceFormFixture.h"
#include "app/PositionRecord.h"
#include "app/TmcNotification.h"
#include "app/frame/AppComponents.h"
#include "app/frame/TmcServiceInterface.h"

namespace {

// Text 20100 is what the road texts test expects in element 50 at the destination.
constexpr char kTurnByTurnViewStrings[] = R"(100 : "0,0,320,40"; 101 : "0,200,320,40"; 102 : "0,40,320,160"; 103 : "0,120,320,120"; 20100 : "Arrived";)";

// Every element of the screen, each with its autohide flag; a second form without the unit
// element. The panel's follow lists: the distance box, and 32 ids of which the last (the travel
// time) lies beyond the 31 taken.
std::string Forms() {
  std::string hideList = "300";
  // No element has the id 999. Such ids still use up places in the list: 300 and thirty of these
  // make 31, which pushes 45 to the 32nd place.
  for (int i = 0; i < 30; ++i) hideList += ",999";
  hideList += ",45";
  // Both forms are built from this one text, so they differ in the unit element 53 and in nothing
  // else. An icon with 9 states takes the states 0 to 8.
  const std::string elements = R"(
    Distance { class : skintext; id : 41; coordinates : 0,0,80,20; autohide : yes; }
    Bar { class : nstateicon; id : 42; coordinates : 0,20,80,10; states : 9; autohide : yes; }
    Remaining { class : skintext; id : 44; coordinates : 0,30,80,20; autohide : yes; }
    Time { class : skintext; id : 45; coordinates : 80,30,80,20; }
    Heading { class : nstateicon; id : 46; coordinates : 160,30,20,20; states : 9; }
    Direction { class : nstateicon; id : 48; coordinates : 180,30,20,20; states : 4; }
    Current { class : skintext; id : 49; coordinates : 0,50,160,20; autohide : yes; }
    Next { class : skintext; id : 50; coordinates : 0,70,160,20; autohide : yes; }
    CurrentFrame { class : skinicon; id : 51; coordinates : 0,50,160,20; }
    NextFrame { class : skinicon; id : 52; coordinates : 0,70,160,20; }
    Arrival { class : skintext; id : 55; coordinates : 0,90,80,20; autohide : yes; }
    RemainingMark { class : skintext; id : 70; coordinates : 80,90,10,10; }
    ArrivalMark { class : skintext; id : 71; coordinates : 90,90,10,10; }
    Signal { class : nstateicon; id : 10151; coordinates : 200,0,20,20; states : 5; }
    Battery { class : nstateicon; id : 10152; coordinates : 220,0,20,20; states : 8; }
    SpeedLimitWarning { class : skinicon; id : 60; coordinates : 240,0,30,20; }
    Reception { class : nstateicon; id : 10216; coordinates : 270,0,20,20; states : 5; }
    TTISubform { class : skintext; id : 61; coordinates : 200,60,50,20; }
    TTIWarningSubform { class : skintext; id : 62; coordinates : 250,60,50,20; }
    Panel { form : Panel; }
)";
  // The raw string is interrupted to put in the shared elements and the hide list. Both forms name
  // the same Panel, whose lists refer to elements by id: its own box 300 and, in the form around
  // it, the heading 46.
  return R"(Fonts { 0 : "Tahoma,12"; }
Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  TurnByTurnArea
  {
    coordinates : 0,40,320,160;)" + elements + R"(    Unit { class : skintext; id : 53; coordinates : 80,0,40,20; }
  }
  NoUnit
  {
    coordinates : 0,40,320,160;)" + elements + R"(  }
  Panel
  {
    id : 10286; coordinates : 200,100,100,40; HideOnFollow : yes; HideOnFollowOther : ")" + hideList +
         R"("; ShowOnFollowOther : "46";
    Box { class : skintext; id : 300; coordinates : 0,0,50,20; }
  }
}
)";
}

// The tests vary the text of a road number; value and flag stay the same for all of them.
GuidanceNameItem TurnByTurnViewNumber(const char* text) {
  GuidanceNameItem number;
  number.text = text;
  number.value = 3;
  number.flag = 1;
  return number;
}

// On the route, the manoeuvre at the distance, one leg to go.
SnapshotValues TurnByTurnViewOnRoute(std::int32_t metres) {
  // The common starting point: each test copies these values and changes what it is about. As they
  // stand, exit and arms describe a turn ahead, which the autohide test relies on. The
  // announcement range is left at its default, so a test of the bar has to set it.
  SnapshotValues values;
  values.guidanceRunning = 1;
  values.hasRoute = 1;
  values.manoeuvreDistance = metres;
  values.manoeuvreDistanceValid = 1;
  values.remainingDistance = 12000;
  values.routeDirection = 90;
  values.announcementStage = 1;
  values.manoeuvreFamily = 1;
  values.manoeuvreExit = 12;
  values.manoeuvreArms = 0x1101;
  SnapshotValues::Leg leg;
  leg.distance = 12000;
  // In minutes: 125 shows as 2:05 h.
  leg.time = 125;
  values.legs = {leg};
  return values;
}

// A TMC component whose service keeps its listeners and whose receiver is open or not.
class FakeTmcService : public ITmcService {
 public:
  void SetReceiver(TmcReceiver*) override {}
  void SetStateObserver(TmcInputEvents*) override {}
  // Keeps the bare pointer and does not own it; the view has to take itself off the list before it
  // is deleted.
  void AddListener(TmcInputListener* listener) override { listeners.push_back(listener); }
  void RemoveListener(TmcInputListener* listener) override { std::erase(listeners, listener); }
  int GetListenerCount() override { return static_cast<int>(listeners.size()); }
  void Command(std::int32_t) override {}
  void SetKindValidity(std::uint32_t, std::uint32_t) override {}
  TmcInputListener* AsReceiverListener() override { return nullptr; }
  // Calls the listeners directly on the calling thread, so a test can check the icons right after
  // it without running the message loop.
  void Report(std::int32_t id, std::int32_t health) {
    // Goes over the live list, so a listener must not add or remove listeners from within
    // OnStationInfo.
    for (TmcInputListener* listener : listeners) listener->OnStationInfo(TmcNotification(id, "", health, 0));
  }
  std::vector<TmcInputListener*> listeners;
};

class FakeTmc : public TmcComponent {
 public:
  bool Create(AppCore&) override { return true; }
  void Destroy(AppCore&) override {}
  bool Start(AppCore&) override { return true; }
  // The service is a member of this fake, so the pointer is good for as long as the fake exists.
  ITmcService* GetTmcService() override { return &service; }
  bool IsReceiverOpen() override { return open; }
  FakeTmcService service;
  // A test switches this before a report, to have the same notification arrive with the receiver
  // open or closed.
  bool open = true;
};

class TurnByTurnViewTest : public GuidanceFormFixture {
 protected:
  // Opens the form with a new view (closing the one open), on the host made at the first call.
  TurnByTurnView* Open(const char* form = TurnByTurnView::kFormName) {
    // The skin is written and loaded once per test. Later calls reuse the host and replace just
    // the view and the form.
    if (!host_) {
      WriteSkin(kTurnByTurnViewStrings, Forms());
      host_ = std::make_unique<SkinHost>(&settings_);
      // The element factory gets its sources and the navigation source before Init, so that what
      // is built from then on can find them.
      sources_.Register(host_->GetAppElementFactory());
      host_->GetAppElementFactory().SetNavigationSource(&engine_);
      EXPECT_TRUE(host_->Init());
    }
    // Must come before view_ is assigned: the old form has to close on its own view, and the
    // pointer to that view would otherwise be lost.
    Close();
    view_ = new TurnByTurnView(&info_);
    // The view gets its helpers before the form opens because it already uses them while opening;
    // the traffic receiver test finds the listener registered as soon as Open returns.
    view_->SetUnitManager(&units_);
    view_->SetSettings(&settings_);
    view_->SetTmcComponent(&tmc_);
    // Reads power_ anew at each call, so a test can change the battery between two timer ticks
    // without opening the form again.
    view_->SetPowerReader([this] { return power_; });
    form_ = form;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns the view.
    EXPECT_TRUE(host_->OpenForm(form, view_, nullptr, nullptr, nullptr, nullptr, 0));
    ce::RunUntilIdle();
    return view_;
  }
  void Close() {
    if (view_ == nullptr) return;
    // The order matters: the form closes and the message loop runs empty while the view still
    // exists, so that nothing queued for it arrives after the delete.
    host_->CloseForm(form_, 0);
    ce::RunUntilIdle();
    delete view_;
    // Makes a second Close do nothing, as when a test closes the form itself and TearDown follows.
    view_ = nullptr;
  }
  void TearDown() override {
    // The view goes before the base fixture is torn down, because Close still needs the host.
    // Without a host no form was opened and there is nothing to close.
    if (host_) Close();
    GuidanceFormFixture::TearDown();
  }

  SkinElement* Element(int id) { return host_->FindElement(form_, id); }
  // Tells a missing element or a null text, "(none)", from an element that is there with an empty
  // text. The rows for the form without a unit element depend on the difference.
  std::string Text(int id) {
    SkinElement* element = Element(id);
    return element != nullptr && element->GetText() != nullptr ? element->GetText() : "(none)";
  }
  // An element that does not exist counts as hidden, so a check for hidden also passes for an id
  // that the form lacks.
  bool Shown(int id) { return Element(id) != nullptr && Element(id)->IsVisible(); }
  // Gives -1, which is no state of an icon, when the id is missing or belongs to another class of
  // element.
  int State(int id) {
    auto* icon = dynamic_cast<NStateIcon*>(Element(id));
    return icon != nullptr ? icon->GetState() : -1;
  }
  // The snapshot is written on the writer's thread, and the screen follows once this thread's
  // message loop has run. Checks therefore belong after this call.
  void Show(const SnapshotValues& values) {
    writer_.Write(values);
    ce::RunUntilIdle();
  }

  TurnByTurnView* view_ = nullptr;
  const char* form_ = TurnByTurnView::kFormName;
  // Filled in the order charge in percent, external power, animation allowed.
  TurnByTurnView::PowerReadings power_;
  FakeTmc tmc_;
};

// With a unit element the distance is the number and the unit element the long name; without
// one the distance carries the short unit.
TEST_F(TurnByTurnViewTest, DistancesInTheUnitsOfTheSettings) {
  // The rows sit at the edges of the rounding. 13 m goes up to 25; 974 m is nearer to 950 than to
  // 1000, while 975 m is halfway and goes up, which also changes the unit to km. 9975 m reaches 10
  // km and loses its decimal. 500 m is 0.3107 miles.
  const struct {
    const char* form;
    std::int32_t metres;
    bool miles;
    const char* distance;
    const char* unit;
  } cases[] = {
      {TurnByTurnView::kFormName, 13, false, "25", "Meter"},
      {TurnByTurnView::kFormName, 974, false, "950", "Meter"},
      {TurnByTurnView::kFormName, 975, false, "1.0", "km"},
      {TurnByTurnView::kFormName, 9975, false, "10", "km"},
      {TurnByTurnView::kFormName, 500, true, "0.31", "miles"},
      {"NoUnit", 13, false, "25 m", "(none)"},
      {"NoUnit", 975, false, "1.0 km", "(none)"},
      {"NoUnit", 500, true, "0.31 mls", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.metres));
    // Each row may name another form, so the view is opened again. The units are set after that
    // and before the snapshot, so the update has to use the mode then in force.
    ASSERT_NE(Open(c.form), nullptr);
    units_.SetUnitMode(c.miles ? 1 : 0);
    units_.SetShortInMiles(c.miles);
    Show(TurnByTurnViewOnRoute(c.metres));
    EXPECT_EQ(Text(41), c.distance);
    EXPECT_EQ(Text(53), c.unit);
  }
}

TEST_F(TurnByTurnViewTest, TravelTimeRemainingDistanceAndHeading) {
  ASSERT_NE(Open(), nullptr);
  Show(TurnByTurnViewOnRoute(500));
  // From the leg's 125 minutes.
  EXPECT_EQ(Text(45), "2:05 h");
  EXPECT_EQ(Text(44), "12 km");
  // 90 degrees gives state 2, which fits steps of 45 degrees.
  EXPECT_EQ(State(46), 2);  // east

  SnapshotValues unknown = TurnByTurnViewOnRoute(500);
  unknown.remainingDistance = -1;
  // Beyond a full circle, so it stands for no direction and gives the last of the nine states.
  unknown.routeDirection = 367;
  // The leg still carries its 125 minutes; the unknown total alone empties the time.
  unknown.remainingTime = -1;
  Show(unknown);
  EXPECT_EQ(Text(45), "");
  EXPECT_EQ(Text(44), "");
  EXPECT_EQ(State(46), 8) << "no direction shows like north";
}

TEST_F(TurnByTurnViewTest, RoadTextsOnAndOffTheRouteAndAtTheDestination) {
  ASSERT_NE(Open(), nullptr);
  // Without a route there is no next road, so the number of the road being driven is expected in
  // the place of the next one, and the current road's place stays empty.
  SnapshotValues offRoute;
  offRoute.typedNames = {TurnByTurnViewNumber("B96")};
  offRoute.currentStreetName = "Hauptstrasse";
  SnapshotValues direction = TurnByTurnViewOnRoute(300);
  direction.nextDirectionText = "Berlin";
  // Built on the row before it, so it also carries the direction Berlin.
  SnapshotValues numbered = direction;
  numbered.typedNamesNext = {TurnByTurnViewNumber("A20")};
  numbered.typedNames = {TurnByTurnViewNumber("B96")};
  numbered.currentStreetName = "Hauptstrasse";
  // Roads known by their names: the street texts, or the roads' names where there are none.
  SnapshotValues streets = TurnByTurnViewOnRoute(300);
  streets.currentStreetName = "Stargarder Strasse";
  streets.nextStreetName = "Marktplatz";
  SnapshotValues named = TurnByTurnViewOnRoute(300);
  named.displayNames = {GuidanceTextItem("Stargarder Strasse", 0)};
  named.displayNamesNext = {GuidanceTextItem("Friedrich-Engels-Ring", 0)};
  named.typedNamesNext = {TurnByTurnViewNumber("B104")};
  named.nextDirectionText = "Berlin";
  // Name and number are the same text, and the road must appear once, not as "B104 / B104".
  SnapshotValues numberAsName = TurnByTurnViewOnRoute(300);
  numberAsName.displayNamesNext = {GuidanceTextItem("B104", 0)};
  numberAsName.typedNamesNext = {TurnByTurnViewNumber("B104")};
  // The map joins a road's number and name with a backslash; the name then carries the number.
  SnapshotValues joined = TurnByTurnViewOnRoute(300);
  // The literal holds a single backslash, which the screen shows as a space. As B96 is already
  // part of the name, the number is not put in front again.
  joined.displayNamesNext = {GuidanceTextItem("B96\\FRIEDRICH-ENGELS-RING", 0)};
  joined.typedNamesNext = {TurnByTurnViewNumber("B96")};
  // The leg's 125 minutes are still in the values, yet the time is expected to be empty once the
  // destination is reached.
  SnapshotValues arrived = TurnByTurnViewOnRoute(0);
  arrived.destinationReached = 1;
  const struct {
    const char* name;
    SnapshotValues values;
    const char* current;
    const char* next;
    const char* time;
  } cases[] = {
      {"off the route: the current road's number ahead", offRoute, "", "B96", ""},
      {"a direction without number", direction, "", " > Berlin", "2:05 h"},
      {"number and street, number and direction", numbered, "B96 / Hauptstrasse", "A20 > Berlin", "2:05 h"},
      {"the streets before and after the manoeuvre", streets, "Stargarder Strasse", "Marktplatz", "2:05 h"},
      {"the roads' names", named, "Stargarder Strasse", "B104 / Friedrich-Engels-Ring > Berlin", "2:05 h"},
      {"a name that repeats the number", numberAsName, "", "B104", "2:05 h"},
      {"a name joined to its number", joined, "", "B96 FRIEDRICH-ENGELS-RING", "2:05 h"},
      {"at the destination", arrived, "", "Arrived", ""},
  };
  // The form stays open through all rows, so each row also checks that texts left by the row
  // before are replaced or emptied.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.values);
    EXPECT_EQ(Text(49), c.current);
    EXPECT_EQ(Text(50), c.next);
    EXPECT_EQ(Text(45), c.time);
    EXPECT_EQ(Shown(52), *c.next != '\0') << "the frame follows its text";
  }

  // Under the Russian screens the map's names are spelt in their code page, as the route list and
  // the map spell them: the map's sharp s is never drawn as a Cyrillic letter.
  ASSERT_TRUE(ce::SetACP(ce::kCodePageCyrillic));
  SnapshotValues russian = TurnByTurnViewOnRoute(300);
  // The literals are split because a hex escape swallows every hex digit that follows: \xDF
  // directly before an e would be read as one longer number. In the Western European code page DF
  // is the sharp s, F6 the small o umlaut and DC the capital U umlaut.
  russian.currentStreetName = "Gro\xDF" "e Krauth\xF6" "fer Stra\xDF" "e";
  russian.displayNamesNext = {GuidanceTextItem("FRIEDLANDER STRA\xDF" "E", 0)};
  russian.nextDirectionText = "M\xDC" "RITZ";
  Show(russian);
  EXPECT_EQ(Text(49), "Grosse Krauthoefer Strasse");
  // The spelling keeps the case of the word: the same sharp s becomes ss in Strasse and SS in
  // STRASSE, and the capital umlaut becomes UE.
  EXPECT_EQ(Text(50), "FRIEDLANDER STRASSE > MUERITZ");
  // The code page is set outside the fixture, so it has to be put back or later tests would run
  // under the Cyrillic one. The checks above are EXPECTs, so a failure there does not skip this
  // line.
  ASSERT_TRUE(ce::SetACP(ce::kCodePageWesternEurope));
}

TEST_F(TurnByTurnViewTest, TheDistanceBarAndTheDirectionIndicator) {
  ASSERT_NE(Open(), nullptr);
  // Nine states over a range of 900 m make 100 m each: 100 gives state 1, and 899 gives 8. In
  // whole numbers 5 / 9 is 0, so a range that small has no usable step and is treated like no
  // range at all.
  const struct {
    std::int32_t metres;
    std::int32_t range;
    std::uint8_t code;
    int bar;
    int direction;
  } cases[] = {
      {100, 900, 0, 1, 2},   // 100 m per state; straight on
      {899, 900, 2, 8, 1},   // right
      {5000, 900, 5, 8, 0},  // beyond the range: the last state; left
      {50, 0, 7, 8, 3},      // no range: the last state; turning back
      {50, 5, 33, 8, 3},     // a range below the nine states
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.metres);
    SnapshotValues values = TurnByTurnViewOnRoute(c.metres);
    values.announcementRange = c.range;
    values.manoeuvreSide = c.code;
    Show(values);
    EXPECT_EQ(State(42), c.bar);
    EXPECT_EQ(State(48), c.direction);
  }
  // The same distance and range give state 1 on the route; the last argument alone makes the
  // difference.
  EXPECT_EQ(TurnByTurnView::DistanceBarState(100, 900, 9, false), 8) << "off the route";
}

// Which elements each situation shows; the autohide flags are set on all of them.
TEST_F(TurnByTurnViewTest, TheAutohideRules) {
  ASSERT_NE(Open(), nullptr);
  SnapshotValues offRoute;
  // Off the route the distance box is expected to show, so a distance to the target is supplied in
  // place of one to a manoeuvre.
  offRoute.targetDistance = 300;
  offRoute.targetDistanceValid = 1;
  SnapshotValues turn = TurnByTurnViewOnRoute(300);
  SnapshotValues turnBack = TurnByTurnViewOnRoute(300);
  turnBack.manoeuvreExit = 0;
  turnBack.manoeuvreArms = 1;
  SnapshotValues follow = TurnByTurnViewOnRoute(300);
  // This exit and these arms describe the road simply going on. The next street is filled in all
  // the same, to show that it is left out.
  follow.manoeuvreExit = 8;
  follow.manoeuvreArms = 257;
  follow.manoeuvreDistanceValid = 0;
  follow.nextStreetName = "Marktplatz";
  // A turn still far away shows the straight-on picture with its distance, and names its road as
  // its first announcement does.
  SnapshotValues farTurn = follow;
  farTurn.manoeuvreDistance = 590;
  farTurn.manoeuvreDistanceValid = 1;
  // One flag stands for a whole group. The unit 53 and the marks 70 and 71 have no autohide flag
  // in the skin, and still have to come and go with the texts they belong to.
  struct Row {
    const char* name;
    SnapshotValues values;
    // 41 and 53, 42, 44 and 70, 49, 50, 55 and 71
    bool distance, bar, remaining, current, next, arrival;
  };
  const Row rows[] = {
      {"off the route", offRoute, true, false, false, false, true, false},
      {"a turn ahead", turn, false, true, false, false, true, false},
      {"turning back", turnBack, false, false, false, false, true, false},
      {"following the road", follow, true, false, true, true, false, true},
      {"a far turn", farTurn, true, false, true, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Show(row.values);
    EXPECT_EQ(Shown(41), row.distance);
    EXPECT_EQ(Shown(53), row.distance);
    EXPECT_EQ(Shown(42), row.bar);
    EXPECT_EQ(Shown(44), row.remaining);
    EXPECT_EQ(Shown(70), row.remaining);
    EXPECT_EQ(Shown(49), row.current);
    EXPECT_EQ(Shown(50), row.next);
    EXPECT_EQ(Shown(55), row.arrival);
    EXPECT_EQ(Shown(71), row.arrival);
  }
  // A second pass for the texts, since the rows above check visibility alone.
  Show(follow);
  EXPECT_EQ(Text(50), "") << "the road going on names no next road";
  Show(farTurn);
  EXPECT_EQ(Text(50), "Marktplatz");
  Show(offRoute);
  // This is the state that turning back has too.
  EXPECT_EQ(State(48), 3) << "off the route the indicator shows no direction";
}

TEST_F(TurnByTurnViewTest, TheSpeedLimitNeedsALimitAndTheSetting) {
  // A setting of 0 turns the warnings off, and a limit of 255 stands for none.
  const struct {
    const char* name;
    std::uint32_t setting;
    std::uint8_t limit;
    bool shown;
  } cases[] = {
      {"a limit, warnings on", 2, 50, true},
      {"no limit", 2, 255, false},
      {"warnings off", 0, 50, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before the form is opened, and the form is opened again for each row, so that the
    // view starts with the row's setting.
    settings_.numbers[{u"CommonSettings", u"SpeedLimit"}] = c.setting;
    ASSERT_NE(Open(), nullptr);
    SnapshotValues values = TurnByTurnViewOnRoute(300);
    values.speedLimit = c.limit;
    Show(values);
    EXPECT_EQ(Shown(60), c.shown);
    if (c.shown) {
      EXPECT_EQ(Text(60), "50");
    }
  }
}

TEST_F(TurnByTurnViewTest, TheSignalIconFollowsTheFixes) {
  ASSERT_NE(Open(), nullptr);
  // The icon has the states 0 to 4, so 50 % is state 2 and 100 % state 4. The order of the rows
  // matters: the third expects the 4 that the second left behind.
  const struct {
    const char* name;
    int percent;  // -1: none
    std::int32_t status;
    int state;
  } cases[] = {
      {"half", 50, PositionRecord::kValidFix, 2},
      {"above 100 counts as 100", 140, PositionRecord::kValidFix, 4},
      {"no percentage, a valid fix: unchanged", -1, PositionRecord::kValidFix, 4},
      {"no percentage, no fix", -1, PositionRecord::kNoFix, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PositionRecord record;
    record.fixStatus = c.status;
    record.signalQuality = c.percent;
    // A percentage of -1 clears the flag, so the view has to go by the fix status instead.
    record.signalQualityValid = c.percent >= 0 ? 1 : 0;
    view_->OnPosition(record);
    ce::RunUntilIdle();
    EXPECT_EQ(State(10151), c.state);
  }
}

TEST_F(TurnByTurnViewTest, TheBatteryIconAndItsChargingAnimation) {
  ASSERT_NE(Open(), nullptr);
  // The icon has eight states. On battery 60 % is state 2; while charging with the animation the
  // states 4 to 7 follow each other and start over at 4.
  const struct {
    const char* name;
    TurnByTurnView::PowerReadings power;
    std::vector<int> states;  // after each timer tick
  } cases[] = {
      {"on battery", {60, false, true}, {2, 2}},
      {"charging: the upper half in turn", {60, true, true}, {5, 6, 7, 4, 5}},
      {"charged", {100, true, true}, {7, 7}},
      {"charging without the animation", {60, true, false}, {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    power_ = c.power;
    std::vector<int> states;
    // A row's list of states also sets how many ticks it runs.
    for (std::size_t i = 0; i < c.states.size(); ++i) {
      // Called directly, with no wait for the real timer; the icon has changed by the time the
      // call returns.
      view_->OnTimer();
      states.push_back(State(10152));
    }
    EXPECT_EQ(states, c.states);
    // With external power the view asks for a tick each second, which paces the animation; on
    // battery every two seconds.
    EXPECT_EQ(view_->GetInterval(), c.power.externalPower ? 1000 : 2000);
  }
  power_ = {-1, false, true};
  view_->OnTimer();
  EXPECT_FALSE(Shown(10152)) << "no battery reading hides the icon";
}

TEST_F(TurnByTurnViewTest, ThePanelsFollowListsTakeAtMost31Elements) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(view_->GetHideOnFollowOther().size(), 31u);
  EXPECT_EQ(view_->GetHideOnFollowOther().front(), Element(300));
  // Null places stay in the list, so code that walks it has to expect them.
  EXPECT_EQ(view_->GetHideOnFollowOther().back(), nullptr) << "the 31st id names no element";

  // On the route the panel shows, its distance box with it, and hides the heading: announced or
  // not yet, between two turns the panel is not left empty. At the destination the reverse.
  const struct {
    const char* name;
    std::uint8_t stage;
    std::uint8_t arrived;
    bool panel;
  } cases[] = {{"announced", 1, 0, true}, {"between two turns", 0, 0, true}, {"at the destination", 0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An announced manoeuvre is put at 300 m and one not yet announced at 3000 m, so that stage
    // and distance agree.
    SnapshotValues values = TurnByTurnViewOnRoute(c.stage != 0 ? 300 : 3000);
    values.announcementStage = c.stage;
    values.destinationReached = c.arrived;
    Show(values);
    EXPECT_EQ(Shown(10286), c.panel);
    EXPECT_EQ(Shown(300), c.panel);
    EXPECT_EQ(Shown(46), !c.panel);
    // At the destination the time is emptied, so it is checked just for the rows on the route.
    if (c.arrived == 0) {
      EXPECT_EQ(Text(45), "2:05 h");
    }
  }
  // Checked after the last row on purpose: at the destination the box 300, which the list does
  // follow, is hidden, and 45 would be hidden with it had it been taken into the list.
  EXPECT_TRUE(Shown(45)) << "the 32nd id is not followed";
}

TEST_F(TurnByTurnViewTest, TheTrafficReceiverReportsWhileTheFormIsOpen) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(tmc_.service.GetListenerCount(), 1);
  // The rows run on one open form, so the reception carries over: 3 comes from the first row and
  // stays until the last one, as found and lost do not touch it and 9 lies beyond the icon's
  // states 0 to 4.
  const struct {
    const char* name;
    std::int32_t id, health;
    bool open;
    int reception;
    bool traffic, warning;
  } cases[] = {
      {"a station: the reception by its health", TmcNotification::kStation, 3, true, 3, false, true},
      {"found, the receiver open: both notes", TmcNotification::kFound, 0, true, 3, true, true},
      {"lost: neither", TmcNotification::kLost, 0, true, 3, false, false},
      {"found, the receiver closed: the warning's place only", TmcNotification::kFound, 0, false, 3, false, true},
      {"a health the icon lacks changes nothing", TmcNotification::kStation, 9, true, 3, false, true},
      {"the lowest health", TmcNotification::kStation, 0, true, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tmc_.open = c.open;
    tmc_.service.Report(c.id, c.health);
    EXPECT_EQ(State(10216), c.reception);
    // A station report is checked by its reception alone; the two notes belong to found and lost.
    if (c.id != TmcNotification::kStation) {
      EXPECT_EQ(Shown(61), c.traffic);
      EXPECT_EQ(Shown(62), c.warning);
    }
  }
  Close();
  // The service keeps bare pointers, so an entry left behind would point to a deleted view.
  EXPECT_EQ(tmc_.service.GetListenerCount(), 0) << "the form leaves the service when it closes";
}

}  // namespace
