// The French prompter: the distance first, then the manoeuvre and the road, roundabout ordinals,
// tunnels, the motorway phrasing, follow-ups after "puis", the rows that answer the notices the
// recordings had no phrase for, and the traffic sentence.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/PrompterFixtures.h"
#include "voice/prompters/FrenchVoicePrompter.h"
#include "voice/prompters/PhraseTable.h"

namespace {

using prompttest::Announce;
using prompttest::Expected;
using prompttest::FakeEventCatalog;
using prompttest::Follow;
using prompttest::LoggingSoundService;
using prompttest::Message;
using prompttest::NoticeFields;
using prompttest::SkinTexts;

struct FrenchVoicePrompterCase {
  const char* name;
  NoticeFields notice;
  const char* phrases;
};

class FrenchVoicePrompterTest : public testing::Test {
 protected:
  void Select(bool speech) {
    sound_.tts = speech;
    sound_.voices = {{"fr-FR", true}};
    prompter_.SelectTtsVoice(&sound_, FrenchVoicePrompter::kLocale);
    ASSERT_EQ(prompter_.IsSpeechInUse(), speech);
    sound_.log.clear();
  }
  void Check(const FrenchVoicePrompterCase& c) {
    for (bool speech : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (speech ? " (speech)" : " (recordings)"));
      Select(speech);
      Announce(prompter_, c.notice, 500);
      EXPECT_EQ(prompter_.GetTable()->GetDynamicCount(), 0);
      EXPECT_EQ(sound_.log, Expected(*prompter_.GetTable(), c.phrases, speech));
    }
  }

  LoggingSoundService sound_;
  FrenchVoicePrompter prompter_{nullptr, SkinTexts};
};

// The speech engine reads the French words only with their accents: written without them it took
// them for English ones.
TEST_F(FrenchVoicePrompterTest, TheSpokenSentencesCarryTheirAccents) {
  const struct {
    NoticeFields notice;
    std::vector<std::string> said;
  } cases[] = {
      {{.kind = 26, .subCode = 3}, {"say vous \xeates arriv\xe9 \xe0 destination  (last)"}},
      {{.type = 7}, {"say L'aide \xe0 la navigation est maintenant termin\xe9" "e ",
                     "say votre destination finale se trouve dans le sens de la fl\xe8" "che  (last)"}},
      {{.type = 14}, {"say aucun itin\xe9raire de remplacement ne peut \xeatre calcul\xe9  (last)"}},
  };
  for (const auto& c : cases) {
    Select(true);
    Announce(prompter_, c.notice, 500);
    EXPECT_EQ(sound_.log, c.said);
  }
}

TEST_F(FrenchVoicePrompterTest, EventsFollowTheRoadAndTheMapArea) {
  const FrenchVoicePrompterCase cases[] = {
      {"guidance ends", {.type = 7}, "70 71"},
      {"route being calculated", {.type = 8}, "72 73"},
      {"speed limit", {.type = 17}, "89"},
      {"traffic without a sentence", {.type = 13}, "86"},
      {"no alternative route", {.type = 14}, "87"},
      {"route updated", {.type = 15}, "88"},
      {"destination reached", {.kind = 26, .subCode = 3}, "69"},
      {"follow the road, short", {.kind = 32, .subCode = 6}, "82"},
      {"follow the road 1 km", {.kind = 32, .subCode = 15}, "28 29 30"},
      {"follow the road 3 km", {.kind = 32, .subCode = 27}, "28 29 32"},
      {"follow the road far", {.kind = 32, .subCode = 53}, "28 39"},
      {"leaving the map soon", {.subCode = 2, .type = 6}, "66 65"},
      {"leaving the map now", {.subCode = 1, .type = 6}, "67 65"},
  };
  for (const FrenchVoicePrompterCase& c : cases) Check(c);
}

TEST_F(FrenchVoicePrompterTest, Manoeuvres) {
  const FrenchVoicePrompterCase cases[] = {
      {"right turn onto the A7", {.kind = 2, .subCode = 6, .roadNumber = "A7"}, "81 3 15 17 [vers la ] [A7 ]"},
      {"right turn if possible", {.kind = 2, .subCode = 51, .roadNumber = "A7"}, "15 17 [vers la ] [A7 ] 55"},
      {"700 m said as 800", {.kind = 5, .subCode = 12}, "81 9 15 16"},
      {"800 m", {.kind = 5, .subCode = 13}, "81 9 15 16"},
      {"1000 m after a pause", {.kind = 0, .subCode = 15}, "81 83 11 25"},
      {"signpost", {.kind = 29, .subCode = 6, .signpost = "Lyon/Paris", .signpostLanguage = 2}, "81 3 26 17 [direction ] [Lyon Paris]"},
      {"street", {.kind = 1, .subCode = 6, .street = "Rue Haute", .streetLanguage = 2}, "81 3 15 19 17 [vers la ] [Rue Haute]"},
      {"tunnel", {.kind = 2, .subCode = 54}, "76 77 21 41 17"},
      {"after the tunnel", {.kind = 4, .subCode = 58}, "75 77 15 18 16"},
      {"prepare", {.kind = 2, .subCode = 2}, "22 15 17"},
      {"roundabout soon is silent", {.kind = 12, .subCode = 2, .type = 2}, ""},
      {"roundabout the twelfth", {.kind = 23, .subCode = 6, .type = 2}, "81 3 40 21 52 61"},
      {"roundabout the third", {.kind = 12, .subCode = 1, .type = 2}, "14 40 21 43 61"},
      {"turn then exit", {.kind = 11, .subCode = 6, .type = 4}, "81 3 15 17 20 21 42 61"},
      {"turn then straight on", {.kind = 25, .subCode = 6, .type = 4}, "81 3 15 17 20 25"},
      {"follow-up u-turn", {.kind = 2, .subCode = 6, .followUp = Follow{7, 1, 1}}, "81 3 15 17 20 56"},
      {"follow-up in the tunnel", {.kind = 2, .subCode = 6, .followUp = Follow{5, 1, 54}}, "81 3 15 17 20 76 77 21 41 16"},
      {"follow-up roundabout", {.kind = 2, .subCode = 6, .followUp = Follow{11, 2, 1}}, "81 3 15 17 20 40 21 42 61"},
      {"follow-up of an unspoken kind", {.kind = 2, .subCode = 6, .followUp = Follow{20, 1, 1}}, "81 3 15 17"},
      {"unspoken kind, then its follow-up", {.kind = 20, .subCode = 6, .followUp = Follow{2, 1, 1}}, "20 15 17"},
  };
  for (const FrenchVoicePrompterCase& c : cases) Check(c);
}

TEST_F(FrenchVoicePrompterTest, MotorwayPhrasing) {
  const FrenchVoicePrompterCase cases[] = {
      {"type 1 leave", {.kind = 2, .subCode = 6, .roadKind = 0, .roadNumber = "A6"}, "81 3 84 [direction ] [A6 ]"},
      {"type 1 stay on this motorway", {.kind = 29, .subCode = 6, .roadKind = 0, .keepOn = 1}, "81 3 26 17 59 62 63"},
      {"type 1 change motorway",
       {.kind = 28, .subCode = 6, .roadKind = 0, .roadNumber = "A7", .keepOn = 1, .changeMotorway = 1},
       "81 3 26 16 59 [changer vers la ] [A7 ]"},
      {"type 1 change direction", {.kind = 7, .subCode = 6, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "81 3 56 59 60 80"},
      {"type 1 straight on", {.kind = 0, .subCode = 6, .roadKind = 0, .keepOn = 1}, "81 3 25 59 85"},
      {"type 1 sharp turn is ordinary", {.kind = 3, .subCode = 6, .roadKind = 0}, "81 3 15 18 17"},
      {"type 4 leave", {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0}, "81 3 84 20 21 41 61"},
      {"type 4 stay", {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0, .roadNumber = "A7", .keepOn = 1},
       "21 41 61 81 3 [rester sur la ] [A7 ]"},
      {"type 4 change direction",
       {.kind = 25, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1, .changeDirection = 1}, "25 81 3 59 60 80"},
      {"type 4 leave soon", {.kind = 10, .subCode = 2, .type = 4, .roadKind = 0, .roadNumber = "A6"},
       "22 84 [direction ] [A6 ] [ ]"},
  };
  for (const FrenchVoicePrompterCase& c : cases) Check(c);
}

TEST_F(FrenchVoicePrompterTest, TheTrafficSentence) {
  FakeEventCatalog catalog;
  FrenchVoicePrompter prompter(&catalog, SkinTexts);
  const std::string start = "Attention: l'itin\xe9raire comporte des bouchons: sur la ";
  const struct {
    const char* name;
    TrafficMessage message;
    std::string sentence;
  } cases[] = {
      {"one kilometre", Message(101, 1, true), start + "A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: Stau auf 1 kilom\xe8tre "},
      {"without a detail record", Message(101, 3, false), start + ": : : Stau auf "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<char[]> sentence = prompter.ComposeTrafficSentence(&c.message);
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(std::string(sentence.get()), c.sentence);
  }
  EXPECT_EQ(prompter.ComposeTrafficSentence(nullptr), nullptr);
}

}  // namespace
