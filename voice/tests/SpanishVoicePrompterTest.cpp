// The Spanish prompter: events, distances and manoeuvres in one list, tunnel words last, roundabout
// exits, follow-ups after "justo después", the motorway kinds, turns followed at once by an exit,
// and the traffic notice with its spoken sentence.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/frame/UnitManager.h"
#include "app/tests/support/MemorySettings.h"
#include "support/PrompterFixtures.h"
#include "voice/prompters/PhraseTable.h"
#include "voice/prompters/SpanishVoicePrompter.h"

namespace {

using prompttest::Follow;
using prompttest::PromptCase;

class SpanishVoicePrompterTest : public testing::Test {
 protected:
  void Check(const PromptCase& c) { prompttest::CheckBothWays(prompter_, sound_, SpanishVoicePrompter::kLocale, c); }
  void Select(bool speech) {
    sound_.tts = speech;
    sound_.voices = {{"es-ES", true}};
    prompter_.SelectTtsVoice(&sound_, SpanishVoicePrompter::kLocale);
    ASSERT_EQ(prompter_.IsSpeechInUse(), speech);
    sound_.log.clear();
  }

  prompttest::LoggingSoundService sound_;
  prompttest::FakeEventCatalog catalog_;
  SpanishVoicePrompter prompter_{&catalog_, prompttest::SkinTexts};
};

TEST_F(SpanishVoicePrompterTest, EventsFollowTheRoadAndTheMapArea) {
  const PromptCase cases[] = {
      {"guidance ends", {.type = 7}, "0 1"},
      {"no alternative route", {.type = 14}, "4"},
      {"route updated", {.type = 15}, "2"},
      {"speed limit", {.type = 17}, "10"},
      {"leaving the map now", {.subCode = 1, .type = 6}, "11"},
      {"map left", {.subCode = 59, .type = 6}, "13"},
      {"destination reached", {.kind = 26, .subCode = 3}, "14"},
      {"follow the road 1 km", {.kind = 32, .subCode = 15}, "76 77 78 81 79"},
      {"follow the road 3 km", {.kind = 32, .subCode = 27}, "76 77 78 83 80"},
      {"follow the road far", {.kind = 32, .subCode = 53}, "76 91 77 78"},
      {"follow the road, short", {.kind = 32, .subCode = 6}, "76 77 78"},
  };
  for (const PromptCase& c : cases) Check(c);
}

TEST_F(SpanishVoicePrompterTest, Manoeuvres) {
  const PromptCase cases[] = {
      {"right turn at 200 m", {.kind = 2, .subCode = 6}, "61 66 62 48 54"},
      {"right turn at 250 m", {.kind = 2, .subCode = 7}, "61 67 62 48 54"},
      {"right turn at 1000 m", {.kind = 2, .subCode = 20}, "61 75 62 48 54"},
      {"right turn at 2 km", {.kind = 2, .subCode = 25}, "48 54"},
      {"right turn now", {.kind = 2, .subCode = 1, .street = "Calle Mayor", .streetLanguage = 4}, "52 48 54"},
      {"sharp left", {.kind = 4, .subCode = 2}, "40 48 50 55"},
      {"in the tunnel", {.kind = 2, .subCode = 54}, "48 54 96"},
      {"the second in the tunnel", {.kind = 2, .subCode = 56}, "48 22 54 96"},
      {"after the tunnel", {.kind = 5, .subCode = 58}, "48 55 97"},
      {"sub-code 0 is silent", {.kind = 2, .subCode = 0}, ""},
      {"street in Spanish", {.kind = 6, .subCode = 6, .street = "Calle Mayor", .streetLanguage = 4},
       "61 66 62 48 49 55 [en la ] [Calle Mayor ]"},
      {"u-turn if possible", {.kind = 7, .subCode = 51}, "46 47 95"},
      {"keep left", {.kind = 28, .subCode = 6}, "61 66 62 51 55"},
      {"roundabout third exit", {.kind = 12, .subCode = 6, .type = 2}, "61 66 62 41 23 42 43"},
      {"roundabout without ordinal", {.kind = 2, .subCode = 6, .type = 3}, "61 66 62 41 42 43"},
      {"turn then exit", {.kind = 11, .subCode = 6, .type = 4}, "61 66 62 48 54 38 39 41 22 42"},
      {"turn then straight on", {.kind = 25, .subCode = 6, .type = 4}, "61 66 62 48 54 38 39 44 45"},
      {"turn then exit soon", {.kind = 11, .subCode = 2, .type = 4}, "40 48 54"},
      {"turn then exit at 2 km is silent", {.kind = 11, .subCode = 25, .type = 4}, ""},
      {"follow-up roundabout", {.kind = 2, .subCode = 6, .followUp = Follow{12, 2, 1}},
       "61 66 62 48 54 38 39 41 23 42 43"},
      {"follow-up roundabout without ordinal", {.kind = 2, .subCode = 6, .followUp = Follow{2, 3, 1}},
       "61 66 62 48 54 38 39 41 42 43"},
      {"follow-up in the tunnel", {.kind = 2, .subCode = 6, .followUp = Follow{5, 1, 56}},
       "61 66 62 48 54 38 39 48 22 55 92"},
      {"follow-up u-turn", {.kind = 2, .subCode = 6, .followUp = Follow{7, 1, 1}}, "61 66 62 48 54 38 39 46 47"},
      {"follow-up of type 4", {.kind = 2, .subCode = 6, .followUp = Follow{11, 4, 1}}, "61 66 62 48 54"},
      {"follow-up of an unspoken kind", {.kind = 2, .subCode = 6, .followUp = Follow{26, 1, 1}}, "61 66 62 48 54"},
  };
  for (const PromptCase& c : cases) Check(c);
}

TEST_F(SpanishVoicePrompterTest, MotorwayKinds) {
  const PromptCase cases[] = {
      {"leave", {.kind = 2, .subCode = 6, .roadKind = 0, .roadNumber = "A4"}, "61 66 62 59 58"},
      {"change direction", {.kind = 2, .subCode = 6, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "61 66 62 46 47 60 51 54"},
      {"change motorway",
       {.kind = 5, .subCode = 6, .roadKind = 0, .roadNumber = "A4", .keepOn = 1, .changeMotorway = 1},
       "61 66 62 46 57 [en direcci\xf3n ] [A4 ] 60 51 55"},
      {"follow",
       {.kind = 0, .subCode = 6, .roadKind = 0, .signpost = "Sevilla", .signpostLanguage = 4, .keepOn = 1},
       "61 66 62 44 58 [en direcci\xf3n ] [Sevilla ] 60 44 45"},
      {"type 4 leave", {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0}, "61 66 62 59 58 38 39 41 21 42"},
      {"type 4 follow",
       {.kind = 25, .subCode = 6, .type = 4, .roadKind = 0, .roadNumber = "A4", .keepOn = 1},
       "61 66 62 44 58 [en direcci\xf3n ] [A4 ] 38 39 44 45"},
      {"type 4 leave soon", {.kind = 10, .subCode = 2, .type = 4, .roadKind = 0}, "40 59 58"},
      {"roundabout keeps its phrasing", {.kind = 12, .subCode = 6, .type = 2, .roadKind = 0},
       "61 66 62 41 23 42 43"},
  };
  for (const PromptCase& c : cases) Check(c);
}

// Type 13: from recordings only the traffic row, which ends the announcement; with speech the
// sentence follows it in the same list; without a message (as the guidance engine posts it)
// nothing is added.
TEST_F(SpanishVoicePrompterTest, TheTrafficNoticeAndItsSentence) {
  const TrafficMessage message = prompttest::Message(101, 1, true);
  const std::string sentence =
      ": en el A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: Stau auf 1 kil\xf3metro ";
  for (bool speech : {false, true}) {
    for (const TrafficMessage* carried : {&message, static_cast<const TrafficMessage*>(nullptr)}) {
      SCOPED_TRACE(std::string(speech ? "speech" : "recordings") + (carried ? ", message" : ", none"));
      Select(speech);
      prompttest::TestNotice notice;
      prompttest::Fill(notice, {.type = 13});
      notice.message = carried;
      prompter_.Generate(&notice, 3, 13, 500);
      const std::string phrases = speech && carried ? "3 [" + sentence + "]" : "3";
      EXPECT_EQ(sound_.log, prompttest::Expected(*prompter_.GetTable(), phrases, speech));
      EXPECT_EQ(prompter_.GetTable()->GetDynamicCount(), 0);
    }
  }
  MemorySettings settings;
  UnitManager units(settings, [](int) -> const char* { return nullptr; });
  units.SetUnitMode(UnitManager::kImperial);
  prompter_.SetUnitManager(&units);
  const TrafficMessage far = prompttest::Message(101, 5, true);
  const std::unique_ptr<char[]> miles = prompter_.ComposeTrafficSentence(&far);
  ASSERT_NE(miles, nullptr);
  EXPECT_NE(std::string(miles.get()).find("Stau auf 3 millas "), std::string::npos) << miles.get();
}

}  // namespace
