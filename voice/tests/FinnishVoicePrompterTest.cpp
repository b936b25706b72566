// The Finnish prompter: events, the verb-distance-direction order, roundabouts, the exit sentence,
// the motorway sentence and follow-ups.
#include <gtest/gtest.h>

#include <string>

#include "support/WavPrompterFixtures.h"
#include "voice/prompters/FinnishPhraseTable.h"
#include "voice/prompters/FinnishVoicePrompter.h"

namespace {

using prompttest::Follow;
using FinnishVoicePrompterTest = prompttest::WavPrompterTest<FinnishVoicePrompter, &FinnishPhraseTable::Rows>;

// Feeds notices to the Finnish prompter and compares the recordings it plays with the rows each
// case lists. The shared fixture is bound to this prompter and its phrase table, and its Check
// takes a whole array of cases. The tests move from single events through ordinary turns,
// roundabouts, exits and motorways to follow-ups, which are added behind the first sentence. The
// last ones look at the length of the longest sentences and at the bounds of the table.
TEST_F(FinnishVoicePrompterTest, EventsTheEndOfTheRouteAndTheMapArea) {
  // A bar parts two separate announcements: type 7 plays 67 and then 68 on its own. An empty
  // string means that nothing may be played at all. Following the road puts the distance behind
  // row 19, and the unit row depends on the number: 1 km is 69 28, 5 km is 73 79.
  const prompttest::PromptCase cases[] = {
      {"no notice", {.kind = 33, .subCode = 0, .type = 0}, ""},
      {"guidance ends: two announcements", {.type = 7}, "67 | 68"},
      {"route being calculated: a name the loader refuses", {.type = 8}, "84"},
      {"route calculated", {.type = 9}, "85"},
      {"no alternative route", {.type = 14}, "113"},
      {"speed limit", {.type = 17}, "89"},
      {"destination reached", {.kind = 26, .subCode = 3}, "81"},
      {"destination not directly reachable", {.kind = 27, .subCode = 3}, "86 67"},
      {"not reachable, then leaving the map", {.kind = 27, .subCode = 1, .type = 6}, "86 67 | 54"},
      {"leaving the map soon", {.kind = 2, .subCode = 2, .type = 6}, "53"},
      {"left the map", {.kind = 2, .subCode = 59, .type = 6}, "55"},
      {"other map sub-codes say nothing", {.kind = 2, .subCode = 3, .type = 6}, ""},
      {"follow the road", {.kind = 32, .subCode = 9}, "19 20"},
      {"follow the road 1 km", {.kind = 32, .subCode = 15}, "19 69 28"},
      {"follow the road 5 km", {.kind = 32, .subCode = 29}, "19 73 79"},
      {"follow the road alone", {.kind = 32, .subCode = 40}, "19"},
      {"follow the road until told", {.kind = 32, .subCode = 50}, "19 35"},
  };
  Check(cases);
}

// The distance stands between verb and direction: kind 2 with sub-code 3 gives verb 26, distance 0
// 30 17 and direction 31. Straight on has its own pair, 14 and 21, around the distance. A
// qualifier such as sharp (24) or slightly (29) goes directly before the direction, and an ordinal
// (39) goes before it too, after the tunnel row 11.
TEST_F(FinnishVoicePrompterTest, VerbDistanceAndDirection) {
  // The last case differs from a motorway notice only by its type: with type 0, road kind 0 and
  // keepOn do not lead to the motorway sentence.
  const prompttest::PromptCase cases[] = {
      {"right after 50 m", {.kind = 2, .subCode = 3}, "26 0 30 17 31"},
      {"now right", {.kind = 2, .subCode = 1}, "27 23 31"},
      {"at the next opportunity right", {.kind = 2, .subCode = 51}, "26 31"},
      {"soon slightly left", {.kind = 6, .subCode = 2}, "16 25 29 32"},
      {"straight on soon is silent", {.kind = 0, .subCode = 2}, ""},
      {"straight on after 1000 m", {.kind = 0, .subCode = 16}, "14 9 30 17 21"},
      {"U-turn if possible", {.kind = 7, .subCode = 51}, "10"},
      {"U-turn soon", {.kind = 7, .subCode = 2}, "16 37 38"},
      {"keep left in the tunnel", {.kind = 28, .subCode = 54}, "33 11 65"},
      {"keep right, second road in the tunnel", {.kind = 29, .subCode = 56}, "33 11 39 66"},
      {"after the roundabout, sharp right", {.kind = 3, .subCode = 52}, "26 56 24 31"},
      {"keep-left kind 30 is silent", {.kind = 30, .subCode = 3}, ""},
      {"a kind without direction", {.kind = 15, .subCode = 3}, ""},
      {"next road kind 0 with type 0 is ordinary", {.kind = 2, .subCode = 3, .type = 0, .roadKind = 0, .keepOn = 1},
       "26 0 30 17 31"},
  };
  Check(cases);
}

// The exit's ordinal follows from the kind: 10 gives row 41 and 12 gives row 43, each closed by
// row 13, while kind 22 has none and the sentence ends at 22. Sub-code 2 silences a type 2
// roundabout, but a type 4 exit still says 16 59. Type 4 opens with 57 and drops the follow-up,
// which would otherwise add 15 32.
TEST_F(FinnishVoicePrompterTest, RoundaboutsAndExits) {
  const prompttest::PromptCase cases[] = {
      {"roundabout, third exit now", {.kind = 12, .subCode = 1, .type = 2}, "26 23 22 43 13"},
      {"roundabout after 100 m", {.kind = 10, .subCode = 4, .type = 3}, "27 1 30 17 22 41 13"},
      {"roundabout soon: nothing", {.kind = 12, .subCode = 2, .type = 2}, ""},
      {"roundabout kind without ordinal", {.kind = 22, .subCode = 1, .type = 2}, "26 23 22"},
      {"exit after 300 m, third exit", {.kind = 12, .subCode = 8, .type = 4}, "57 4 30 17 31 15 26 43 13"},
      {"exit now, straight on", {.kind = 25, .subCode = 1, .type = 4}, "57 23 31 15 14 21"},
      {"exit, other kind", {.kind = 2, .subCode = 3, .type = 4}, "57 0 30 17 31"},
      {"exit soon", {.kind = 12, .subCode = 2, .type = 4}, "16 59"},
      {"the exit sentence takes no follow-up", {.kind = 2, .subCode = 3, .type = 4, .followUp = Follow{5, 1, 3}},
       "57 0 30 17 31"},
  };
  Check(cases);
}

// The flags choose the opening row: 63 for staying on, 60 for a change of direction or motorway,
// 57 for leaving. The distance follows, then the manoeuvre with row 40 before its direction or
// ordinal. A plain right turn off the motorway stops at row 58, whereas a sharp one is spelled
// out. With sub-code 2 the sentence shrinks to two or three rows. Tunnel sub-codes and type 2
// roundabouts keep their ordinary sentences in spite of road kind 0.
TEST_F(FinnishVoicePrompterTest, Motorway) {
  const prompttest::PromptCase cases[] = {
      {"follow, keep right", {.kind = 1, .subCode = 3, .roadKind = 0, .keepOn = 1}, "63 0 30 17 58 33 40 66"},
      {"change direction of travel", {.kind = 5, .subCode = 1, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "60 23 62 33 40 65"},
      {"change motorway, straight on", {.kind = 0, .subCode = 8, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "60 4 30 17 58 14 40 21"},
      {"leave to the right: the exit alone", {.kind = 2, .subCode = 3, .roadKind = 0}, "57 0 30 17 58"},
      {"leave, sharp left", {.kind = 4, .subCode = 1, .roadKind = 0}, "57 23 58 26 40 24 65"},
      {"type 4 leaving, second exit", {.kind = 11, .subCode = 1, .type = 4, .roadKind = 0}, "57 23 58 26 40 42 13"},
      {"soon: change direction", {.kind = 2, .subCode = 2, .roadKind = 0, .keepOn = 1, .changeDirection = 1}, "61 62"},
      {"soon: change motorway", {.kind = 2, .subCode = 2, .roadKind = 0, .keepOn = 1, .changeMotorway = 1}, "61 58"},
      {"soon: follow", {.kind = 2, .subCode = 2, .roadKind = 0, .keepOn = 1}, "16 64 58"},
      {"soon: leave", {.kind = 2, .subCode = 2, .type = 4, .roadKind = 0}, "16 59 58"},
      {"a tunnel code is ordinary", {.kind = 2, .subCode = 54, .roadKind = 0, .keepOn = 1}, "26 11 31"},
      {"roundabouts are not motorway sentences", {.kind = 12, .subCode = 1, .type = 2, .roadKind = 0}, "26 23 22 43 13"},
  };
  Check(cases);
}

// Follow holds kind, type and sub-code in this order. Row 15 joins the second manoeuvre to the
// first, and its distance is not spoken: sub-code 3 adds only the direction, 44 adds the ordinal
// 39, and 57 adds 11 18 for the tunnel and the third road. A dropped U-turn takes row 15 with it,
// but type 6 leaves that row standing alone. A silent first sentence does not silence its
// follow-up.
TEST_F(FinnishVoicePrompterTest, FollowUps) {
  const prompttest::PromptCase cases[] = {
      {"then left", {.kind = 2, .subCode = 3, .followUp = Follow{5, 1, 3}}, "26 0 30 17 31 15 32"},
      {"then the second right", {.kind = 2, .subCode = 1, .followUp = Follow{2, 1, 44}}, "27 23 31 15 39 31"},
      {"then in the tunnel, third, keep left", {.kind = 2, .subCode = 1, .followUp = Follow{30, 1, 57}},
       "27 23 31 15 11 18 32"},
      {"then after the tunnel straight on", {.kind = 2, .subCode = 1, .followUp = Follow{0, 1, 58}}, "27 23 31 15 12 21"},
      {"then a U-turn: dropped", {.kind = 2, .subCode = 1, .followUp = Follow{7, 1, 3}}, "27 23 31"},
      {"type 2: nothing", {.kind = 2, .subCode = 1, .followUp = Follow{12, 2, 3}}, "27 23 31"},
      {"type 4: nothing", {.kind = 2, .subCode = 1, .followUp = Follow{12, 4, 3}}, "27 23 31"},
      {"type 6: row 15 alone", {.kind = 2, .subCode = 1, .followUp = Follow{2, 6, 3}}, "27 23 31 15"},
      {"after a silent roundabout only the follow-up", {.kind = 12, .subCode = 2, .type = 2, .followUp = Follow{2, 1, 3}},
       "15 31"},
  };
  Check(cases);
}

// The longest sentences with the longest follow-up still end inside the 16-entry list.
TEST_F(FinnishVoicePrompterTest, LongestCompositionsFitTheList) {
  // Both sentences come to 13 rows: nine for the motorway part, row 15 as the joint and three for
  // the follow-up. Anyone who adds a row to either part uses up one of the three entries left.
  const prompttest::PromptCase cases[] = {
      {"motorway sharp turn and tunnel follow-up",
       {.kind = 3, .subCode = 8, .roadKind = 0, .keepOn = 1, .followUp = Follow{5, 1, 56}},
       "63 4 30 17 58 26 40 24 66 15 11 39 32"},
      {"motorway exit ordinal and follow-up",
       {.kind = 13, .subCode = 12, .roadKind = 0, .keepOn = 1, .changeMotorway = 1, .followUp = Follow{1, 1, 57}},
       "60 8 30 17 58 26 40 44 13 15 11 18 31"},
  };
  Check(cases);
}

// With 117 rows the valid numbers run from 0 to 116, and a number outside on either side gives
// null.
TEST(FinnishPhraseTableTest, RowsAndLookup) {
  EXPECT_EQ(FinnishPhraseTable::Rows().GetCount(), 117);
  EXPECT_STREQ(FinnishVoicePrompter::GetWav(25), "Audio\\k\xe4\xe4ntym\xe4\xe4n.wav");
  EXPECT_STREQ(FinnishVoicePrompter::GetWav(84), "Audio\\RouteWBer.wav");
  EXPECT_STREQ(FinnishVoicePrompter::GetWav(94), "Audio\\?yards.wav");
  // A row without a recording still returns the bare folder, so a null check alone does not tell
  // whether there is a file to play.
  EXPECT_STREQ(FinnishVoicePrompter::GetWav(116), "Audio\\");
  EXPECT_EQ(FinnishVoicePrompter::GetWav(117), nullptr);
  EXPECT_EQ(FinnishVoicePrompter::GetWav(-1), nullptr);
}

}  // namespace
