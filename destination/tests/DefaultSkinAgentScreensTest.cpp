// The route request list, the stop-over list, the favourite's coordinates, the voice input's
// information, result and error screens and the question before a destination is taken, on the
// default skin as the skin generator makes it, at 480 x 272, opened by the destination controller
// as its areas. The pictures are compared with the reviewed ones in destination/tests/data
// (VELOMAR_UPDATE_GOLDEN writes them anew) and kept beside the test program (agent-screens/).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/screen/tests/support/FakeEngine.h"
#include "destination/agents/AgentListScreen.h"
#include "destination/agents/StopOverListScreen.h"
#include "destination/controller/DestinationSC.h"
#include "destination/stores/CeDatabaseVolume.h"
#include "destination/stores/SavedDestinationsDatabase.h"
#include "destination/voiceinput/VoiceResultListScreen.h"
#include "destination/voiceinput/VoiceScreens.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "programs/navigator/tests/support/ProgramRun.h"
#include "skin/ListBox.h"
#include "skin/SkinMessage.h"
#include "skin/TextListBox.h"
#include "support/DefaultSkinControllerFixture.h"
#include "support/VoiceInputFakes.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

class DefaultSkinAgentScreensTest : public DefaultSkinControllerFixture {
 protected:
  void AddToContext(DestinationUnitContext& context) override {
    context.voiceInput = &voice_;
    context.soundPlayer = &sounds_;
  }

  const char* TextOf(const char* name) {
    SkinElement* element = Find(name);
    return element != nullptr && element->GetText() != nullptr ? element->GetText() : "(none)";
  }
  // The screen as it is now, kept and compared with its reviewed picture.
  void Picture(const std::string& picture) {
    RunQueued();
    const fs::path kept = BesideTestProgram("agent-screens");
    fs::create_directories(kept);
    const fs::path shot = kept / picture;
    ASSERT_TRUE(ce::WriteScreenPng(shot.string()));
    EXPECT_EQ(CheckShotAgainstGolden(shot, picture, ShotTolerance{},
                                     fs::path(VELOMAR_SOURCE_DIR) / "destination" / "tests" / "data"),
              "");
  }
  void Results(const std::vector<const char*>& texts) {
    std::vector<String>& results = controller_->GetVoiceInput().GetResults();
    results.clear();
    for (const char* text : texts) results.emplace_back(text);
  }

  destination_test::FakeVoiceService voice_;
  destination_test::RecordingSoundPlayer sounds_;
};

TEST_F(DefaultSkinAgentScreensTest, TheRequestListShowsTheRememberedChoiceOrItsFirstLine) {
  // Requests 7 (the engine's own, named by text 1007), 5 and 6.
  MessageJob seven(7, nullptr), five(5, nullptr), six(6, nullptr);
  AgentListModel& model = controller_->GetAgentList();
  for (RouteJobBase* job : {static_cast<RouteJobBase*>(&seven), static_cast<RouteJobBase*>(&five),
                            static_cast<RouteJobBase*>(&six)}) {
    model.requests.Add(job);
  }
  struct Case {
    const char* what;
    int remembered;
    int line;
  };
  const Case cases[] = {{"the second line", 1, 1}, {"past the end", 5, 0}, {"none before", -1, 0}, {"the last", 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model.selectedIndex = c.remembered;
    model.selectedRequestId = 0;
    auto* screen = dynamic_cast<AgentListScreen*>(Open(13));
    ASSERT_NE(screen, nullptr);
    TextListBox* list = screen->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetStore().size(), 3u);
    EXPECT_EQ(list->GetSelected(), c.line);
    EXPECT_EQ(model.selectedIndex, c.line) << "the list's selection went into the model";
    EXPECT_EQ(model.selectedRequestId, model.GetRequestIdAt(c.line));
    EXPECT_NE(model.selectedRequestId, 0);
  }
  // Choosing another line changes the model at once.
  auto* screen = dynamic_cast<AgentListScreen*>(form_);
  ASSERT_TRUE(screen->GetList()->Select(1, false));
  EXPECT_EQ(model.selectedIndex, 1);
  EXPECT_EQ(model.selectedRequestId, model.GetRequestIdAt(1));
  const auto& rows = screen->GetList()->GetStore();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Route on the device"), rows.end()) << "request 7 by its name";
  model.requests.RemoveAll();
  model.requests.Add(&seven);
  model.selectedIndex = 0;
  Open(13);
  Picture("select-agent-480x272.png");

  // No request at all: a selection message stores no line and no request.
  model.requests.RemoveAll();
  screen = dynamic_cast<AgentListScreen*>(Open(13));
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->GetList()->GetStore().empty());
  SkinMessage selection(TextListBox::kSelectionMessage);
  EXPECT_TRUE(screen->OnListSelection(screen->GetList(), &selection));
  EXPECT_EQ(model.selectedIndex, -1);
  EXPECT_EQ(model.selectedRequestId, 0);
  SkinMessage other(TextListBox::kSelectionMessage + 1);
  EXPECT_FALSE(screen->OnListSelection(screen->GetList(), &other)) << "only the selection is consumed";
}

TEST_F(DefaultSkinAgentScreensTest, TheStopOverListOffersItsTenEntriesFromTheRememberedOne) {
  StopOverListModel& model = controller_->GetStopOverList();
  model.selectedIndex = 2;
  auto* screen = dynamic_cast<StopOverListScreen*>(Open(47));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(model.GetScreen(), screen);
  ASSERT_NE(screen->GetList(), nullptr);
  EXPECT_EQ(screen->GetList()->GetEntryCount(), 10);
  std::string text;
  ASSERT_TRUE(screen->GetEntryText(9, text));
  EXPECT_EQ(text, "Loreley10");
  EXPECT_FALSE(screen->GetEntryText(10, text));
  std::vector<std::string> bulk;
  EXPECT_EQ(screen->GetEntries(0, 10, bulk), 0);
  EXPECT_STREQ(TextOf("Title"), "Aktuelle Route");
  EXPECT_EQ(model.selectedIndex, 2);
  Picture("stop-over-480x272.png");
  // A remembered entry the list does not have is written back as the list kept its selection.
  Close();
  EXPECT_EQ(model.GetScreen(), nullptr);
  model.selectedIndex = 12;
  Open(47);
  EXPECT_EQ(model.selectedIndex, 0);
}

TEST_F(DefaultSkinAgentScreensTest, TheFavouriteAboutToBeDeletedShowsItsNameAndDegrees) {
  CeDatabaseVolume volume(String(u"\\VM.cdb"));
  CeDatabaseVolume::UseForTests(&volume);
  {
    DestinationRecord work;
    work.SetName("Work");
    work.SetCity("Neubrandenburg");
    work.latitude = 48.1;
    work.longitude = -13.2615;
    work.geocodeType = 1;
    SavedDestinationsDatabase saved(nullptr);
    ASSERT_TRUE(saved.Open());
    ASSERT_TRUE(saved.Add(work));
    saved.Close();
  }
  // The Delete of the stored list's menu: the list hands its selected entry over first, instead of
  // a question about no entry at all (no name, 0 degrees) whose Yes deletes nothing.
  controller_->GotoState(5, true, false);
  SkinForm* menu = controller_->CreateMenu(5, rect_);
  ASSERT_NE(menu, nullptr);
  RunQueued();
  SkinElement* menuDelete = Find("DPrevNextDeleteMid");
  ASSERT_NE(menuDelete, nullptr);
  const std::string action = menuDelete->GetProperty("action") != nullptr ? menuDelete->GetProperty("action") : "";
  const std::size_t dot = action.find('.');
  ASSERT_NE(dot, std::string::npos) << action;
  controller_->DestroyMenu(5, menu);
  RunQueued();
  controller_->GetStored().selected = 0;
  controller_->OnAction(action.substr(dot + 1).c_str(), nullptr);
  EXPECT_EQ(controller_->GetState(), 22) << action;
  ASSERT_NE(Open(27), nullptr);
  EXPECT_STREQ(TextOf("DeleteName"), "Work") << action;
  EXPECT_STREQ(TextOf("Latitude"), "48.100000\xb0");
  Close();

  // The list's own Delete hands its selected entry to the deletion state, whose area shows it.
  controller_->GotoState(5, true, false);
  controller_->GetStored().selected = 0;
  controller_->GetStored().LoadSelectedForController();
  EXPECT_EQ(controller_->GetState(), 22);
  ASSERT_NE(Open(27), nullptr);
  EXPECT_STREQ(TextOf("DeleteName"), "Work");
  EXPECT_STREQ(TextOf("Latitude"), "48.100000\xb0");
  EXPECT_STREQ(TextOf("Longitude"), "-13.261500\xb0");
  Picture("delete-destination-480x272.png");
  Close();

  // With nothing stored there is nothing to ask about.
  {
    SavedDestinationsDatabase saved(nullptr);
    ASSERT_TRUE(saved.Open());
    saved.DeleteByName(String("Work"));
    saved.Close();
  }
  controller_->GotoState(5, true, false);
  controller_->OnAction(action.substr(dot + 1).c_str(), nullptr);
  EXPECT_EQ(controller_->GetState(), 5);
  CeDatabaseVolume::UseForTests(nullptr);
}

TEST_F(DefaultSkinAgentScreensTest, TheVoiceScreenTellsWhatToSayAndShowsTheSpeakIconOnceTheRecogniserListens) {
  struct Case {
    int state;
    const char* title;
    const char* info;
  };
  const Case cases[] = {
      {108, "Say the city", "Say the name of the city after the tone."},
      {109, "Say the street", "Say the name of the street after the tone."},
      {110, "Say the house number", "Say the house number after the tone."},
      {2, "Voice input", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // The workflow passes state 110 on at once, so the screen is set up for it by hand.
    auto screen = std::make_unique<VoiceInfoScreen>();
    screen->SetTextsForState(c.state);
    ASSERT_TRUE(host_->OpenForm(VoiceInfoScreen::kFormName, screen.get(), &rect_, nullptr, nullptr, nullptr, 1));
    RunQueued();
    EXPECT_STREQ(TextOf("Title"), c.title);
    const char* info = Find("VoiceInfoText")->GetText();
    EXPECT_STREQ(info != nullptr ? info : "", c.info);
    EXPECT_TRUE(Find("LoadingProgressIcon")->IsVisible());
    EXPECT_FALSE(Find("SpeakSomethingIcon")->IsVisible());
    host_->CloseForm(VoiceInfoScreen::kFormName, 0);
    RunQueued();
  }
  controller_->GotoState(108, false, false);
  Open(43);
  Picture("voice-input-480x272.png");

  // The recogniser listens: the sound plays on its thread, and the speak icon shows only once
  // the delay has passed there.
  TimerManager::DestroyInstance();
  ce::TestClock clock;
  std::thread recogniser([this] { controller_->OnVoiceInputEvent(13); });
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  EXPECT_EQ(sounds_.played, std::vector<std::string>{"\\Windows\\openprog.wav 1 1 1"});
  clock.Advance(DestinationSC::kListenDelayMs - 1);
  MainThreadInvoker::Instance()->RunQueued();
  EXPECT_FALSE(Find("SpeakSomethingIcon")->IsVisible());
  clock.Advance(1);
  recogniser.join();
  MainThreadInvoker::Instance()->RunQueued();
  EXPECT_FALSE(Find("LoadingProgressIcon")->IsVisible());
  EXPECT_TRUE(Find("SpeakSomethingIcon")->IsVisible());
  Picture("voice-input-speak-480x272.png");
  Close();
  TimerManager::DestroyInstance();
}

TEST_F(DefaultSkinAgentScreensTest, TheResultListHandsThePickToTheControllerEvenAfterItIsGone) {
  VoiceInputController& voice = controller_->GetVoiceInput();
  // Nothing recognised: nothing picked.
  Results({});
  auto* screen = dynamic_cast<VoiceResultListScreen*>(Open(44));
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->GetList(), nullptr);
  EXPECT_EQ(screen->GetList()->GetEntryCount(), 0);
  EXPECT_EQ(voice.GetSelectedText(), nullptr);
  EXPECT_FALSE(voice.IsOtherSelected());

  // More results than the list's 8-bit position reaches: the first 128.
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i) many.push_back("City " + std::to_string(i));
  std::vector<const char*> manyTexts;
  for (const std::string& text : many) manyTexts.push_back(text.c_str());
  Results(manyTexts);
  screen = dynamic_cast<VoiceResultListScreen*>(Open(44));
  EXPECT_EQ(screen->GetList()->GetEntryCount(), VoiceInputController::kMaxResults);
  EXPECT_STREQ(voice.GetSelectedText(), "City 0");

  Results({"Neubrandenburg", "Neustrelitz", "Something else"});
  screen = dynamic_cast<VoiceResultListScreen*>(Open(44));
  ASSERT_NE(screen, nullptr);
  EXPECT_STREQ(voice.GetSelectedText(), "Neubrandenburg") << "the first is picked";
  EXPECT_FALSE(voice.IsOtherSelected());
  Picture("voice-results-480x272.png");
  ASSERT_TRUE(screen->GetList()->Select(2, true));
  EXPECT_STREQ(voice.GetSelectedText(), "Something else");
  EXPECT_TRUE(voice.IsOtherSelected()) << "the skin's text 20920";
  ASSERT_TRUE(screen->GetList()->Select(1, true));
  EXPECT_STREQ(voice.GetSelectedText(), "Neustrelitz");
  EXPECT_FALSE(voice.IsOtherSelected());

  // The result is confirmed after the result screen (and the entry the text came from) is gone:
  // the city is taken as picked, and the voice screen asks for more.
  Close();
  controller_->GotoState(108, false, false);
  controller_->OnAction("10266", nullptr);
  EXPECT_EQ(controller_->GetCityText(), "Neustrelitz");
  EXPECT_EQ(controller_->GetAreaType(), 43);

  // "Something else" relays nothing and brings the voice screen back.
  Results({"Neubrandenburg", "Something else"});
  screen = dynamic_cast<VoiceResultListScreen*>(Open(44));
  ASSERT_TRUE(screen->GetList()->Select(1, true));
  Close();
  controller_->GotoState(109, false, false);
  controller_->SetMenuAndArea(3, 44);
  controller_->OnAction("10266", nullptr);
  EXPECT_EQ(controller_->GetStreetText(), "") << "nothing relayed";
  EXPECT_EQ(controller_->GetAreaType(), 43);
}

TEST_F(DefaultSkinAgentScreensTest, TheErrorAndConfirmationScreensAreWordedByTheirCause) {
  struct Case {
    const char* what;
    int type;
    int serviceState;
    int origin;
    const char* element;
    int text;
    const char* picture;  // null: none
  };
  const Case cases[] = {
      {"the recogniser reports state 1", 45, 1, 255, "VoiceErrorText", 3007, nullptr},
      {"any other state", 45, 0, 255, "VoiceErrorText", 3012, "voice-error-480x272.png"},
      {"a destination from a search service", 34, 0, 1, "ConfirmText", 62000, "confirm-offboard-480x272.png"},
      {"a destination without one", 34, 0, 255, "ConfirmText", 62001, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    voice_.state = c.serviceState;
    controller_->GetWorkingRecord().origin = c.origin;
    ASSERT_NE(Open(c.type), nullptr);
    const char* expected = host_->GetSkinText(c.text);
    ASSERT_NE(expected, nullptr);
    EXPECT_STREQ(TextOf(c.element), expected);
    if (c.picture != nullptr) Picture(c.picture);
  }
}

}  // namespace
