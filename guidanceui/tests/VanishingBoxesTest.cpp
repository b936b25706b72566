// The boxes that show only while there is something to say, on fixture forms of a skin host whose
// guidance snapshot the writer fills on its own thread: the calculation's progress in tenths, the
// status text of the program's status table and the warning button for a traffic message ahead.
#include <gtest/gtest.h>

#include <memory>

#include "app/screen/AppElementFactory.h"
#include "engine/ScopedLock.h"
#include "guidanceui/GuidanceElementMakers.h"
#include "guidanceui/VanishingCalcProgressBox.h"
#include "guidanceui/VanishingErrorBox.h"
#include "guidanceui/VanishingTTIWarningButton.h"
#include "platform/MessageLoop.h"
#include "routing/request/RouteRequestManager.h"
#include "skin/PriorityStateTable.h"
#include "support/GuidanceFormFixture.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/model/TrafficMessageStore.h"

namespace {

constexpr char kVanishingBoxesForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  Boxes
  {
    coordinates : 0,40,320,160;
    Progress { class : VanishingCalcProgressBox; id : 1; coordinates : 10,10,100,20; }
    Status { class : VanishingErrorBox; id : 2; coordinates : 10,40,200,20; }
    Warning { class : VanishingTTIWarningButton; id : 3; coordinates : 10,70,100,20; }
  }
}
)";

// A status value finds its text at 4000 plus the value: 7 gives 4007. Text 4003 exists but is
// empty and 4009 is absent, so that both cases can be tested.
constexpr char kTexts[] = R"(4001 : "All is well"; 4007 : "No GPS reception"; 4003 : "";)";

constexpr int kCalculating = RouteRequestManager::kCalculating;
constexpr int kRunning = RouteRequestManager::kRunning;

// Counts the levels that reach the user-interface thread.
class CountingProgressBox : public VanishingCalcProgressBox {
 public:
  using VanishingCalcProgressBox::VanishingCalcProgressBox;
  void OnUserEvent(SEV_USER* event) override {
    // Counted before the base class handles the event, so events it makes no use of count too.
    ++events;
    VanishingCalcProgressBox::OnUserEvent(event);
  }
  int events = 0;
};

// A store whose next on-route message spans 60 km to 55 km before the end of the leg.
struct MessageAhead {
  // The store points at the message inside the same object, so the object must stay where it was
  // built.
  MessageAhead() {
    message.detail = std::make_unique<TrafficMessageDetail>();
    message.detail->routeStart = 60000;
    message.detail->routeEnd = 55000;
    store.nextRelevant = &message;
    store.nextOnRoute = &message;
  }
  TrafficMessageStore store;
  TrafficMessage message;
};

class VanishingBoxesTest : public GuidanceFormFixture {
 protected:
  void SetUp() override {
    GuidanceFormFixture::SetUp();
    // The status box finds its table through this global instance, so it has to be set before a
    // test opens the form.
    PriorityStateTable::SetInstance(&table_);
  }
  void TearDown() override {
    // A test may end before the host is ready, and then there is no form to close. Otherwise the
    // form goes first and the loop runs empty while the fixture is still whole.
    if (host_ && host_->IsInitialised()) host_->CloseForm("Boxes", 0);
    ce::RunUntilIdle();
    GuidanceFormFixture::TearDown();
    // Cleared last, after the base fixture is gone, so that the global pointer does not outlast
    // table_.
    PriorityStateTable::SetInstance(nullptr);
  }

  void Open() {
    WriteSkin(std::string(kAreaTexts) + kTexts, kVanishingBoxesForms);
    host_ = std::make_unique<SkinHost>(&settings_);
    sources_.Register(host_->GetAppElementFactory());
    AppElementFactory& factory = host_->GetAppElementFactory();
    AddGuidanceElementMakers(factory, sources_);
    // The program's makers, but with the fixture's settings and a progress box that counts.
    factory.AddElementMaker(VanishingCalcProgressBox::kClassName, [](SkinNode* node, AppElementFactory& asking) {
      auto* element = new CountingProgressBox(node);
      element->SetGuidanceInfo(asking.GetNavigationSource()->GetGuidanceInfo());
      return static_cast<SkinElement*>(element);
    });
    // Captures the fixture to hand its settings to the button, which lets a test switch the alerts
    // off before it calls Open.
    factory.AddElementMaker(VanishingTTIWarningButton::kClassName, [this](SkinNode* node, AppElementFactory& asking) {
      auto* element = new VanishingTTIWarningButton(node);
      element->SetGuidanceInfo(asking.GetNavigationSource()->GetGuidanceInfo());
      element->SetSettings(&settings_);
      return static_cast<SkinElement*>(element);
    });
    host_->GetAppElementFactory().SetNavigationSource(&engine_);
    ASSERT_TRUE(host_->Init());
    ASSERT_TRUE(host_->OpenForm("Boxes", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    ce::RunUntilIdle();
    progress_ = dynamic_cast<CountingProgressBox*>(host_->FindElement("Boxes", 1));
    status_ = dynamic_cast<VanishingErrorBox*>(host_->FindElement("Boxes", 2));
    warning_ = dynamic_cast<VanishingTTIWarningButton*>(host_->FindElement("Boxes", 3));
    ASSERT_NE(progress_, nullptr);
    ASSERT_NE(status_, nullptr);
    ASSERT_NE(warning_, nullptr);
  }

  // One update that writes the status of slot 3.
  void WriteStatus(int state, int code, std::uint8_t percent) {
    SnapshotValues values;
    values.statuses = {{3, state, code, percent}};
    writer_.Write(values);
  }

  PriorityStateTable table_{6};
  CountingProgressBox* progress_ = nullptr;
  VanishingErrorBox* status_ = nullptr;
  VanishingTTIWarningButton* warning_ = nullptr;
};

TEST_F(VanishingBoxesTest, TheProgressBoxShowsTenthsAndHidesWhenDone) {
  Open();
  // Updates round to the nearest tenth: 4 gives 0, 5 gives 1 and 95 gives 10. At 100 the box
  // hides, and the 30 after it shows that hiding is not final.
  const struct {
    std::uint8_t percent;
    int state;  // -1: hidden
  } cases[] = {{0, 0}, {4, 0}, {5, 1}, {94, 9}, {95, 10}, {100, -1}, {30, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.percent});
    WriteStatus(kRunning, kCalculating, c.percent);
    ce::RunUntilIdle();
    EXPECT_EQ(progress_->IsVisible(), c.state >= 0);
    if (c.state >= 0) {
      EXPECT_EQ(progress_->GetState(), c.state);
    }
  }
}

TEST_F(VanishingBoxesTest, TheProgressBoxPostsOnlyChangesAndHidesOnTheUserInterfaceThread) {
  Open();
  WriteStatus(kRunning, kCalculating, 42);
  ce::RunUntilIdle();
  ASSERT_TRUE(progress_->IsVisible());
  EXPECT_EQ(progress_->GetState(), 4);
  // 38 % rounds to the same tenth: nothing is posted.
  const int events = progress_->events;
  WriteStatus(kRunning, kCalculating, 38);
  ce::RunUntilIdle();
  EXPECT_EQ(progress_->events, events) << "an unchanged level posts nothing";

  // Three ways out of the calculation: another state, or the running state with another code. The
  // percentage stays at 42, so the box cannot be hiding because of the level.
  const struct {
    const char* name;
    int state, code;
  } leaving[] = {
      {"a failed request", 5, 0},
      {"resolving the destinations", kRunning, RouteRequestManager::kResolving},
      {"the route handed to guidance", kRunning, 6},
  };
  for (const auto& c : leaving) {
    SCOPED_TRACE(c.name);
    WriteStatus(kRunning, kCalculating, 42);
    ce::RunUntilIdle();
    ASSERT_TRUE(progress_->IsVisible());
    WriteStatus(c.state, c.code, 42);
    EXPECT_TRUE(progress_->IsVisible()) << "the writer's thread leaves the element alone";
    ce::RunUntilIdle();
    EXPECT_FALSE(progress_->IsVisible());
  }
  // A new calculation at the level the last one stopped at shows again.
  WriteStatus(kRunning, kCalculating, 42);
  ce::RunUntilIdle();
  // The level is again 4. A box that still remembered the old level after hiding would take this
  // for no change and stay hidden.
  EXPECT_TRUE(progress_->IsVisible());
}

TEST_F(VanishingBoxesTest, AProgressBoxCreatedDuringARecalculationShowsItsTruncatedLevel) {
  // Stands for the request whose route is being driven; its id links the status entry below to the
  // snapshot's last successful request.
  RouteRequestManager followed;
  SnapshotValues values;
  values.hasRoute = 1;
  values.lastSuccessfulRequest = &followed;
  values.statuses = {{followed.GetId(), kRunning, kCalculating, 58}};
  // Written before the form opens, so the box has to pick up the level as it is created, without
  // waiting for an update.
  writer_.Write(values);
  Open();
  EXPECT_TRUE(progress_->IsVisible());
  // At creation 58 % is cut to 5, whereas an update with the same percentage would round it to 6.
  EXPECT_EQ(progress_->GetState(), 5);
  EXPECT_EQ(progress_->GetLastLevel(), 5);
}

TEST_F(VanishingBoxesTest, TheErrorBoxShowsTheTextOfTheTopStatus) {
  // Set before the form opens, so the box must show the text without any change in the table.
  table_.SetSlot(2, 7);
  Open();
  EXPECT_TRUE(status_->IsVisible());
  EXPECT_STREQ(status_->GetText(), "No GPS reception");
  // The rows build on each other. The lower slot is the more urgent one, and slot 2 keeps its 7
  // until the last row, so its text returns whenever slots 0 and 1 are clear. A top value with
  // nothing to show hides the box; it does not let the slot below through.
  const struct {
    const char* name;
    int slot;
    std::uint16_t value;
    const char* text;  // null: hidden
  } cases[] = {
      {"top value 1, whose text exists", 0, 1, nullptr},
      {"a more urgent slot cleared", 0, 0, "No GPS reception"},
      {"a value whose text is empty", 1, 3, nullptr},
      {"a value without a text", 1, 9, nullptr},
      {"nothing active", 1, 0, "No GPS reception"},
      {"every slot clear", 2, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    table_.SetSlot(c.slot, c.value);
    ce::RunUntilIdle();
    EXPECT_EQ(status_->IsVisible(), c.text != nullptr);
    if (c.text != nullptr) {
      EXPECT_STREQ(status_->GetText(), c.text);
    }
  }
}

TEST_F(VanishingBoxesTest, TheWarningButtonShowsForAnUnseenMessageAheadWithinRange) {
  MessageAhead ahead;
  TrafficMessage& message = ahead.message;
  SnapshotValues values;
  values.trafficStore = &ahead.store;
  // Far outside the range, so the button starts hidden although a message is there.
  values.remainingDistance = 200000;
  writer_.Write(values);
  Open();
  EXPECT_TRUE(warning_->ShowsAlerts());
  EXPECT_FALSE(warning_->IsVisible());
  // The message starts 60000 m before the end, so with 110000 m remaining it is 50000 m ahead, the
  // furthest that still shows. Its end lies at 55000 m: one metre before that the button shows, at
  // that point it hides.
  const struct {
    const char* name;
    std::int32_t remaining;
    std::uint8_t shown;
    bool visible;
  } cases[] = {
      {"at the look-ahead edge", 110000, 0, true},
      {"beyond it", 110001, 0, false},
      {"the end just ahead", 55001, 0, true},
      {"the end reached", 55000, 0, false},
      {"already shown", 80000, 1, false},
      {"ahead again", 80000, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The store is the snapshot's: changed under its lock, as the traffic thread changes it.
      ScopedLock hold(info_.lock);
      message.shown = c.shown;
    }
    values.remainingDistance = c.remaining;
    // The new distance is written after the lock is released, and this update is what makes the
    // button look at the message again.
    writer_.Write(values);
    ce::RunUntilIdle();
    EXPECT_EQ(warning_->IsVisible(), c.visible);
  }
  // No store: hidden.
  values.trafficStore = nullptr;
  // The last row showed the button at this same distance, so the missing store alone must hide it.
  values.remainingDistance = 80000;
  writer_.Write(values);
  ce::RunUntilIdle();
  EXPECT_FALSE(warning_->IsVisible());
}

TEST_F(VanishingBoxesTest, TheWarningButtonStaysHiddenWhenAlertsAreOff) {
  // Has to be in place before Open, where the button is given the settings.
  settings_.numbers[{u"CommonSettings", u"ShowTrafficAlert"}] = 0;
  MessageAhead ahead;
  SnapshotValues values;
  values.trafficStore = &ahead.store;
  values.remainingDistance = 80000;
  writer_.Write(values);
  Open();
  EXPECT_FALSE(warning_->ShowsAlerts());
  // Written again with the form open, so the button is tested on an update as well as at its
  // creation. The distance of 80000 m would show it if alerts were on.
  writer_.Write(values);
  ce::RunUntilIdle();
  EXPECT_FALSE(warning_->IsVisible());
}

}  // namespace
