// The Portuguese prompter: events, the timing with its pause before one recording of verb and
// direction, roads counted in a tunnel, roundabouts, the exit sentence, the motorway sentence and
// follow-ups.
#include <gtest/gtest.h>

#include <string>

#include "support/WavPrompterFixtures.h"
#include "voice/prompters/PortuguesePhraseTable.h"
#include "voice/prompters/PortugueseVoicePrompter.h"

namespace {

using prompttest::Follow;
using PortugueseVoicePrompterTest = prompttest::WavPrompterTest<PortugueseVoicePrompter, &PortuguesePhraseTable::Rows>;

// Runs notices through the Portuguese prompter and checks which rows of its phrase table are
// played, in order. The fixture's Check takes the cases; a bar in the expected string separates
// two announcements, and an empty string means silence. Manoeuvre sentences are built from timing,
// a pause in row 98, the instruction and a follow-up joined by row 63, and the cases fix when a
// piece is left out.
TEST_F(PortugueseVoicePrompterTest, EventsTheEndOfTheRouteAndTheMapArea) {
  // When a length is given, kind 32 opens with row 65 instead of 66. The number's row is the
  // kilometres plus 81, so 3 km is 84 followed by the unit 101, while 1 km is row 82 with no unit
  // after it.
  const prompttest::PromptCase cases[] = {
      {"no notice", {.kind = 33, .subCode = 0, .type = 0}, ""},
      {"guidance ends: one announcement", {.type = 7}, "74 92"},
      {"traffic on the route", {.type = 13}, "105"},
      {"no alternative route: two announcements", {.type = 14}, "95 | 105"},
      {"route updated", {.type = 15}, "104"},
      {"destination reached", {.kind = 26, .subCode = 3}, "72"},
      {"destination not directly reachable", {.kind = 27, .subCode = 3}, "73 74"},
      {"leaving the map now", {.kind = 2, .subCode = 1, .type = 6}, "15 76"},
      {"leaving the map next", {.kind = 2, .subCode = 2, .type = 6}, "64 76"},
      {"left the map", {.kind = 2, .subCode = 59, .type = 6}, "97"},
      {"follow the road", {.kind = 32, .subCode = 9}, "66"},
      {"follow the road 1 km: one kilometre, singular", {.kind = 32, .subCode = 14}, "65 82"},
      {"follow the road 3 km", {.kind = 32, .subCode = 27}, "65 84 101"},
      {"follow the road a long time", {.kind = 32, .subCode = 34}, "65 77"},
  };
  Check(cases);
}

// Row 98 separates the timing from the direction, as in 0 102 98 20. It is left out for sub-code
// 44, and for sub-code 7, which gives no timing.
TEST_F(PortugueseVoicePrompterTest, TimingPauseAndDirection) {
  // A road counted in the tunnel takes rows 99 and 100 for left and right instead of 24 and 20.
  // The sharp turn has no such row, so its sentence ends at the pause: 10 56 98.
  const prompttest::PromptCase cases[] = {
      {"right after 50 m", {.kind = 2, .subCode = 3}, "0 102 98 20"},
      {"second road now: no pause", {.kind = 2, .subCode = 44}, "15 20"},
      {"in the tunnel", {.kind = 2, .subCode = 54}, "10 98 20"},
      {"second road in the tunnel, sharp right: no direction", {.kind = 3, .subCode = 56}, "10 56 98"},
      {"second road in the tunnel, right", {.kind = 2, .subCode = 56}, "10 56 98 100"},
      {"third road in the tunnel, left", {.kind = 5, .subCode = 57}, "10 57 98 99"},
      {"third road in the tunnel, kind without direction", {.kind = 15, .subCode = 57}, "10 57 98"},
      {"after the tunnel, keep left", {.kind = 28, .subCode = 58}, "11 98 69"},
      {"after the roundabout, U-turn", {.kind = 7, .subCode = 52}, "81 98 28"},
      {"if possible slightly left", {.kind = 6, .subCode = 51}, "29 98 25"},
      {"no timing: direction alone", {.kind = 0, .subCode = 7}, "32"},
      {"a kind without direction", {.kind = 15, .subCode = 3}, ""},
  };
  Check(cases);
}

// The ordinal's row is the kind plus 31, so kind 12 gives 43 and kind 11 gives 42. A kind without
// one ends the roundabout sentence at row 103.
TEST_F(PortugueseVoicePrompterTest, RoundaboutsAndExits) {
  // For type 4, sub-code 2 stops after 20 58; with sub-codes 1 and 8 row 63 and the exit follow.
  const prompttest::PromptCase cases[] = {
      {"roundabout, third exit", {.kind = 12, .subCode = 3, .type = 2}, "0 102 98 17 103 43 60"},
      {"roundabout, kind without ordinal", {.kind = 5, .subCode = 1, .type = 3}, "15 98 17 103"},
      {"exit, second", {.kind = 11, .subCode = 8, .type = 4}, "4 102 98 20 58 63 42 60"},
      {"exit, straight on", {.kind = 25, .subCode = 1, .type = 4}, "15 98 20 58 63 32"},
      {"exit next", {.kind = 12, .subCode = 2, .type = 4}, "64 98 20 58"},
      {"exit without timing: silent", {.kind = 12, .subCode = 7, .type = 4}, ""},
  };
  Check(cases);
}

// After the pause one row tells the motorway's course: 91 to follow, 35 to change direction, 34 to
// change motorway, 38 to leave. Row 33 can then lead to the side to keep or to straight on.
TEST_F(PortugueseVoicePrompterTest, Motorway) {
  // When leaving, kind 2 names no side but the keep kind 28 does: 38 alone against 38 33 69. Type
  // 0 uses the ordinary sentence, yet without timing it is silent.
  const prompttest::PromptCase cases[] = {
      {"type 0 without timing: silent", {.kind = 2, .subCode = 7, .type = 0, .roadKind = 0}, ""},
      {"keep following, straight on", {.kind = 0, .subCode = 1, .roadKind = 0, .keepOn = 1}, "15 98 91 33 32"},
      {"straight on leaving is ordinary", {.kind = 0, .subCode = 1, .roadKind = 0}, "15 98 32"},
      {"change direction, keep right", {.kind = 2, .subCode = 3, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "0 102 98 35 33 68"},
      {"change motorway, keep left", {.kind = 6, .subCode = 3, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "0 102 98 34 33 69"},
      {"leave the motorway", {.kind = 2, .subCode = 3, .roadKind = 0}, "0 102 98 38"},
      {"leave the motorway, keep left", {.kind = 28, .subCode = 3, .roadKind = 0}, "0 102 98 38 33 69"},
      {"type 4 next, leaving", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0}, "64 98 38"},
      {"type 4 next, following", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1}, "64 98 91"},
      {"type 4 leaving, first exit", {.kind = 10, .subCode = 1, .type = 4, .roadKind = 0}, "15 98 38 63 103 41 60"},
      {"type 4 following, straight on", {.kind = 25, .subCode = 1, .type = 4, .roadKind = 0, .keepOn = 1},
       "15 98 91 33 32"},
      {"type 0 is ordinary", {.kind = 2, .subCode = 3, .type = 0, .roadKind = 0, .keepOn = 1}, "0 102 98 20"},
  };
  Check(cases);
}

// Follow-ups carry no pause and no distance: Follow{5, 1, 3} adds just 63 24. In a tunnel row 103
// goes before the ordinal, as in 10 103 57 100, which the main sentence does without.
TEST_F(PortugueseVoicePrompterTest, FollowUps) {
  // Kind 15 has no direction. With sub-code 3 its whole follow-up goes, row 63 included; with
  // sub-code 58 row 63 stays.
  const prompttest::PromptCase cases[] = {
      {"then the second, left", {.kind = 2, .subCode = 3, .followUp = Follow{5, 1, 44}}, "0 102 98 20 63 56 99"},
      {"then left", {.kind = 2, .subCode = 1, .followUp = Follow{5, 1, 3}}, "15 98 20 63 24"},
      {"then in the tunnel the third, right", {.kind = 2, .subCode = 1, .followUp = Follow{2, 1, 57}},
       "15 98 20 63 10 103 57 100"},
      {"then in the tunnel keep right", {.kind = 2, .subCode = 1, .followUp = Follow{31, 1, 54}}, "15 98 20 63 10 68"},
      {"then after the tunnel: nothing more", {.kind = 2, .subCode = 1, .followUp = Follow{15, 1, 58}}, "15 98 20 63"},
      {"a kind without direction: dropped", {.kind = 2, .subCode = 1, .followUp = Follow{15, 1, 3}}, "15 98 20"},
      {"then the roundabout", {.kind = 2, .subCode = 1, .followUp = Follow{13, 3, 3}}, "15 98 20 63 17 103 44 60"},
      {"type 4: dropped", {.kind = 2, .subCode = 1, .followUp = Follow{12, 4, 3}}, "15 98 20"},
      {"type 5: row 63 at the end", {.kind = 2, .subCode = 1, .followUp = Follow{2, 5, 3}}, "15 98 20 63"},
  };
  Check(cases);
}

// The longest sentences with the longest follow-up still end inside the 16-entry list.
TEST_F(PortugueseVoicePrompterTest, LongestCompositionsFitTheList) {
  // The second case is the longer: eight rows, then 63 and four for the roundabout, thirteen in
  // all, with room left for the end mark.
  const prompttest::PromptCase cases[] = {
      {"roundabout and tunnel follow-up", {.kind = 24, .subCode = 8, .type = 2, .followUp = Follow{2, 1, 56}},
       "4 102 98 17 103 55 60 63 10 103 56 100"},
      {"motorway exit and roundabout follow-up",
       {.kind = 13, .subCode = 12, .type = 4, .roadKind = 0, .keepOn = 1, .followUp = Follow{24, 2, 3}},
       "8 102 98 91 33 103 44 60 63 17 103 55 60"},
  };
  Check(cases);
}

TEST(PortuguesePhraseTableTest, RowsAndLookup) {
  EXPECT_EQ(PortuguesePhraseTable::Rows().GetCount(), 106);
  EXPECT_STREQ(PortugueseVoicePrompter::GetWav(58), "Audio\\-Abbiegen.wav");
  // Two rows share one recording, so a file name does not lead back to a single row.
  EXPECT_STREQ(PortugueseVoicePrompter::GetWav(12), PortugueseVoicePrompter::GetWav(7));
  EXPECT_STREQ(PortugueseVoicePrompter::GetWav(18), "Audio\\-In_1.wav");
  // A row without recording gives the bare folder; null is for numbers outside 0 to 105.
  EXPECT_STREQ(PortugueseVoicePrompter::GetWav(19), "Audio\\");
  EXPECT_EQ(PortugueseVoicePrompter::GetWav(106), nullptr);
  EXPECT_EQ(PortugueseVoicePrompter::GetWav(-1), nullptr);
}

}  // namespace
