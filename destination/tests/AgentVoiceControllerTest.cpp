// The destination controller with the route request list, the favourite's coordinate screen, the
// voice input's areas and its confirmation: which request it takes from the list, what the delete
// path shows and does, how the recogniser's events and a voice result move the workflow.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "destination/agents/CoordinateInfoScreen.h"
#include "destination/stores/CeDatabaseVolume.h"
#include "destination/stores/SavedDestinationsDatabase.h"
#include "destination/voiceinput/VoiceScreens.h"
#include "platform/Clock.h"
#include "support/DestinationControllerFixture.h"
#include "support/VoiceInputFakes.h"

namespace {

using namespace destination_test;

// The tests below pass this one rectangle to each CreateArea call; none of their expectations
// looks at the layout it gives.
const AreaRect kAgentVoiceRect{0, 0, 480, 168};

// Puts a fake voice service in place before a test makes its controller. The tests steer the fake
// through its state field and read its listeners to see who is registered. GoogleTest builds a new
// fixture for each test, so no listener carries over from one test to the next.
class AgentVoiceControllerTest : public PostingControllerTest {
 protected:
  void SetUp() override {
    PostingControllerTest::SetUp();
    voiceInput_ = &service_;
  }
  FakeVoiceService service_;
};

TEST_F(AgentVoiceControllerTest, GoingOnFromTheRequestListSelectsTheChosenRequest) {
  // Three primary requests (ids 4, 5 and 6): the choice is offered, and "Next" takes the request
  // whose id the list stored; without a stored id nothing is taken.
  AddRequest(2);
  AddRequest(3);
  struct Case {
    const char* what;
    int line;  // the list line chosen; -1: none
  };
  const Case cases[] = {{"first line", 0}, {"second line", 1}, {"third line", 2}, {"nothing chosen", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made again for each case: the last one expects a null selected request, although the three
    // before it each ended with one selected.
    TestController& controller = MakeSingle();
    controller.GetWorkingRecord() = At(53.5575, 13.2615, "Neubrandenburg");
    controller.GotoState(7, true, false);
    ASSERT_EQ(controller.GetState(), 7);
    EXPECT_EQ(controller.GetAreaType(), 13) << "the choice among the requests is shown";
    AgentListModel& model = controller.GetAgentList();
    ASSERT_EQ(model.requests.GetCount(), 3);
    model.selectedIndex = c.line;
    // The list's own selection handling is bypassed, so index and id are both set by hand. For
    // line -1 the id is looked up as well, and the result must count as no stored id.
    model.selectedRequestId = model.GetRequestIdAt(c.line);
    controller.OnAction("58", nullptr);
    if (c.line < 0) {
      // With nothing chosen, action 58 must leave the workflow in state 7 rather than move on to
      // 11 without a request.
      EXPECT_EQ(controller.GetSelectedRequest(), nullptr);
      EXPECT_EQ(controller.GetState(), 7);
      continue;
    }
    ASSERT_NE(controller.GetSelectedRequest(), nullptr);
    EXPECT_EQ(controller.GetSelectedRequest()->GetId(), model.selectedRequestId);
    EXPECT_EQ(controller.GetState(), 11);
    EXPECT_EQ(controller.GetProgressPhase(), 1);
  }
}

TEST_F(AgentVoiceControllerTest, TheFavouriteAboutToBeDeletedIsShownThenDeletedAndLeft) {
  CeDatabaseVolume volume(String(u"\\VM.cdb"));
  CeDatabaseVolume::UseForTests(&volume);
  {
    // The two favourites are written and the database closed in a scope of their own, before the
    // controller is made. Home goes in first, so it has index 0 and Work index 1.
    SavedDestinationsDatabase saved(nullptr);
    ASSERT_TRUE(saved.Open());
    for (const char* name : {"Home", "Work"}) {
      DestinationRecord favourite = At(48.1, 11.5, "M\xfcnchen");
      favourite.SetName(name);
      ASSERT_TRUE(saved.Add(favourite));
    }
    saved.Close();
  }
  TestController& controller = MakeSingle();
  controller.GotoState(5, true, false);
  // The stored list's second entry is chosen for deletion: the list loads it and hands it on.
  controller.GetStored().selected = 1;
  // Action 70 leads only to the confirmation, state 22 with area 27; action 77 further down
  // carries out the deletion.
  controller.OnAction("70", nullptr);
  EXPECT_EQ(controller.GetState(), 22);
  EXPECT_EQ(controller.GetAreaType(), 27);
  // Emptied so that the size of 1 checked below counts just the form opened by the next call.
  host_.forms.clear();
  SkinForm* form = controller.CreateArea(27, kAgentVoiceRect);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(host_.forms.size(), 1u);
  EXPECT_EQ(host_.forms[0].name, "DestinationDeleteArea");
  auto* screen = dynamic_cast<CoordinateInfoScreen*>(form);
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->GetRecord(), nullptr);
  EXPECT_STREQ(screen->GetRecord()->GetName(), "Work");
  // The form is given back before the deletion goes on; form and screen must not be used after
  // this call.
  controller.DestroyArea(27, form);
  controller.OnAction("77", nullptr);
  EXPECT_EQ(controller.GetState(), 5) << "back to the stored destinations";
  // A newly opened database object reads what the volume holds now, independent of anything the
  // controller keeps in memory.
  SavedDestinationsDatabase saved(nullptr);
  ASSERT_TRUE(saved.Open());
  EXPECT_EQ(saved.GetRecordCount(), 1);
  DestinationRecord left;
  // The count alone would not show which favourite went, so the remaining record is read too.
  // ReadNext runs only if the cursor could be set.
  ASSERT_TRUE(saved.SetCursor(0) && saved.ReadNext(left));
  EXPECT_STREQ(left.GetName(), "Home");
  saved.Close();
  // The volume is a local of this test, so the registered pointer has to be cleared before it goes
  // out of scope.
  CeDatabaseVolume::UseForTests(nullptr);
}

TEST_F(AgentVoiceControllerTest, TheScreensOfVoiceInputAndConfirmationTakeTheirTextsFromTheWorkflow) {
  TestController& controller = MakeSingle();
  struct InfoCase {
    int state;
    int title;
    int info;
  };
  // State 110 goes on to the house number keyboard at once; its texts are the screen's own
  // choice (the skin test shows them).
  const InfoCase infos[] = {{108, 10087, 20900}, {109, 10088, 20901}, {2, -1, -1}, {103, -1, -1}};
  for (const InfoCase& c : infos) {
    SCOPED_TRACE(c.state);
    controller.GotoState(c.state, false, false);
    SkinForm* form = controller.CreateArea(43, kAgentVoiceRect);
    // The cast gives null for a null form as well as for a form of another class, so the one
    // assertion below covers both.
    auto* screen = dynamic_cast<VoiceInfoScreen*>(form);
    ASSERT_NE(screen, nullptr);
    // The controller keeps a pointer to the open info screen and must drop it when the area is
    // destroyed, or it would point to a deleted form.
    EXPECT_EQ(controller.GetVoiceInfoScreen(), form);
    EXPECT_EQ(screen->GetTitleTextId(), c.title);
    EXPECT_EQ(screen->GetInfoTextId(), c.info);
    controller.DestroyArea(43, form);
    EXPECT_EQ(controller.GetVoiceInfoScreen(), nullptr);
  }
  // Only service state 1 has a text of its own, 3007; its neighbours 0 and 2 both give 3012.
  for (const auto& [state, text] : {std::pair{1, 3007}, std::pair{0, 3012}, std::pair{2, 3012}}) {
    SCOPED_TRACE(state);
    service_.state = state;
    SkinForm* form = controller.CreateArea(45, kAgentVoiceRect);
    auto* screen = dynamic_cast<VoiceErrorScreen*>(form);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetErrorTextId(), text);
    controller.DestroyArea(45, form);
  }
  for (const auto& [origin, fromService] : {std::pair{1, true}, std::pair{7, true}, std::pair{255, false}}) {
    SCOPED_TRACE(origin);
    controller.GetWorkingRecord().origin = origin;
    SkinForm* form = controller.CreateArea(34, kAgentVoiceRect);
    auto* screen = dynamic_cast<OffboardConfirmScreen*>(form);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->IsDestinationFromService(), fromService);
    controller.DestroyArea(34, form);
  }
}

TEST_F(AgentVoiceControllerTest, TheResultAreaListensToTheRecogniserUntilTheControllerGoes) {
  TestController& controller = MakeSingle();
  EXPECT_TRUE(service_.listeners.empty());
  SkinForm* form = controller.CreateArea(44, kAgentVoiceRect);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(host_.forms.back().name, "VoicInputResultScreen");
  // Comparing the whole vector checks two things at once: the controller is registered, and nobody
  // else is.
  EXPECT_EQ(service_.listeners, std::vector<VoiceInputListener*>{&controller});
  controller.DestroyArea(44, form);
  EXPECT_EQ(host_.forms.back().what, "close");
  EXPECT_EQ(controller.GetVoiceInput().GetForm(), nullptr) << "the deleted screen is forgotten";
  // A second visit does not register twice.
  controller.DestroyArea(44, controller.CreateArea(44, kAgentVoiceRect));
  EXPECT_EQ(service_.listeners.size(), 1u);
  controller.Deactivate();
  EXPECT_TRUE(service_.listeners.empty()) << "no event may reach a controller that is going";
}

TEST_F(AgentVoiceControllerTest, TheRecogniserStartingAndStoppingSetsAndClearsTheVoiceFlag) {
  TestController& controller = MakeSingle();
  controller.OnVoiceInputEvent(7);
  EXPECT_FALSE(controller.IsVoiceActive());
  // The clock must exist before the thread starts, so that the wait inside event 13 is held by the
  // test and not by real time.
  ce::TestClock clock;
  std::thread recogniser([&controller] { controller.OnVoiceInputEvent(13); });
  // Event 13 blocks its caller for the listen delay, which is why it runs on a thread of its own.
  // Once a timed waiter is seen, the handler is inside that delay, so the next line shows that the
  // flag is set before the delay ends.
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  EXPECT_TRUE(controller.IsVoiceActive());
  // Releases the waiting handler; without this step the join would not return.
  clock.Advance(DestinationSC::kListenDelayMs);
  recogniser.join();
  RunPosted();
  controller.OnVoiceInputEvent(7);
  EXPECT_FALSE(controller.IsVoiceActive());
  controller.OnVoiceInputEvent(13 + 100);
  EXPECT_FALSE(controller.IsVoiceActive()) << "other events change nothing";
  // The flag is raised once more, this time without a stop event, so that entering state 108 has
  // something to clear.
  std::thread again([&controller] { controller.OnVoiceInputEvent(13); });
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  clock.Advance(DestinationSC::kListenDelayMs);
  again.join();
  RunPosted();
  controller.GotoState(108, true, false);
  EXPECT_FALSE(controller.IsVoiceActive()) << "entering the voice state starts afresh";
}

TEST_F(AgentVoiceControllerTest, AVoiceResultIsRelayedByTheStateOrAsksToSpeakAgain) {
  // The engine of these tests makes no address input: the relay keeps the text as the field's.
  struct Case {
    const char* what;
    int state;
    const char* picked;  // null: nothing picked
    bool other;
    const char* city;    // the texts relayed
    const char* street;
    int listKind;  // of the active list model; -1: unchanged
    bool otherAfter;
  };
  // The street literals are split after \xdf because the following e is a hex digit and would
  // otherwise be read as part of the escape.
  const Case cases[] = {
      {"a city", 108, "Neubrandenburg", false, "Neubrandenburg", "", 2, true},
      {"a street", 109, "Greifstra\xdf" "e", false, "", "Greifstra\xdf" "e", 3, false},
      {"the other entry for a city", 108, "Something else", true, "", "", -1, true},
      {"the other entry for a street", 109, "Something else", true, "", "", -1, true},
      {"a street, nothing picked", 109, nullptr, false, "", "", 3, false},
      {"outside voice input", 11, "Neubrandenburg", false, "", "", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestController& controller = MakeSingle();
    controller.SelectRequest(request_);
    controller.GotoState(c.state, false, false);
    // Sets a known area after the state change: if area 43 is shown at the end, the action brought
    // it up.
    controller.SetMenuAndArea(3, 11);
    DestinationListModel* model = controller.ActiveListModel();
    // A marker value: if it is still -1 afterwards, the action did not touch the list kind. A
    // picked city turns it into 2, a street into 3.
    if (model != nullptr) model->listKind = -1;
    controller.GetVoiceInput().SetSelectedText(c.picked);
    controller.GetVoiceInput().SetOtherSelected(c.other);
    controller.OnAction("10266", nullptr);
    EXPECT_EQ(controller.GetCityText(), c.city);
    EXPECT_EQ(controller.GetStreetText(), c.street);
    if (model != nullptr) {
      EXPECT_EQ(model->listKind, c.listKind);
    }
    EXPECT_EQ(controller.GetVoiceInput().IsOtherSelected(), c.otherAfter);
    // Asked to speak again: the voice screen, with the input pump going.
    const bool again = c.otherAfter && c.state != 11;
    // The first case starts with the other flag false and ends with it true: the city is relayed,
    // and the voice screen 43 still comes back. After a street the flag stays false and area 11
    // remains.
    EXPECT_EQ(controller.GetAreaType(), again ? 43 : 11);
    EXPECT_EQ(controller.IsInputPumpRunning(), again);
    // Some cases leave the input pump running, so each controller is deactivated before the next
    // case begins.
    controller.Deactivate();
  }
}

}  // namespace
