// The German prompter: follow-ups, the number words, a long road number, the spoken traffic
// sentence and the road kind handed through the power-save manager. What it says for each notice
// is in the speech-capable prompters' tables of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/PowerSaveManager.h"
#include "app/frame/tests/support/FakePowerEnvironment.h"
#include "engine/TtiEventCatalog.h"
#include "guidance/GuidanceInfo.h"
#include "support/PrompterFixtures.h"
#include "voice/prompters/GermanPhraseTable.h"
#include "voice/prompters/GermanVoicePrompter.h"

namespace {

using prompttest::Expected;
using prompttest::LoggingSoundService;
using prompttest::TestNotice;

using prompttest::E;

using prompttest::Fill;
using prompttest::Follow;
using prompttest::NoticeFields;

// Drives the German prompter with notices and compares what reaches the sound service with rows of
// its phrase table or with whole sentences. Select chooses speech or recordings, Say announces one
// notice and returns the log, and Check combines both and expects the same rows in either mode.
// Other tests call the number and letter helpers directly, compose traffic sentences from messages
// and let guidance updates reach the prompter through the power-save manager.
class GermanVoicePrompterTest : public testing::Test {
 protected:
  // Fills the voice list before SelectTtsVoice, which chooses from it, and empties the log last,
  // so that a test starts from silence in the chosen mode.
  void Select(bool speech) {
    sound_.tts = speech;
    sound_.voices = {{"de-DE", true}};
    prompter_.SelectTtsVoice(&sound_, GermanVoicePrompter::kLocale);
    ASSERT_EQ(prompter_.IsSpeechInUse(), speech);
    sound_.log.clear();
  }
  // Returns a copy of the log for this notice alone. The distance is fixed at 500, and the table
  // must have let go of its dynamic texts by the time the announcement is over.
  std::vector<std::string> Say(const NoticeFields& fields) {
    sound_.log.clear();
    prompttest::Announce(prompter_, fields, 500);
    EXPECT_EQ(prompter_.GetTable()->GetDynamicCount(), 0);
    return sound_.log;
  }
  void Check(const char* name, const NoticeFields& fields, const char* phrases) {
    for (bool speech : {false, true}) {
      SCOPED_TRACE(std::string(name) + (speech ? " (speech)" : " (recordings)"));
      Select(speech);
      EXPECT_EQ(Say(fields), Expected(*prompter_.GetTable(), phrases, speech));
    }
  }

  LoggingSoundService sound_;
  // Declared after sound_, whose address it is given, so that it is destroyed first.
  GermanVoicePrompter prompter_;
};

// Each round begins with the same turn, 18 0 12 20 58, so whatever stands behind it comes from the
// follow-up, given as kind, type and sub-code. Row 63 is the joint: an arrival or a type 4 exit
// leaves it out together with the manoeuvre, while type 6 says the joint and nothing more.
TEST_F(GermanVoicePrompterTest, FollowUpManoeuvres) {
  const struct {
    const char* name;
    Follow followUp;
    const char* phrases;
  } cases[] = {
      {"left at the second turning", {5, 1, 44}, "18 0 12 20 58 63 56 24 58"},
      {"straight on after the tunnel", {0, 1, 58}, "18 0 12 20 58 63 11 32"},
      {"keep left in the tunnel", {30, 1, 54}, "18 0 12 20 58 63 10 41 69"},
      {"keep right at the third", {31, 1, 45}, "18 0 12 20 58 63 57 68"},
      {"U-turn", {7, 1, 1}, "18 0 12 20 58 63 28"},
      {"arrival adds nothing", {26, 1, 1}, "18 0 12 20 58"},
      {"a roundabout", {11, 2, 1}, "18 0 12 20 58 63 17 42 60"},
      {"a motorway exit adds nothing", {11, 4, 1}, "18 0 12 20 58"},
      {"another type ends with 'danach gleich'", {0, 6, 1}, "18 0 12 20 58 63"},
  };
  for (const auto& c : cases) {
    Check(c.name, {.kind = 2, .subCode = 3, .followUp = c.followUp}, c.phrases);
  }
  // A manoeuvre of a kind that is not spoken leaves nothing of its distance behind the follow-up.
  Check("after an unspoken kind", {.kind = 33, .subCode = 3, .followUp = Follow{0, 1, 1}}, "63 32");
}

TEST(GermanNumberWordsTest, NumbersAndLetters) {
  // Thousands, hundreds and then the unit before the ten, as German speaks them: 1234 gives 156
  // 137 for one thousand, 157 155 for two hundred, 149 for four and 166 for thirty. Closing
  // hundreds take a single row, so 2500 ends in 132, and a ten without a unit has a row of its
  // own, 123 in 150. Zero, negative numbers and 10000 add nothing.
  const struct {
    int number;
    std::vector<int> rows;
  } cases[] = {
      {27, {152, 165}},   {100, {128}},          {150, {155, 123}},         {2500, {157, 137, 132}},
      {9000, {164, 137}}, {1100, {156, 137, 128}}, {1234, {156, 137, 157, 155, 149, 166}},
      {19, {119}},        {20, {120}},           {1, {101}},                {0, {}},
      {10000, {}},        {-5, {}},              {990, {164, 155, 127}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    int ids[24];
    std::fill(ids, ids + 24, E);
    // Writes from the given index and returns the index behind the last row, so an unchanged index
    // means that nothing was added.
    const int next = GermanVoicePrompter::AddNumberPhrases(ids, 0, c.number);
    EXPECT_EQ(std::vector<int>(ids, ids + next), c.rows);
  }
  // Upper and lower case share a row, counted from 180 for A: M is 180 + 12 = 192 and z is 180 +
  // 25 = 205. The bytes \xe4 and \xff are negative where char is signed, so they must be turned
  // away before a row is computed from them.
  const struct {
    char c;
    int row;  // -1: nothing
  } letters[] = {{'A', 180}, {'z', 205}, {'M', 192}, {'\xe4', -1}, {' ', -1}, {'-', -1}, {'7', -1}, {'\xff', -1}};
  for (const auto& l : letters) {
    int ids[24];
    std::fill(ids, ids + 24, E);
    // Starting at 3 shows that the row goes to the given index and not to the front of the list.
    const int next = GermanVoicePrompter::AddLetterPhrase(ids, 3, l.c);
    EXPECT_EQ(next, l.row < 0 ? 3 : 4) << l.c;
    if (l.row >= 0) {
      EXPECT_EQ(ids[3], l.row) << l.c;
    }
  }
}

// A road number of many letters would spell more rows than a list holds: the list keeps its
// first 24 entries and nothing is written past its end.
TEST_F(GermanVoicePrompterTest, ALongRoadNumberStaysInsideTheList) {
  // Five rows come before the letters, so 24 - 5 = 19 letters fit, A to S as rows 180 to 198. The
  // letters T to Z, the digit and the rest of the sentence are cut off.
  std::string phrases = "18 3 12 20 208";
  for (int i = 0; i < 19; ++i) phrases += " " + std::to_string(180 + i);
  Check("26 letters", {.kind = 2, .subCode = 6, .roadNumber = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1"}, phrases.c_str());
}

using prompttest::FakeEventCatalog;
using prompttest::Message;
using prompttest::SkinTexts;

TEST_F(GermanVoicePrompterTest, TheTrafficSentence) {
  FakeEventCatalog catalog;
  GermanVoicePrompter prompter(&catalog, SkinTexts);
  const std::string start = "Die Route enth\xe4lt Verkehrst\xf6rungen: auf der ";
  // With one name of a pair empty, the other stands alone and the words "zwischen" and "und"
  // disappear with it.
  TrafficMessage oneEnd = Message(101, 2, true);
  oneEnd.detail->endRoad[0] = '\0';
  oneEnd.detail->startLocation[0] = '\0';
  TrafficMessage noEvents = Message(101, 2, true);
  noEvents.events.RemoveAll();
  // A message without a detail record keeps the colons of its empty parts and also loses its
  // extent, although 3 was given. An extent of 0 leaves the event text without a number, and a
  // missing catalogue, event or skin text ends the sentence after the place.
  const struct {
    const char* name;
    TrafficMessage message;
    TtiEventCatalog* catalog;
    std::string sentence;
  } cases[] = {
      {"with a detail record", Message(101, 3, true), &catalog,
       start + "A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: Stau auf 3 kilometer "},
      {"one road end and one location", std::move(oneEnd), &catalog, start + "A8: Stuttgart: Ulm-Ost: Stau auf 2 kilometer "},
      {"without a detail record", Message(101, 3, false), &catalog, start + ": : : Stau auf "},
      {"no extent", Message(101, 0, true), &catalog, start + "A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: Stau auf "},
      {"a type without skin text", Message(103, 3, true), &catalog,
       start + "A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: "},
      {"an unknown type", Message(999, 3, true), &catalog, start + "A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: "},
      {"no catalogue", Message(101, 3, true), nullptr, start + "A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: "},
      {"no events", std::move(noEvents), &catalog, start + "A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: "},
      // The skin's text asks for more than the one argument: its surplus conversions are printed,
      // never read from or written through.
      {"a skin text with %s %d %n", Message(102, 3, true), &catalog,
       start + "A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: 3 kilometer  %d %n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The catalogue is fixed at construction and is null in one case, so each round builds a
    // prompter of its own.
    GermanVoicePrompter composer(c.catalog, SkinTexts);
    const std::unique_ptr<char[]> sentence = composer.ComposeTrafficSentence(&c.message);
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(std::string(sentence.get()), c.sentence);
  }
  EXPECT_EQ(prompter.ComposeTrafficSentence(nullptr), nullptr);

  // Long parts are cut at their ends, the sentence within its 196 bytes.
  TrafficMessage longer = Message(101, 3, true);
  const std::string name(63, 'x');
  for (char* field : {longer.detail->roadNumber, longer.detail->startRoad, longer.detail->endRoad,
                      longer.detail->startLocation, longer.detail->endLocation}) {
    // In the list above the fields have become plain char pointers; the cast gives back the array
    // size that CopyName requires and holds only while each field has exactly kNameSize bytes.
    TrafficMessageDetail::CopyName(*reinterpret_cast<char(*)[TrafficMessageDetail::kNameSize]>(field), name.c_str());
  }
  const std::unique_ptr<char[]> cut = prompter.ComposeTrafficSentence(&longer);
  ASSERT_NE(cut, nullptr);
  // 195 characters and the terminator fill the 196 bytes. The five names alone would need 5 * 63 =
  // 315, yet the opening and the road number, 44 + 63 = 107 characters, must arrive uncut.
  EXPECT_EQ(std::strlen(cut.get()), 195u);
  EXPECT_EQ(std::string(cut.get()).substr(0, start.size() + 63), start + name);
}

// A traffic notice is spoken as a sentence only with speech and a message; the guidance engine's
// notices carry none, and speech then plays the recorded row as recordings do.
TEST_F(GermanVoicePrompterTest, TrafficNoticesWithAndWithoutAMessage) {
  FakeEventCatalog catalog;
  GermanVoicePrompter prompter(&catalog, SkinTexts);
  const TrafficMessage message = Message(101, 3, true);
  for (bool speech : {false, true}) {
    for (bool withMessage : {false, true}) {
      SCOPED_TRACE(std::string(speech ? "speech" : "recordings") + (withMessage ? " with" : " without") + " a message");
      // Every round has a new service with an empty log, and SelectTtsVoice moves the prompter
      // over to it before the notice is generated.
      LoggingSoundService sound;
      sound.tts = speech;
      sound.voices = {{"de-DE", true}};
      prompter.SelectTtsVoice(&sound, "de-DE");
      TestNotice notice;
      notice.SetType(13);
      notice.SetKind(33);
      if (withMessage) notice.message = &message;
      prompter.Generate(&notice, 3, 13, -1);
      std::vector<std::string> expected = Expected(*prompter.GetTable(), "100", speech);
      // Only one of the four combinations replaces the recorded row. The composed buffer lives
      // until the end of this statement, long enough to be copied into the string.
      if (speech && withMessage) expected = {"say " + std::string(prompter.ComposeTrafficSentence(&message).get()) + " (last)"};
      EXPECT_EQ(sound.log, expected);
    }
  }
}

// The power-save manager hands the prompter the road kind at the next manoeuvre: the motorway
// phrasing follows it whatever the announcement stage, and a notice not flagged as changed says
// nothing.
TEST_F(GermanVoicePrompterTest, TheRoadKindReachesThePrompterThroughThePowerSaveManager) {
  Select(true);
  FakePowerEnvironment environment;
  PowerSaveManager manager(&environment);
  manager.SetVoicePrompter(&prompter_);
  auto info = std::make_unique<GuidanceInfo>();
  // From here on the test changes only the guidance info; the prompter is reached through the
  // manager and is not called directly.
  manager.SetGuidance(info.get());
  TestNotice notice;
  Fill(notice, {.kind = 0, .subCode = 9, .roadNumber = "A8", .keepOn = 1});
  // Each road class appears with both stages, and only the class changes the rows. Class 0 adds
  // the motorway phrasing with the road number, A as 180 and 8 as 108; class 3 leaves both out.
  const struct {
    std::uint8_t roadClass;
    std::uint8_t stage;
    const char* phrases;
  } cases[] = {{0, 3, "18 5 12 207 180 108 206 33 32"}, {0, 0, "18 5 12 207 180 108 206 33 32"},
               {3, 0, "18 5 12 32"},                    {3, 3, "18 5 12 32"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.roadClass) + " at stage " + std::to_string(c.stage));
    sound_.log.clear();
    info->BeginUpdate();
    info->manoeuvreRoadClass = c.roadClass;
    info->announcementStage = c.stage;
    // The notice is set anew in each round, which makes it speak again; the update after the loop
    // changes only the distance and stays silent.
    info->SetNotice(&notice, 1);
    // The log is read after EndUpdate, when road class, stage and notice have all been set and are
    // taken together.
    info->EndUpdate();
    EXPECT_EQ(sound_.log, Expected(*prompter_.GetTable(), c.phrases, true));
  }
  sound_.log.clear();
  info->BeginUpdate();
  info->manoeuvreDistance = 100;
  info->EndUpdate();
  EXPECT_TRUE(sound_.log.empty()) << "the notice did not change";
  info->SetNotice(nullptr, 0);
  info.reset();
  manager.SetVoicePrompter(nullptr);
  manager.SetGuidance(nullptr);
}

}  // namespace
