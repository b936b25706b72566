// The Italian prompter: the German rules over the Italian rows, with distances that carry their
// unit, "follow the road" by the distance class, roundabout articles and ordinals, the two rows of
// type 14, the motorway phrasing and the traffic sentence.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/PrompterFixtures.h"
#include "voice/prompters/ItalianVoicePrompter.h"

namespace {

using prompttest::Follow;
using prompttest::PromptCase;

class ItalianVoicePrompterTest : public testing::Test {
 protected:
  void Check(const PromptCase& c) { prompttest::CheckBothWays(prompter_, sound_, ItalianVoicePrompter::kLocale, c); }

  prompttest::LoggingSoundService sound_;
  ItalianVoicePrompter prompter_{nullptr, prompttest::SkinTexts};
};

TEST_F(ItalianVoicePrompterTest, EventsFollowTheRoadAndTheMapArea) {
  const PromptCase cases[] = {
      {"guidance ends", {.type = 7}, "74 92"},
      {"no alternative route: two announcements", {.type = 14}, "95 | 99"},
      {"route updated", {.type = 15}, "98"},
      {"traffic without a message", {.type = 13}, "99"},
      {"speed limit", {.type = 17}, "70"},
      {"destination reached", {.kind = 26, .subCode = 3}, "72"},
      {"follow the road, short", {.kind = 32, .subCode = 6}, "67"},
      {"follow the road 1 km", {.kind = 32, .subCode = 15}, "37 82"},
      {"follow the road 3 km", {.kind = 32, .subCode = 27}, "37 84"},
      {"follow the road far", {.kind = 32, .subCode = 53}, "37 66"},
      {"leaving the map now", {.subCode = 1, .type = 6}, "75 76"},
      {"leaving the map soon", {.subCode = 2, .type = 6}, "78 76"},
      {"map left", {.subCode = 59, .type = 6}, "79 76"},
  };
  for (const PromptCase& c : cases) Check(c);
}

TEST_F(ItalianVoicePrompterTest, Manoeuvres) {
  const PromptCase cases[] = {
      {"right turn closes with the pause", {.kind = 2, .subCode = 6}, "12 3 20 58"},
      {"right turn at 2 km", {.kind = 2, .subCode = 25}, "20 58"},
      {"right turn now, no road", {.kind = 2, .subCode = 1, .roadNumber = "A7"}, "15 20 58"},
      {"second turning now", {.kind = 5, .subCode = 44}, "15 56 24 58"},
      {"road number as text", {.kind = 2, .subCode = 6, .roadNumber = "SS16"}, "12 3 20 [sulla ] [SS16 ] 58"},
      {"signpost in Italian",
       {.kind = 1, .subCode = 8, .signpost = "Bologna/Firenze", .signpostLanguage = 7},
       "12 4 21 [in direzione ] [Bologna Firenze] 58"},
      {"German street not said", {.kind = 2, .subCode = 6, .street = "Hauptstr", .streetLanguage = 3}, "12 3 20 58"},
      {"700 and 800 m alike", {.kind = 5, .subCode = 13}, "12 8 24 58"},
      {"type 4 at 2 km is silent", {.kind = 11, .subCode = 25, .type = 4}, ""},
      {"turn then exit", {.kind = 11, .subCode = 6, .type = 4}, "12 3 20 58 63 38 42"},
      {"roundabout kind 17: one row", {.kind = 17, .subCode = 6, .type = 2}, "12 3 17 48"},
      {"roundabout first exit", {.kind = 10, .subCode = 6, .type = 2}, "12 3 17 40 41"},
      {"roundabout second exit", {.kind = 11, .subCode = 6, .type = 2}, "12 3 17 38 42"},
      {"roundabout without exit", {.kind = 2, .subCode = 6, .type = 3}, "12 3 17"},
      {"follow-up left", {.kind = 2, .subCode = 6, .followUp = Follow{5, 1, 44}}, "12 3 20 58 63 56 24 58"},
      {"follow-up keep right", {.kind = 2, .subCode = 6, .followUp = Follow{31, 1, 1}}, "12 3 20 58 63 68"},
      {"follow-up roundabout", {.kind = 2, .subCode = 6, .followUp = Follow{17, 2, 1}}, "12 3 20 58 63 17 48"},
  };
  for (const PromptCase& c : cases) Check(c);
}

TEST_F(ItalianVoicePrompterTest, MotorwayPhrasing) {
  const PromptCase cases[] = {
      {"type 1 leave", {.kind = 2, .subCode = 6, .roadKind = 0, .roadNumber = "A14"},
       "12 3 39 [in direzione ] [A14 ]"},
      {"type 1 leave without road", {.kind = 5, .subCode = 6, .roadKind = 0}, "12 3 39"},
      {"type 1 follow the road number", {.kind = 2, .subCode = 6, .roadKind = 0, .roadNumber = "A1", .keepOn = 1},
       "12 3 [e seguire la ] [A1 ] 33 68"},
      {"type 1 change to a motorway",
       {.kind = 28,
        .subCode = 6,
        .roadKind = 0,
        .roadNumber = "A1",
        .signpost = "Milano",
        .signpostLanguage = 7,
        .keepOn = 1,
        .changeMotorway = 1},
       "12 3 [cambiare sulla ] [A1 ] [in direzione ] [Milano] 33 69"},
      {"type 1 change direction", {.kind = 29, .subCode = 6, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "12 3 35 33 68"},
      {"type 1 without road number", {.kind = 1, .subCode = 6, .roadKind = 0, .keepOn = 1}, "12 3 34 33 68"},
      {"type 1 straight on is ordinary", {.kind = 0, .subCode = 6, .roadKind = 0}, "12 3 32"},
      {"type 4 leave", {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0}, "12 3 39 63 40 41"},
      {"type 4 stay", {.kind = 25, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1}, "12 3 34 32"},
      {"type 4 stay, no exit phrase", {.kind = 1, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1}, "12 3 34 33"},
      {"type 4 leave soon", {.kind = 10, .subCode = 2, .type = 4, .roadKind = 0, .roadNumber = "A14"},
       "64 39 [in direzione ] [A14 ]"},
      {"no distance: only the follow-up",
       {.kind = 2, .subCode = 25, .roadKind = 0, .followUp = Follow{5, 1, 1}},
       "63 24 58"},
  };
  for (const PromptCase& c : cases) Check(c);
}

TEST_F(ItalianVoicePrompterTest, TheTrafficSentenceFollowsSulla) {
  prompttest::FakeEventCatalog catalog;
  ItalianVoicePrompter prompter(&catalog, prompttest::SkinTexts);
  sound_.tts = true;
  sound_.voices = {{"it-IT", true}};
  prompter.SelectTtsVoice(&sound_, ItalianVoicePrompter::kLocale);
  const TrafficMessage message = prompttest::Message(101, 1, true);
  const std::unique_ptr<char[]> sentence = prompter.ComposeTrafficSentence(&message);
  ASSERT_NE(sentence, nullptr);
  EXPECT_EQ(std::string(sentence.get()),
            "Il vostro percorso \xe8 cambiato in seguito alla nuova situazione della circolazione : sulla: A8: "
            "Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: Stau auf 1 chilometro ");
  EXPECT_EQ(prompter.ComposeTrafficSentence(nullptr), nullptr);
}

}  // namespace
