// The Dutch prompter: the German rules over the Dutch rows, with distances without a leading
// word, turns without a closing row, its own keep rows, the two rows of type 14, the motorway
// phrasing, follow-ups and the traffic sentence.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/PrompterFixtures.h"
#include "voice/prompters/DutchPhraseTable.h"
#include "voice/prompters/NetherlandVoicePrompter.h"

namespace {

using prompttest::Follow;
using prompttest::PromptCase;

class NetherlandVoicePrompterTest : public testing::Test {
 protected:
  void Check(const PromptCase& c) { prompttest::CheckBothWays(prompter_, sound_, NetherlandVoicePrompter::kLocale, c); }

  prompttest::LoggingSoundService sound_;
  NetherlandVoicePrompter prompter_{nullptr, prompttest::SkinTexts};
};

// A Dutch turn is said with its verb: "200 meter rechts afslaan", not "200 meter rechts".
TEST_F(NetherlandVoicePrompterTest, TurnsAreSaidWithTheirVerb) {
  sound_.tts = true;
  sound_.voices = {{"nl-NL", true}};
  prompter_.SelectTtsVoice(&sound_, NetherlandVoicePrompter::kLocale);
  prompttest::Announce(prompter_, {.kind = 2, .subCode = 6}, 500);
  prompttest::Announce(prompter_, {.kind = 4, .subCode = 6}, 500);
  const std::vector<std::string> said = {"say 200 ", "say meter ", "say Rechts afslaan  (last)",
                                         "say 200 ", "say meter ", "say Scherp links afslaan  (last)"};
  EXPECT_EQ(sound_.log, said);
}

TEST_F(NetherlandVoicePrompterTest, EventsFollowTheRoadAndTheMapArea) {
  const PromptCase cases[] = {
      {"guidance ends", {.type = 7}, "74 92"},
      {"no alternative route: two announcements", {.type = 14}, "95 | 99"},
      {"route updated", {.type = 15}, "98"},
      {"traffic without a message", {.type = 13}, "99"},
      {"speed limit", {.type = 17}, "79"},
      {"route calculated", {.type = 9}, "95"},
      {"destination reached", {.kind = 26, .subCode = 3}, "72"},
      {"follow the road 1 km", {.kind = 32, .subCode = 14}, "65 82 80 66"},
      {"follow the road 3 km", {.kind = 32, .subCode = 27}, "65 84 80 66"},
      {"follow the road far", {.kind = 32, .subCode = 34}, "65 77 66"},
      {"follow the road, short", {.kind = 32, .subCode = 6}, "65 66"},
      {"leaving the map now", {.subCode = 1, .type = 6}, "75 15 76"},
      {"map left", {.subCode = 59, .type = 6}, "97"},
  };
  for (const PromptCase& c : cases) Check(c);
}

TEST_F(NetherlandVoicePrompterTest, Manoeuvres) {
  const PromptCase cases[] = {
      {"right turn", {.kind = 2, .subCode = 6}, "3 12 20"},
      {"1000 m", {.kind = 5, .subCode = 20}, "9 12 24"},
      {"right turn at 2 km", {.kind = 2, .subCode = 25}, "20"},
      {"right turn if possible: no row for it", {.kind = 2, .subCode = 51}, "20"},
      {"u-turn if possible", {.kind = 7, .subCode = 51}, "29"},
      {"u-turn", {.kind = 7, .subCode = 6}, "3 12 28"},
      {"keep left", {.kind = 28, .subCode = 6}, "3 12 71"},
      {"keep right", {.kind = 29, .subCode = 6}, "3 12 70"},
      {"road number as text", {.kind = 2, .subCode = 6, .roadNumber = "A2"}, "3 12 20 [naar ] [A2 ]"},
      {"street in Dutch", {.kind = 5, .subCode = 6, .street = "Dorpsstraat", .streetLanguage = 5},
       "3 12 24 [naar ] [Dorpsstraat]"},
      {"in the tunnel", {.kind = 2, .subCode = 54, .roadNumber = "A2"}, "10 41 20"},
      {"roundabout now", {.kind = 0, .subCode = 1, .type = 2}, "15 17 60"},
      {"roundabout third exit", {.kind = 12, .subCode = 6, .type = 3}, "3 12 17 43 60"},
      {"turn then exit", {.kind = 11, .subCode = 6, .type = 4}, "3 12 20 58 63 42 60"},
      {"turn then exit if possible is silent", {.kind = 11, .subCode = 51, .type = 4}, ""},
      {"follow-up left", {.kind = 2, .subCode = 6, .followUp = Follow{5, 1, 44}}, "3 12 20 63 56 24"},
      {"follow-up keep left", {.kind = 2, .subCode = 6, .followUp = Follow{28, 1, 1}}, "3 12 20 63 71"},
      {"follow-up keep left only", {.kind = 2, .subCode = 6, .followUp = Follow{30, 1, 1}}, "3 12 20 63 69"},
      {"follow-up roundabout", {.kind = 2, .subCode = 6, .followUp = Follow{12, 2, 1}}, "3 12 20 63 17 43 60"},
      {"follow-up of type 4", {.kind = 2, .subCode = 6, .followUp = Follow{11, 4, 1}}, "3 12 20"},
  };
  for (const PromptCase& c : cases) Check(c);
}

TEST_F(NetherlandVoicePrompterTest, MotorwayPhrasing) {
  const PromptCase cases[] = {
      {"type 1 leave keeping left", {.kind = 28, .subCode = 6, .roadKind = 0, .roadNumber = "A2"},
       "3 12 38 [richting ] [A2 ] 37"},
      {"type 1 leave", {.kind = 2, .subCode = 6, .roadKind = 0}, "3 12 38"},
      {"type 1 follow the road number", {.kind = 2, .subCode = 6, .roadKind = 0, .roadNumber = "A2", .keepOn = 1},
       "3 12 [de ] [A2 ] [verder volgen ] 36"},
      {"type 1 change to a motorway",
       {.kind = 5,
        .subCode = 6,
        .roadKind = 0,
        .roadNumber = "A12",
        .signpost = "Utrecht",
        .signpostLanguage = 5,
        .keepOn = 1,
        .changeMotorway = 1},
       "3 12 [naar de ] [A12 ] [richting ] [Utrecht] [gaan ] 37"},
      {"type 1 straight on", {.kind = 0, .subCode = 6, .roadKind = 0, .keepOn = 1}, "3 12 34 33 32"},
      {"type 1 straight on leaving is ordinary", {.kind = 0, .subCode = 6, .roadKind = 0}, "3 12 32"},
      {"type 1 change direction", {.kind = 29, .subCode = 6, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "3 12 35 36"},
      {"type 4 leave", {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0}, "3 12 38 63 41 60"},
      {"type 4 stay", {.kind = 25, .subCode = 6, .type = 4, .roadKind = 0, .roadNumber = "A2", .keepOn = 1},
       "3 12 [de ] [A2 ] [verder volgen ] 33 32"},
      {"type 4 leave soon", {.kind = 10, .subCode = 2, .type = 4, .roadKind = 0, .roadNumber = "A2"},
       "64 38 [richting ] [A2 ]"},
      {"type 4 stay soon", {.kind = 10, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1}, "64 34 35"},
  };
  for (const PromptCase& c : cases) Check(c);
}

TEST_F(NetherlandVoicePrompterTest, TheTrafficSentence) {
  prompttest::FakeEventCatalog catalog;
  NetherlandVoicePrompter prompter(&catalog, prompttest::SkinTexts);
  const TrafficMessage message = prompttest::Message(101, 3, true);
  const std::unique_ptr<char[]> sentence = prompter.ComposeTrafficSentence(&message);
  ASSERT_NE(sentence, nullptr);
  EXPECT_EQ(std::string(sentence.get()),
            "Let op: De route kent verkeersproblemen!: op de A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: "
            "Stau auf 3 kilometer ");
  EXPECT_EQ(prompter.ComposeTrafficSentence(nullptr), nullptr);
}

}  // namespace

// The recordings are files on the device's card, whose file system refuses "?" and its kin in a
// name: a row named so could never be installed, and its phrase would be silent.
TEST(DutchPhraseTableTest, EveryRecordingHasANameTheCardCanHold) {
  const DutchPhraseTable table;
  for (int row = 0; row < DutchPhraseTable::kRows; ++row) {
    const std::string wav = table.GetWav(row) != nullptr ? table.GetWav(row) : "";
    EXPECT_EQ(wav.find_first_of("?*:<>|\""), std::string::npos) << "row " << row << ": " << wav;
  }
}
