// The Greek prompter: events, timing before verb and direction, the ordinal of the second or third
// road inside the direction, roundabouts, the exit sentence, the motorway sentence and follow-ups.
#include <gtest/gtest.h>

#include <string>

#include "support/WavPrompterFixtures.h"
#include "voice/prompters/GreekPhraseTable.h"
#include "voice/prompters/GreekVoicePrompter.h"

namespace {

using prompttest::Follow;
using GreekVoicePrompterTest = prompttest::WavPrompterTest<GreekVoicePrompter, &GreekPhraseTable::Rows>;

// Feeds notices to the Greek prompter and compares the phrases it plays with row numbers of the
// Greek phrase table. The tests hand tables of cases to the fixture's Check, and an empty string
// stands for silence. Fields a case leaves out keep the notice type's defaults. The numbers stand
// in spoken order, so renumbering the table means changing these strings too.
TEST_F(GreekVoicePrompterTest, EventsTheEndOfTheRouteAndTheMapArea) {
  // For kind 32 the distance row is the kilometres plus 81: sub-code 25 is 2 km and gives row 83,
  // sub-code 33 is 9 km and gives row 90. With type 6 the turn of kind 2 is not spoken.
  const prompttest::PromptCase cases[] = {
      {"no notice", {.kind = 33, .subCode = 0, .type = 0}, ""},
      {"guidance ends: one announcement", {.type = 7}, "74 92"},
      {"route being calculated", {.type = 8}, "96"},
      {"traffic on the route", {.type = 13}, "99"},
      {"speed limit", {.type = 17}, "69"},
      {"destination reached", {.kind = 26, .subCode = 3}, "72"},
      {"destination not directly reachable", {.kind = 27, .subCode = 3}, "73 74"},
      {"leaving the map now", {.kind = 2, .subCode = 1, .type = 6}, "75 15 76"},
      {"leaving the map soon", {.kind = 2, .subCode = 2, .type = 6}, "75 64 76"},
      {"left the map", {.kind = 2, .subCode = 59, .type = 6}, "97"},
      {"follow the road", {.kind = 32, .subCode = 9}, "66 65"},
      {"follow the road 2 km", {.kind = 32, .subCode = 25}, "66 68 83 19"},
      {"follow the road 9 km", {.kind = 32, .subCode = 33}, "66 68 90 19"},
      {"follow the road very long", {.kind = 32, .subCode = 53}, "66 68 77"},
      {"follow the road", {.kind = 32, .subCode = 50}, "66 68"},
  };
  Check(cases);
}

// Spoken order is timing, verb, ordinal, direction: 0 12 for 50 m, 58 for the verb, 20 for right.
// The keep kinds 28 and 29 put row 67 in the verb's place.
TEST_F(GreekVoicePrompterTest, TimingVerbAndDirection) {
  // Sub-codes 56 and 57 mean both the tunnel and the road to count, so row 10 opens and the
  // ordinal follows the verb. A kind without direction loses its timing too, so no half sentence
  // is heard.
  const prompttest::PromptCase cases[] = {
      {"right in 50 m", {.kind = 2, .subCode = 3}, "0 12 58 20"},
      {"no timing: verb and direction", {.kind = 2, .subCode = 7}, "58 20"},
      {"the same before a motorway: silent", {.kind = 2, .subCode = 7, .roadKind = 0, .keepOn = 1}, ""},
      {"now straight on", {.kind = 0, .subCode = 1}, "15 31 32"},
      {"soon sharp left", {.kind = 4, .subCode = 2}, "64 58 26 24"},
      {"if possible turn back", {.kind = 7, .subCode = 51}, "29 28"},
      {"after the roundabout: a row without recording", {.kind = 5, .subCode = 52}, "81 58 24"},
      {"in the tunnel, the second, half right", {.kind = 1, .subCode = 56}, "10 58 56 21"},
      {"in the tunnel, keep left at the third", {.kind = 28, .subCode = 57}, "10 67 57 24"},
      {"after the tunnel, keep right", {.kind = 29, .subCode = 58}, "11 67 20"},
      {"a kind without direction", {.kind = 15, .subCode = 3}, ""},
  };
  Check(cases);
}

// The ordinal's row is the kind plus 31: kind 12 gives 43, kind 24 gives 55. Row 60 precedes it at
// a roundabout and follows it in the exit sentence.
TEST_F(GreekVoicePrompterTest, RoundaboutsAndExits) {
  // Sub-code 2 cuts the type 4 sentence after 20 58, and kind 25 puts row 32 in place of the
  // ordinal and row 60.
  const prompttest::PromptCase cases[] = {
      {"roundabout, third exit", {.kind = 12, .subCode = 3, .type = 2}, "0 12 17 60 43"},
      {"roundabout, fifteenth exit", {.kind = 24, .subCode = 1, .type = 3}, "15 17 60 55"},
      {"exit, third", {.kind = 12, .subCode = 3, .type = 4}, "0 12 20 58 63 43 60"},
      {"exit, straight on", {.kind = 25, .subCode = 1, .type = 4}, "15 20 58 63 32"},
      {"exit soon", {.kind = 12, .subCode = 2, .type = 4}, "64 20 58"},
      {"exit without timing: silent", {.kind = 12, .subCode = 7, .type = 4}, ""},
      {"the exit sentence takes no follow-up", {.kind = 12, .subCode = 3, .type = 4, .followUp = Follow{5, 1, 3}},
       "0 12 20 58 63 43 60"},
  };
  Check(cases);
}

// A roadKind of 0 selects the motorway sentence; keepOn and the change flags pick its core: 91 to
// follow, 34 to change motorway, 78 79 80 to change direction, 38 to leave. Types 0 and 2 keep
// their ordinary sentences.
TEST_F(GreekVoicePrompterTest, Motorway) {
  // While staying on, an ordinary turn is said as keeping to a side: kind 2 gives 67 20, not 58
  // 20. Without timing the motorway part falls silent but the follow-up remains.
  const prompttest::PromptCase cases[] = {
      {"change motorway, keep right", {.kind = 2, .subCode = 3, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "0 12 34 37 33 67 20"},
      {"change direction, keep left",
       {.kind = 6, .subCode = 1, .roadKind = 0, .keepOn = 1, .changeDirection = 1}, "15 78 79 80 33 67 24"},
      {"keep following, straight on", {.kind = 0, .subCode = 1, .roadKind = 0, .keepOn = 1}, "15 91 37 33 31 32"},
      {"straight on leaving is ordinary", {.kind = 0, .subCode = 1, .roadKind = 0}, "15 31 32"},
      {"leave the motorway", {.kind = 5, .subCode = 4, .roadKind = 0}, "1 12 38 39"},
      {"sharp turn: nothing after for that", {.kind = 3, .subCode = 1, .roadKind = 0, .keepOn = 1}, "15 91 37 33"},
      {"type 4 soon, leaving", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0}, "64 38 39"},
      {"type 4 soon, following", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1}, "64 91 39"},
      {"type 4 soon, change direction",
       {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1, .changeDirection = 1}, "64 78 79 80"},
      {"type 4 leaving, second exit", {.kind = 11, .subCode = 3, .type = 4, .roadKind = 0}, "0 12 38 37 33 60 42"},
      {"type 4 changing, straight on",
       {.kind = 25, .subCode = 1, .type = 4, .roadKind = 0, .keepOn = 1, .changeMotorway = 1}, "15 34 37 33 31 32"},
      {"type 0 is ordinary", {.kind = 2, .subCode = 3, .type = 0, .roadKind = 0, .keepOn = 1}, "0 12 58 20"},
      {"a roundabout before a motorway", {.kind = 12, .subCode = 3, .type = 2, .roadKind = 0}, "0 12 17 60 43"},
      {"no timing: only the follow-up", {.kind = 2, .subCode = 7, .roadKind = 0, .followUp = Follow{5, 1, 3}}, "63 58 24"},
  };
  Check(cases);
}

// Follow holds kind, type and sub-code. The follow-up's distance is not spoken: Follow{5, 1, 3}
// adds 63 58 24, without the 0 12 that sub-code 3 gives a main notice.
TEST_F(GreekVoicePrompterTest, FollowUps) {
  // A tunnel in a follow-up takes rows 22 and 23 instead of 10 and 11. A dropped follow-up takes
  // its joining row 63 with it.
  const prompttest::PromptCase cases[] = {
      {"then roundabout, second exit", {.kind = 2, .subCode = 3, .followUp = Follow{11, 2, 3}}, "0 12 58 20 63 17 60 42"},
      {"then left", {.kind = 2, .subCode = 3, .followUp = Follow{5, 1, 3}}, "0 12 58 20 63 58 24"},
      {"then the second road right", {.kind = 2, .subCode = 1, .followUp = Follow{2, 1, 44}}, "15 58 20 63 58 56 20"},
      {"then in the tunnel keep right at the third", {.kind = 2, .subCode = 1, .followUp = Follow{31, 1, 57}},
       "15 58 20 63 22 67 57 20"},
      {"then after the tunnel straight on", {.kind = 2, .subCode = 1, .followUp = Follow{0, 1, 58}},
       "15 58 20 63 23 31 32"},
      {"a kind without direction: dropped", {.kind = 2, .subCode = 1, .followUp = Follow{15, 1, 3}}, "15 58 20"},
      {"type 4: dropped", {.kind = 2, .subCode = 1, .followUp = Follow{12, 4, 3}}, "15 58 20"},
      {"type 5: row 63 at the end", {.kind = 2, .subCode = 3, .followUp = Follow{2, 5, 3}}, "0 12 58 20 63"},
      {"a kind without direction: only the follow-up", {.kind = 15, .subCode = 3, .followUp = Follow{2, 1, 1}},
       "63 58 20"},
  };
  Check(cases);
}

// The longest sentences with the longest follow-up still end inside the 16-entry list.
TEST_F(GreekVoicePrompterTest, LongestCompositionsFitTheList) {
  // In the first case eight rows of main sentence and six of follow-up make fourteen, which leaves
  // room for the end mark.
  const prompttest::PromptCase cases[] = {
      {"change direction straight on, tunnel follow-up",
       {.kind = 0, .subCode = 3, .roadKind = 0, .keepOn = 1, .changeDirection = 1, .followUp = Follow{3, 1, 56}},
       "0 12 78 79 80 33 31 32 63 22 58 56 26 20"},
      {"tunnel sharp turn and tunnel follow-up", {.kind = 4, .subCode = 57, .followUp = Follow{3, 1, 57}},
       "10 58 57 26 24 63 22 58 57 26 20"},
  };
  Check(cases);
}

TEST(GreekPhraseTableTest, RowsAndLookup) {
  EXPECT_EQ(GreekPhraseTable::Rows().GetCount(), 101);
  EXPECT_STREQ(GreekVoicePrompter::GetWav(29), "Audio\\wenn mglch.wav");
  // A row without recording yields the bare folder, not null; null is kept for numbers outside the
  // table.
  EXPECT_STREQ(GreekVoicePrompter::GetWav(81), "Audio\\");
  EXPECT_STREQ(GreekVoicePrompter::GetWav(99), "Audio\\routest\xf6rungen.wav");
  EXPECT_EQ(GreekVoicePrompter::GetWav(101), nullptr);
  EXPECT_EQ(GreekVoicePrompter::GetWav(-1), nullptr);
}

}  // namespace
