// The guidance screens' unit on a skin host with fixture forms: its views by view type and their
// history, the start view the skin chooses, the route update command and button, the trip
// computer fed from the guidance updates, and the forms each area type opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screen/IScreenManager.h"
#include "foundation/MainThreadInvoker.h"
#include "app/screen/tests/support/ScreenFakes.h"
#include "guidanceui/NavigationMenu.h"
#include "guidanceui/RouteOverviewView.h"
#include "guidanceui/TurnByTurnView.h"
#include "platform/MessageLoop.h"
#include "routing/request/RouteRequestManager.h"
#include "skin/NStateButton.h"
#include "skin/SkinMessage.h"
#include "support/GuidanceFormFixture.h"

namespace {

constexpr char kAreas[] = R"(100 : "0,0,320,40"; 101 : "0,200,320,40"; 102 : "0,40,320,160"; 103 : "0,120,320,120";)";

// Each form carries an element whose id tells it apart.
constexpr char kNavigationMenuForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  NavigationMenu
  {
    TurnByTurn { class : RadioButton; id : 21; groupid : 2; coordinates : 0,0,50,40; }
    Overview { class : RadioButton; id : 22; groupid : 2; coordinates : 50,0,50,40; }
    Information { class : RadioButton; id : 23; groupid : 2; coordinates : 100,0,50,40; }
    Gps { class : RadioButton; id : 24; groupid : 2; coordinates : 150,0,50,40; }
    Simulation { class : RadioButton; id : 25; groupid : 2; coordinates : 200,0,50,40; }
    Update { class : NStateButton; id : 26; states : 2; coordinates : 250,0,50,40; }
    Shown { class : NStateButton; id : 201; states : 2; coordinates : 300,0,10,10; }
  }
  NavigationBackMenu { Back { class : skintext; id : 601; text : back; } }
  NavigationSelectCancelMenu { Select { class : skintext; id : 602; text : select; } }
  NavigationSelectBackMenu
  {
    Select { class : skinbutton; id : 2; text : select; coordinates : 0,0,50,40; }
    Back { class : skintext; id : 603; text : back; }
  }
  TurnByTurnArea { Distance { class : skintext; id : 41; coordinates : 0,0,80,20; } }
  GPSView { Title { class : skintext; id : 701; text : gps; } }
  GPSSimulationArea { Title { class : skintext; id : 702; text : simulation; } }
  RouteOverviewArea { NotAvailable { class : skintext; id : 703; coordinates : 0,0,200,20; } }
  NavigationMainMenu { Title { class : skintext; id : 704; text : main; } }
  NavigationInforamtionMenu { Title { class : skintext; id : 705; text : information; } }
  TripInfoView
  {
    TDist { class : skintext; id : 801; coordinates : 0,0,100,20; }
    TMax { class : skintext; id : 802; coordinates : 0,20,100,20; }
    TAve { class : skintext; id : 803; coordinates : 0,40,100,20; }
    TTime { class : skintext; id : 804; coordinates : 0,60,100,20; }
    Reset { class : skinbutton; id : 805; coordinates : 0,80,100,20; }
  }
}
)";

class RecordingTrip : public TripComputer {
 public:
  void OnPosition(const GpsFix&) override { ++fixes; }
  int fixes = 0;
};

class NavigationMenuTest : public GuidanceFormFixture {
 protected:
  // The host on the fixture forms with the given texts; the unit activated, registered as screen
  // 3 and shown after the home screen.
  void Start(const std::string& texts = "") {
    WriteSkin(std::string(kAreas) + texts, kNavigationMenuForms);
    host_ = std::make_unique<SkinHost>(&settings_);
    sources_.Register(host_->GetAppElementFactory());
    host_->GetAppElementFactory().SetNavigationSource(&engine_);
    ASSERT_TRUE(host_->Init());
    MainThreadInvoker::Instance()->CreateHiddenWindow();
    unit_.SetSkinHost(host_.get());
    unit_.SetEngine(&engine_);
    unit_.SetGuidanceInfo(&info_);
    unit_.SetTripComputer(&trip_);
    unit_.SetRequestEventSender([this](RouteRequestManager& request, std::int32_t type, std::int32_t value) {
      events_.push_back({&request, type, value});
    });
    unit_.Activate(nullptr);
    screens_ = host_->GetScreenManager();
    home_.Bind(screens_, 0, 0);
    screens_->RegisterScreen(4, &home_);
    screens_->RegisterScreen(NavigationMenu::kScreenId, &unit_);
    screens_->Activate(&home_, false, true);
    screens_->Activate(&unit_, false, true);
    ce::RunUntilIdle();
  }
  // The unit deactivated and the host gone.
  void Stop() {
    if (!host_) return;
    // The home screen's forms go while the toolkit is there.
    if (screens_ != nullptr && screens_->GetCurrentScreen() == &home_) screens_->Activate(nullptr, false, true);
    unit_.Deactivate();
    ce::RunUntilIdle();
    MainThreadInvoker::Instance()->Destroy();
    if (host_->IsInitialised()) host_->Exit();
    host_.reset();
  }
  void TearDown() override {
    Stop();
    GuidanceFormFixture::TearDown();
  }
  SkinElement* Find(const char* form, int id) { return host_->FindElement(form, id); }

  struct Event {
    RouteRequestManager* request;
    std::int32_t type, value;
    bool operator==(const Event&) const = default;
  };
  NavigationMenu unit_;
  Log log_;
  RecordingUnit home_{log_, "home"};
  IScreenManager* screens_ = nullptr;
  RecordingTrip trip_;
  std::vector<Event> events_;
};

TEST_F(NavigationMenuTest, GoingBackReturnsThroughTheViewsShownThenLeaves) {
  Start();
  EXPECT_EQ(screens_->GetCurrentScreen(), &unit_);
  EXPECT_EQ(unit_.GetAreaType(), 2);
  for (int view : {2, 3, 5, 7}) unit_.SwitchView(view, true);
  // The turn-by-turn view is not pushed as a view: the first view opened over it keeps the radio
  // menu's page (its area above the view type 2), where going back ends before leaving the unit.
  EXPECT_EQ(unit_.GetViewHistory(), (std::vector<int>{2 << 16 | 2, 3, 5}));
  const struct {
    int view;
    int area;
  } steps[] = {{5, 5}, {3, 3}, {2, 2}};
  for (const auto& step : steps) {
    unit_.GoBack();
    ce::RunUntilIdle();
    EXPECT_EQ(unit_.GetCurrentView(), step.view);
    EXPECT_EQ(unit_.GetAreaType(), step.area);
  }
  unit_.GoBack();
  ce::RunUntilIdle();
  EXPECT_EQ(screens_->GetCurrentScreen(), &home_) << "an empty history leaves the unit";
}

// A unit left by going back from a menu or detail comes back on its start view: entering the
// guidance screens again after the guidance menu's last step back (as "Stop guidance" takes it)
// showed that menu once more, and its Select a blank detail from then on.
TEST_F(NavigationMenuTest, LeavingByGoingBackComesBackOnTheStartView) {
  const struct {
    const char* texts;
    int area;
  } cases[] = {{"", 2}, {R"(7020 : "NOTURNBYTURN";)", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts);
    Stop();
    Start(c.texts);
    unit_.SwitchView(10, true);
    unit_.SwitchView(6, true);
    unit_.SwitchView(22, false);
    ce::RunUntilIdle();
    EXPECT_EQ(unit_.GetAreaType(), 10);
    unit_.SwitchView(22, false);
    ce::RunUntilIdle();
    EXPECT_EQ(unit_.GetAreaType(), c.area) << "the guidance menu goes back to the page it was opened over";
    unit_.SwitchView(22, false);
    ce::RunUntilIdle();
    ASSERT_EQ(screens_->GetCurrentScreen(), &home_);
    screens_->Activate(&unit_, false, true);
    ce::RunUntilIdle();
    EXPECT_EQ(unit_.GetCurrentView(), 1);
    EXPECT_EQ(unit_.GetMenuType(), 1);
    EXPECT_EQ(unit_.GetAreaType(), c.area);
    EXPECT_EQ(Find("NavigationMainMenu", 704), nullptr) << "the guidance menu is not open again";
    // The views switch from there as from the start, and go back to the start view.
    unit_.SwitchView(10, true);
    EXPECT_EQ(unit_.GetAreaType(), 10);
    unit_.SwitchView(22, false);
    ce::RunUntilIdle();
    EXPECT_EQ(unit_.GetAreaType(), c.area);
  }
}

// The guidance menu opened from a page of the radio menu (the turn-by-turn view, or the GPS status
// its button shows) goes back to that page with its Cancel, and leaves the unit only from there.
TEST_F(NavigationMenuTest, TheGuidanceMenuGoesBackToThePageItWasOpenedOver) {
  for (int area : {2, 3}) {
    SCOPED_TRACE(area);
    Stop();
    Start();
    unit_.SetArea(area);
    ce::RunUntilIdle();
    unit_.SwitchView(10, true);
    ce::RunUntilIdle();
    ASSERT_NE(Find("NavigationMainMenu", 704), nullptr);
    unit_.SwitchView(22, false);
    ce::RunUntilIdle();
    EXPECT_EQ(screens_->GetCurrentScreen(), &unit_);
    EXPECT_EQ(unit_.GetAreaType(), area);
    EXPECT_NE(Find(NavigationMenu::kMenuForm, 21), nullptr) << "under the radio menu";
    EXPECT_EQ(Find("NavigationMainMenu", 704), nullptr);
  }
  // A warning shown while the unit was away opens over no page of it: going back leaves the unit.
  Stop();
  Start();
  screens_->Activate(&home_, false, true);
  ce::RunUntilIdle();
  unit_.SwitchView(8, true);
  EXPECT_TRUE(unit_.GetViewHistory().empty());
}

TEST_F(NavigationMenuTest, SwitchingToTheShownViewDoesNothingButGoingBack) {
  Start();
  unit_.SwitchView(3, true);
  unit_.SwitchView(5, true);
  unit_.SwitchView(5, true);
  EXPECT_EQ(unit_.GetViewHistory(), (std::vector<int>{2 << 16 | 2, 3}));
  // 21 and 22 always go back.
  unit_.SwitchView(21, false);
  EXPECT_EQ(unit_.GetCurrentView(), 3);
  unit_.SwitchView(10, true);
  unit_.SwitchView(22, false);
  EXPECT_EQ(unit_.GetCurrentView(), 3);
  EXPECT_EQ(unit_.GetAreaType(), 3);
  EXPECT_EQ(unit_.GetViewHistory(), std::vector<int>{2 << 16 | 2});

  // After the history is cleared, the view still on screen is switched to again.
  unit_.ClearViewHistory();
  EXPECT_EQ(unit_.GetCurrentView(), 0);
  unit_.SwitchView(3, true);
  EXPECT_EQ(unit_.GetCurrentView(), 3);
  EXPECT_TRUE(unit_.GetViewHistory().empty());
}

TEST_F(NavigationMenuTest, TheSkinTextChoosesTheFirstArea) {
  const struct {
    const char* texts;
    int area;
  } cases[] = {
      {R"(7020 : "NOTURNBYTURN";)", 5},
      {R"(7020 : "noturnbyturn";)", 2},
      {R"(7020 : "";)", 2},
      {"", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts);
    Stop();
    Start(c.texts);
    EXPECT_EQ(unit_.GetAreaType(), c.area);
  }
}

TEST_F(NavigationMenuTest, TheRouteUpdateCommandAsksTheFollowedRequest) {
  Start();
  RouteRequestManager request;
  SnapshotValues values;
  values.guidanceRunning = 1;
  values.hasRoute = 1;
  values.lastSuccessfulRequest = &request;
  const struct {
    const char* name;
    std::uint8_t offered;
    const char* command;
    int answer;
    std::size_t events;
  } cases[] = {
      {"offered", 1, "26", 1, 1},
      {"not offered", 0, "26", 1, 0},
      {"another number", 1, "25", 0, 0},
      {"no number", 1, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    values.approachSignal = c.offered;
    writer_.Write(values);
    EXPECT_EQ(unit_.OnCommand(c.command), c.answer);
    EXPECT_EQ(events_.size(), c.events);
  }
  events_.clear();
  values.approachSignal = 1;
  writer_.Write(values);
  unit_.OnCommand("26");
  EXPECT_EQ(events_, (std::vector<Event>{{&request, 0, 0}}));

  // The button's state actions ask too, and disable the button; a plain tap on it does not.
  unit_.SwitchView(2, true);
  ce::RunUntilIdle();
  auto* button = dynamic_cast<NStateButton*>(Find(NavigationMenu::kMenuForm, NavigationMenu::kRouteUpdateButton));
  ASSERT_NE(button, nullptr);
  for (int type : {int{SkinMessage::kTapAction}, int{SkinMessage::kFirstStateAction}, SkinMessage::kFirstStateAction + 1}) {
    SCOPED_TRACE(type);
    events_.clear();
    button->Enable(false);
    SkinMessage action(type);
    button->SendMessage(&action);
    const bool asks = type != SkinMessage::kTapAction;
    EXPECT_EQ(events_.size(), asks ? 1u : 0u);
    EXPECT_EQ(button->IsEnabled(), !asks);
  }
}

TEST_F(NavigationMenuTest, TheRouteUpdateButtonAndTheTripComputerFollowTheUpdates) {
  Start();
  // The radio menu of the turn-by-turn view holds the route update button.
  unit_.SwitchView(2, true);
  ce::RunUntilIdle();
  auto* button = dynamic_cast<NStateButton*>(Find(NavigationMenu::kMenuForm, NavigationMenu::kRouteUpdateButton));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(unit_.GetRouteUpdateButton(), button);
  EXPECT_FALSE(button->IsEnabled()) << "nothing offered when the menu opened";
  SnapshotValues values;
  values.guidanceRunning = 1;
  values.hasRoute = 1;
  const struct {
    const char* name;
    std::uint8_t offered, offRoute;
    bool enabled;
    int state;
  } cases[] = {
      {"offered on the route", 1, 0, true, 1},
      {"no longer offered", 0, 0, false, 1},
      {"offered off the route: a state the two-state button lacks", 1, 1, true, 1},
  };
  int writes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int fed = trip_.fixes;
    values.approachSignal = c.offered;
    values.approaching = c.offRoute;
    writer_.Write(values);
    ++writes;
    ce::RunUntilIdle();
    EXPECT_EQ(button->IsEnabled(), c.enabled);
    EXPECT_EQ(button->GetState(), c.state);
    EXPECT_EQ(trip_.fixes, fed + 1) << "the trip computer is fed once per update";
  }
  // An update that leaves the flags alone leaves the button, and still feeds the trip computer.
  button->Disable(true);
  const int fed = trip_.fixes;
  writer_.Write(values);
  ce::RunUntilIdle();
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_EQ(trip_.fixes, fed + 1);
}

TEST_F(NavigationMenuTest, EachAreaTypeOpensItsForms) {
  Start();
  EXPECT_NE(Find(TurnByTurnView::kFormName, 41), nullptr);
  auto* shown = dynamic_cast<NStateButton*>(Find(NavigationMenu::kMenuForm, NavigationMenu::kTurnByTurnIndicator));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetState(), 1) << "marked while the turn-by-turn view is open";
  const struct {
    int view;
    const char* menu;
    int menuElement;
    const char* area;
    int areaElement;
  } cases[] = {
      {5, "NavigationBackMenu", 601, "RouteOverviewArea", 703},
      {3, "NavigationBackMenu", 601, "GPSView", 701},
      {10, "NavigationSelectCancelMenu", 602, "NavigationMainMenu", 704},
      {14, "NavigationSelectBackMenu", 603, "NavigationInforamtionMenu", 705},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    unit_.SwitchView(c.view, true);
    ce::RunUntilIdle();
    EXPECT_NE(Find(c.menu, c.menuElement), nullptr);
    EXPECT_NE(Find(c.area, c.areaElement), nullptr);
    EXPECT_EQ(Find(TurnByTurnView::kFormName, 41), nullptr);
  }
  // The guidance information is text only: its Select has nothing to pick and is not offered.
  SkinElement* select = Find("NavigationSelectBackMenu", 2);
  ASSERT_NE(select, nullptr);
  EXPECT_FALSE(select->IsEnabled());
  // The radio menu's simulation button shows the simulation area under the radio menu.
  unit_.SwitchView(2, true);
  ce::RunUntilIdle();
  shown = dynamic_cast<NStateButton*>(Find(NavigationMenu::kMenuForm, NavigationMenu::kTurnByTurnIndicator));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetState(), 1);
  unit_.SetArea(4);
  ce::RunUntilIdle();
  EXPECT_NE(Find("GPSSimulationArea", 702), nullptr);
  EXPECT_NE(Find(NavigationMenu::kMenuForm, NavigationMenu::kRouteUpdateButton), nullptr);
  EXPECT_EQ(dynamic_cast<NStateButton*>(Find(NavigationMenu::kMenuForm, NavigationMenu::kTurnByTurnIndicator))->GetState(), 0);
  // Types without a view of their own open nothing.
  EXPECT_EQ(unit_.CreateArea(6, AreaRect{}), nullptr);
}

TEST_F(NavigationMenuTest, TheTripViewShowsTheUnitsTripComputerAndResetEmptiesIt) {
  Start();
  unit_.SetTripComputer(nullptr);
  ASSERT_NE(unit_.GetTripComputer(), nullptr);
  unit_.SwitchView(9, true);
  ce::RunUntilIdle();
  EXPECT_NE(Find("NavigationBackMenu", 601), nullptr);
  auto text = [this](int id) {
    SkinElement* element = Find("TripInfoView", id);
    const char* shown = element != nullptr ? element->GetText() : nullptr;
    return std::string(shown != nullptr ? shown : "(none)");
  };
  auto texts = [&] { return std::vector<std::string>{text(801), text(802), text(803), text(804)}; };
  EXPECT_EQ(texts(), (std::vector<std::string>{"---", "---", "---", "---"}));
  ASSERT_NE(unit_.GetTripComputer()->GetView(), nullptr);

  // Two fixes 111 m apart: the open view follows each counted fix.
  SnapshotValues values;
  values.guidanceRunning = 1;
  for (double latitude : {53.5, 53.501}) {
    values.position.fixKind = 2;
    values.position.latitude = latitude;
    values.position.latitudeValid = 1;
    values.position.longitude = 13.2;
    values.position.longitudeValid = 1;
    values.position.speed = 50.0f;
    values.position.speedValid = 1;
    writer_.Write(values);
    ce::RunUntilIdle();
  }
  EXPECT_EQ(unit_.GetTripComputer()->GetTrip().distance, 111u);
  EXPECT_EQ(text(801), "0.1 km");
  EXPECT_EQ(text(802), "50 km/h");
  EXPECT_EQ(text(804), "0:00 h");

  SkinElement* reset = Find("TripInfoView", 805);
  ASSERT_NE(reset, nullptr);
  SkinMessage tap(SkinMessage::kTapAction);
  reset->SendMessage(&tap);
  ce::RunUntilIdle();
  EXPECT_EQ(texts(), (std::vector<std::string>{"---", "---", "---", "---"}));
  EXPECT_TRUE(unit_.GetTripComputer()->GetTrip().IsEmpty());

  // Leaving the view detaches it before the form goes.
  unit_.SwitchView(5, true);
  ce::RunUntilIdle();
  EXPECT_EQ(unit_.GetTripComputer()->GetView(), nullptr);
  writer_.Write(values);
  ce::RunUntilIdle();
  EXPECT_EQ(unit_.GetTripComputer()->GetTrip().distance, 0u) << "the first fix after the reset starts the trip";
}

}  // namespace
