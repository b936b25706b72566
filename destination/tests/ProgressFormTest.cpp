// The destination progress: the state's titles and labels by phase and mode, and the form on a
// fixture skin: the status icons by the slots of the status table and the request's need flags,
// the elements the skin hides while a connection is set up, and the bar that follows the
// percentages the guidance snapshot reports from the engine's thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "app/screen/tests/support/SkinHostFixture.h"
#include "destination/progress/DestinationProgressForm.h"
#include "destination/progress/DestinationProgressState.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "routing/request/RouteRequestManager.h"
#include "skin/NStateIcon.h"
#include "skin/ProgressBar.h"
#include "skin/SkinContainer.h"

namespace {

constexpr char kProgressFormStrings[] = R"(30033 : "Searching"; 30051 : "Traffic"; 30004 : "Calculating"; 10033 : "calc";
10034 : "waiting"; 10035 : "searching"; 10036 : "traffic";)";

// The same elements twice: with the skin's hiding properties and without.
constexpr char kProgressFormForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; }
  ProgressHiding
  {
    Title { class : skintext; coordinates : 0,0,300,20; text : "none"; }
    LableCalculating { class : skintext; coordinates : 0,20,300,20; text : "none"; }
    LableConnect { class : skintext; coordinates : 0,20,300,20; text : "connecting"; }
    LableProgress { class : skintext; coordinates : 0,40,100,20; text : "progress"; }
    RouteProgressIcon { class : progressbar; coordinates : 100,40,100,20; states : 11; hideondialing : yes; }
    CradleIcon { class : nstateicon; coordinates : 0,60,60,20; states : 3; }
    GPSIcon { class : nstateicon; coordinates : 60,60,60,20; states : 4; }
    CommIcon { class : nstateicon; coordinates : 120,60,60,20; states : 3; }
    RASIcon { class : nstateicon; coordinates : 180,60,60,20; states : 5; hideonconnect : yes; }
  }
  ProgressPlain
  {
    LableCalculating { class : skintext; coordinates : 0,20,300,20; text : "none"; }
    LableConnect { class : skintext; coordinates : 0,20,300,20; text : "connecting"; }
    RouteProgressIcon { class : progressbar; coordinates : 100,40,100,20; states : 11; }
    RASIcon { class : nstateicon; coordinates : 180,60,60,20; states : 5; }
  }
}
)";

constexpr AreaRect kProgressFormRect = {0, 319, 40, 199};

TEST(DestinationProgressStateTest, PhaseAndModeChooseTheTitleAndTheLabel) {
  struct Case {
    int phase;
    int mode;
    int title;
    int label;
  };
  const Case cases[] = {
      {1, 0, 30033, 10034}, {2, 0, 30051, 10036}, {3, 0, 30004, 10033}, {1, 1, 30033, 10035},
      {2, 1, 30051, 10036}, {3, 1, 30004, 10033}, {0, 1, 30033, 10033}, {0, 0, 30033, 10035},
      {2, 5, 30033, 10035}, {3, -1, 30033, 10035},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.phase) + "/" + std::to_string(c.mode));
    DestinationProgressState state;
    // From another phase, so that the phase's own texts are set.
    state.SetPhase(9);
    state.SetMode(c.mode);
    state.SetPhase(c.phase);
    state.Update();
    EXPECT_EQ(state.GetTitleTextId(), c.title);
    EXPECT_EQ(state.GetLabelTextId(), c.label);
  }
  // The state at construction.
  DestinationProgressState fresh;
  EXPECT_EQ(fresh.GetTitleTextId(), 30033);
  EXPECT_EQ(fresh.GetLabelTextId(), 10034);
}

TEST(DestinationProgressStateTest, TheSlotValuesGiveTheIconStates) {
  struct Case {
    int value;
    int device;
    int connection;
  };
  const Case cases[] = {{0, 2, 4}, {1, 0, 0}, {30, 1, 0}, {50, 1, 0}, {51, 1, 1}, {52, 1, 2}, {53, 1, 3}, {90, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DestinationProgressForm::DeviceIconState(c.value), c.device);
    EXPECT_EQ(DestinationProgressForm::ConnectionIconState(c.value), c.connection);
  }
}

class ProgressFormTest : public SkinHostFixture {
 protected:
  void SetUp() override {
    SkinHostFixture::SetUp();
    WriteSkin(std::string(kAreaTexts) + kProgressFormStrings, kProgressFormForms);
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    guidance_.lock = nullptr;
    request_.SetKind(1);
    request_.Wire(&guidance_, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    Close();
    if (host_ && host_->IsInitialised()) host_->Exit();
    SkinHostFixture::TearDown();
  }

  DestinationProgressForm* Open(const char* name) {
    Close();
    form_ = std::make_unique<DestinationProgressForm>();
    form_->SetStatusTable(&table_);
    form_->SetProgressState(&state_);
    form_->SetGuidanceInfo(&guidance_);
    if (!host_->OpenForm(name, form_.get(), &kProgressFormRect, nullptr, nullptr, nullptr, 1)) return nullptr;
    name_ = name;
    return form_.get();
  }
  void Close() {
    if (!form_) return;
    host_->CloseForm(name_.c_str(), 0);
    form_.reset();
  }
  template <class T = SkinElement>
  T* Element(const char* name) {
    auto* root = dynamic_cast<SkinContainer*>(form_->GetElement());
    return root ? dynamic_cast<T*>(root->FindChildByName(name)) : nullptr;
  }
  RouteRequestStatus& Status() { return *guidance_.GetRouteRequestStatus(request_.GetId()); }
  // The request under way, with its need flags.
  void Running(bool position, bool connection) {
    guidance_.activeRequest = &request_;
    Status().state = 1;
    Status().confirmFirst = position ? 1 : 0;
    Status().confirmService = connection ? 1 : 0;
  }
  static void Settle() { ce::RunUntilIdle(); }

  PriorityStateTable table_{8};
  DestinationProgressState state_;
  GuidanceInfo guidance_;
  RouteRequestManager request_;
  std::unique_ptr<DestinationProgressForm> form_;
  std::string name_;
};

TEST_F(ProgressFormTest, TheIconsFollowTheSlotsAndTheRequestsNeeds) {
  struct Case {
    const char* what;
    bool position, connection;
    std::uint16_t slot0, slot2, slot4, slot5;
    int cradle, gps, comm, ras;   // states
    bool gpsShown, commShown;
  };
  const Case cases[] = {
      {"all ready, both needed", true, true, 0, 0, 0, 0, 2, 2, 2, 4, true, true},
      {"waiting, both needed", true, true, 1, 30, 1, 52, 0, 1, 0, 2, true, true},
      // Without the position need the four-state GPS icon shows state 3; the three-state
      // communication icon is hidden without the connection need.
      {"nothing needed", false, false, 0, 30, 1, 50, 2, 3, -1, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Running(c.position, c.connection);
    table_.SetSlot(0, c.slot0);
    table_.SetSlot(2, c.slot2);
    table_.SetSlot(4, c.slot4);
    table_.SetSlot(5, c.slot5);
    ASSERT_NE(Open("ProgressPlain"), nullptr);
    Close();
    ASSERT_NE(Open("ProgressHiding"), nullptr);
    Settle();
    EXPECT_EQ(Element<NStateIcon>("CradleIcon")->GetState(), c.cradle);
    EXPECT_EQ(Element<NStateIcon>("GPSIcon")->GetState(), c.gps);
    EXPECT_EQ(Element<NStateIcon>("GPSIcon")->IsVisible(), c.gpsShown);
    if (c.comm >= 0) {
      EXPECT_EQ(Element<NStateIcon>("CommIcon")->GetState(), c.comm);
    }
    EXPECT_EQ(Element<NStateIcon>("CommIcon")->IsVisible(), c.commShown);
    EXPECT_EQ(Element<NStateIcon>("RASIcon")->GetState(), c.ras);
  }
  // A slot that changes afterwards (on another thread) reaches the icon through the form's queue.
  std::thread device([this] { table_.SetSlot(5, 53); });
  device.join();
  Settle();
  EXPECT_EQ(Element<NStateIcon>("RASIcon")->GetState(), 3);
}

TEST_F(ProgressFormTest, TheSkinsHidingPropertiesFollowTheConnectionPhase) {
  struct Case {
    const char* form;
    bool connecting;
    bool rasShown, connectShown, barShown, calculatingShown;
  };
  const Case cases[] = {
      {"ProgressHiding", true, true, true, false, false},
      {"ProgressHiding", false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + (c.connecting ? " connecting" : " calculating"));
    Running(true, c.connecting);
    ASSERT_NE(Open(c.form), nullptr);
    Settle();
    EXPECT_EQ(Element("RASIcon")->IsVisible(), c.rasShown);
    EXPECT_EQ(Element("LableConnect")->IsVisible(), c.connectShown);
    EXPECT_EQ(Element("RouteProgressIcon")->IsVisible(), c.barShown);
    EXPECT_EQ(Element("LableCalculating")->IsVisible(), c.calculatingShown);
  }
  // Without the properties nothing is shown or hidden for the connection: the bar stays as the
  // load left it (hidden), the connection icon stays shown.
  for (bool connecting : {true, false}) {
    Running(true, connecting);
    ASSERT_NE(Open("ProgressPlain"), nullptr);
    Settle();
    EXPECT_TRUE(Element("RASIcon")->IsVisible());
    EXPECT_FALSE(Element("RouteProgressIcon")->IsVisible());
    EXPECT_TRUE(Element("LableCalculating")->IsVisible());
  }
}

TEST_F(ProgressFormTest, TheTextsFollowTheStateAndTheBarThePostedPercentages) {
  // No request: the bar starts at 0.
  guidance_.activeRequest = nullptr;
  ASSERT_NE(Open("ProgressHiding"), nullptr);
  EXPECT_EQ(Element<ProgressBar>("RouteProgressIcon")->GetState(), 0);
  state_.SetPhase(2);
  state_.SetMode(1);
  EXPECT_STREQ(Element("Title")->GetText(), "Traffic");
  EXPECT_STREQ(Element("LableCalculating")->GetText(), "traffic");
  EXPECT_FALSE(Element("LableConnect")->IsVisible());
  state_.SetMode(4);
  EXPECT_STREQ(Element("Title")->GetText(), "Searching");
  EXPECT_STREQ(Element("LableCalculating")->GetText(), "searching");

  // The running request reports its percentage from the engine's thread.
  Running(true, false);
  for (int percent : {25, 70, 100}) {
    SCOPED_TRACE(percent);
    Status().progress = static_cast<std::uint8_t>(percent);
    std::thread engine([this] {
      GuidanceChangeSet changes;
      changes.statusChanged = 1;
      changes.selectedStatusSlot = request_.GetId();
      form_->Update(&guidance_, &changes);
    });
    engine.join();
    Settle();
    EXPECT_EQ(Element<ProgressBar>("RouteProgressIcon")->GetState(), percent / 10);
  }
  // A request that no longer runs reports nothing.
  Status().state = 4;
  Status().progress = 10;
  GuidanceChangeSet changes;
  changes.statusChanged = 1;
  changes.selectedStatusSlot = request_.GetId();
  form_->Update(&guidance_, &changes);
  Settle();
  EXPECT_EQ(Element<ProgressBar>("RouteProgressIcon")->GetState(), 10);
  // The snapshot goes: the form forgets it and leaves it alone when it closes.
  form_->Update(nullptr, nullptr);
  EXPECT_EQ(form_->GetGuidanceInfo(), nullptr);
  DestinationProgressForm* form = form_.get();
  Close();
  EXPECT_EQ(guidance_.CountListener(form), 1);
  // This test's snapshot stays: the gone form leaves it by hand.
  guidance_.RemoveListener(form);
}

}  // namespace
