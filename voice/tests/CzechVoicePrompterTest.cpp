// The Czech prompter: silent notices, events, the timing phrases of the sub-codes, directions,
// roundabouts, the motorway sentence, follow-ups and a follow-up that does not fit the list.
#include <gtest/gtest.h>

#include <string>

#include "support/PrompterFixtures.h"
#include "support/WavPrompterFixtures.h"
#include "voice/prompters/CzechPhraseTable.h"
#include "voice/prompters/CzechVoicePrompter.h"

namespace {

using prompttest::Announce;
using prompttest::ExpectedWavs;
using prompttest::Follow;
using prompttest::LoggingSoundService;
using prompttest::NoticeFields;

// One notice and the phrase-table rows it should play, in order. Spaces separate rows and " | "
// separates announcements, so "67 | 83" expects two. Fields a notice does not name take the
// defaults of NoticeFields.
struct Case {
  const char* name;
  NoticeFields notice;
  const char* rows;  // "" for a silent notice
};

class CzechVoicePrompterTest : public testing::Test {
 protected:
  void SetUp() override { prompter_.SetSoundManager(&sound_); }
  void Check(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
      // Names the case in a failure message. As EXPECT_EQ does not stop the test, the remaining
      // cases still run.
      SCOPED_TRACE(c->name);
      // All cases of a test share one prompter and one log; without clearing, a case would be
      // compared with the sounds of those before it as well.
      sound_.log.clear();
      Announce(prompter_, c->notice, 500);
      EXPECT_EQ(sound_.log, ExpectedWavs(CzechPhraseTable::Rows(), c->rows));
    }
  }
  // Takes the length from the array type, so a case added to a table is run without a count to
  // update.
  template <std::size_t N>
  void Check(const Case (&cases)[N]) {
    Check(cases, cases + N);
  }

  // Declared before the prompter, which holds its address, and so destroyed after it.
  LoggingSoundService sound_;
  CzechVoicePrompter prompter_;
};

TEST_F(CzechVoicePrompterTest, SilentNoticesEventsAndTheEndOfTheRoute) {
  // Most types here fix the announcement by themselves, without a kind or sub-code. Type 16 does
  // not: its rows are those the timing test expects for the same kind and sub-code. Type 6
  // silences a turn but not the arrival, kind 26.
  const Case cases[] = {
      {"no notice", {.kind = 33, .subCode = 0, .type = 0}, ""},
      {"kind 33 has no direction", {.kind = 33, .subCode = 1, .type = 0}, ""},
      {"sub-code 0", {.kind = 2, .subCode = 0}, ""},
      {"negative sub-code", {.kind = 2, .subCode = -3}, ""},
      {"guidance ends: two announcements", {.type = 7}, "67 | 83"},
      {"route being calculated", {.type = 8}, "61"},
      {"route calculated", {.type = 9}, "62"},
      {"confirm the destination", {.type = 10}, "87"},
      {"address ambiguous", {.type = 11}, "88"},
      {"not directly reachable", {.type = 12}, "103"},
      {"traffic on the route", {.type = 13}, "102"},
      {"no alternative route", {.type = 14}, "100"},
      {"route updated", {.type = 15}, "101"},
      {"speed limit", {.type = 17}, "104"},
      {"type 16 is an ordinary notice", {.kind = 2, .subCode = 3, .type = 16}, "27 0 10 13 23"},
      {"destination reached", {.kind = 26, .subCode = 3}, "63"},
      {"destination not directly reachable", {.kind = 27, .subCode = 3}, "103 67"},
      {"leaving the map is not said", {.kind = 2, .subCode = 1, .type = 6}, ""},
      {"leaving the map at the destination", {.kind = 26, .subCode = 1, .type = 6}, "63"},
  };
  Check(cases);
}

TEST_F(CzechVoicePrompterTest, FollowTheRoadByDistance) {
  // From sub-code 26 the number's row is the sub-code plus 44: 28 gives 72, 31 gives 75. The last
  // row follows Czech grammar, which has separate forms of the noun for one (80), two to four (81)
  // and five or more (82).
  const Case cases[] = {
      {"short", {.kind = 32, .subCode = 4}, "57 58"},
      {"one kilometre", {.kind = 32, .subCode = 15}, "57 68 69 80"},
      {"two kilometres", {.kind = 32, .subCode = 26}, "57 68 70 81"},
      {"four kilometres", {.kind = 32, .subCode = 28}, "57 68 72 81"},
      {"seven kilometres", {.kind = 32, .subCode = 31}, "57 68 75 82"},
      {"far", {.kind = 32, .subCode = 50}, "57 79 58"},
  };
  Check(cases);
}

TEST_F(CzechVoicePrompterTest, TimingAndDirection) {
  // The timing rows come first, then the direction: in "27 0 10 13 23" the first three are the
  // distance and "13 23" the turn. Sub-code 20 goes without row 10, and 25 leaves only 27. A kind
  // without direction silences the whole notice, timing included.
  const Case cases[] = {
      {"right after 50 m", {.kind = 2, .subCode = 3}, "27 0 10 13 23"},
      {"800 m said as 700", {.kind = 2, .subCode = 13}, "27 8 10 13 23"},
      {"1500 m said as 1000", {.kind = 2, .subCode = 20}, "27 9 13 23"},
      {"2 km: the preposition alone", {.kind = 2, .subCode = 25}, "27 13 23"},
      {"now, half right", {.kind = 1, .subCode = 1}, "12 13 21 23"},
      {"shortly, sharp left", {.kind = 4, .subCode = 2}, "22 13 24 26"},
      {"if possible, turn back", {.kind = 7, .subCode = 51}, "25 19 20"},
      {"straight on after 300 m", {.kind = 0, .subCode = 8}, "27 4 10 14 15"},
      {"keep left in 600 m", {.kind = 30, .subCode = 11}, "27 7 10 16 17"},
      {"keep right now", {.kind = 29, .subCode = 44}, "12 16 18"},
      {"a kind without direction", {.kind = 15, .subCode = 3}, ""},
  };
  Check(cases);
}

TEST_F(CzechVoicePrompterTest, RoundaboutsAndTheMotorway) {
  // In the roundabout cases the kind is the exit number plus 9: 12 is the third exit (row 35), 22
  // the thirteenth (row 113). Kind 5 has no ordinal, so that row is left out and the sentence
  // still plays. The motorway notice repeated with type 0 comes out as an ordinary turn, which
  // shows that the default type is not 0.
  const Case cases[] = {
      {"third exit after 100 m", {.kind = 12, .subCode = 4, .type = 2}, "27 1 10 28 29 45 30 31 35 32"},
      {"thirteenth exit now", {.kind = 22, .subCode = 1, .type = 3}, "12 28 29 45 30 31 113 32"},
      {"an exit kind without ordinal", {.kind = 5, .subCode = 1, .type = 2}, "12 28 29 45 30 31 32"},
      {"motorway: change direction, keep right",
       {.kind = 2, .subCode = 1, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "12 46 51 59 52 18"},
      {"the same notice of type 0 is ordinary",
       {.kind = 2, .subCode = 1, .type = 0, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "12 13 23"},
      {"motorway: change motorway, keep left", {.kind = 6, .subCode = 3, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "27 0 10 46 48 59 52 17"},
      {"motorway: continue, keep right", {.kind = 29, .subCode = 2, .roadKind = 0, .keepOn = 1}, "22 49 48 59 52 18"},
      {"motorway: straight on, change motorway", {.kind = 0, .subCode = 1, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "12 46 47 52 92 15"},
      {"motorway: straight on, continue", {.kind = 0, .subCode = 3, .roadKind = 0, .keepOn = 1}, "27 0 10 49 47 52 92 15"},
      {"motorway: leave it", {.kind = 5, .subCode = 8, .roadKind = 0}, "27 4 10 53 48"},
      {"motorway: straight on without keeping it is ordinary", {.kind = 0, .subCode = 1, .roadKind = 0}, "12 14 15"},
      {"motorway: sharp turns have no motorway form", {.kind = 3, .subCode = 1, .roadKind = 0, .keepOn = 1}, "12 13 24 23"},
      {"motorway: a tunnel code is ordinary", {.kind = 2, .subCode = 54, .roadKind = 0, .keepOn = 1}, "27 13 23"},
  };
  Check(cases);
}

TEST_F(CzechVoicePrompterTest, FollowUps) {
  // Follow holds kind, type and sub-code in that order. Its rows are appended to the main
  // sentence: {5, 1, 3} adds "84 13 85 26". Sub-code 44 puts "86 98" in place of 85, and 45 "86
  // 99". A follow-up that cannot be said leaves the main sentence as it would be alone.
  const Case cases[] = {
      {"then turn immediately left", {.kind = 2, .subCode = 3, .followUp = Follow{5, 1, 3}}, "27 0 10 13 23 84 13 85 26"},
      {"then straight on", {.kind = 2, .subCode = 1, .followUp = Follow{0, 1, 3}}, "12 13 23 84 14 15 85"},
      {"then the second right", {.kind = 2, .subCode = 1, .followUp = Follow{1, 1, 44}}, "12 13 23 84 13 86 98 23"},
      {"then keep left, the third", {.kind = 2, .subCode = 1, .followUp = Follow{28, 1, 45}}, "12 13 23 54 89 17 86 99"},
      {"then turn back", {.kind = 2, .subCode = 1, .followUp = Follow{7, 1, 8}}, "12 13 23 54 20 85"},
      {"second road straight on: dropped", {.kind = 2, .subCode = 1, .followUp = Follow{0, 1, 44}}, "12 13 23"},
      {"tunnel: dropped", {.kind = 2, .subCode = 1, .followUp = Follow{5, 1, 56}}, "12 13 23"},
      {"kind without phrases: nothing", {.kind = 2, .subCode = 1, .followUp = Follow{15, 1, 3}}, "12 13 23"},
      {"type 4: nothing", {.kind = 2, .subCode = 3, .followUp = Follow{5, 4, 3}}, "27 0 10 13 23"},
      {"roundabout", {.kind = 2, .subCode = 1, .followUp = Follow{12, 2, 0}}, "12 13 23 28 27 28 29 45 30 31 35 32"},
      {"a main list of ten still gets one", {.kind = 12, .subCode = 4, .type = 2, .followUp = Follow{5, 1, 3}},
       "27 1 10 28 29 45 30 31 35 32 84 13 85 26"},
  };
  Check(cases);
}

// A main sentence with a distance and a roundabout follow-up with a distance need 16 rows: the
// follow-up is dropped whole and the main sentence plays complete with its last flag.
TEST_F(CzechVoicePrompterTest, AFollowUpThatDoesNotFitIsDropped) {
  // The limit lies at 15 rows. The roundabout follow-up with a distance takes 11: the link 28, "27
  // 8 10" and seven for the exit. After a main sentence of 4 that makes 15 and fits; after one of
  // 5 it makes 16 and is dropped.
  const Case cases[] = {
      {"sixteen rows: turn and roundabout with distances", {.kind = 2, .subCode = 3, .followUp = Follow{12, 2, 4}},
       "27 0 10 13 23"},
      {"two roundabouts", {.kind = 12, .subCode = 4, .type = 2, .followUp = Follow{13, 3, 8}},
       "27 1 10 28 29 45 30 31 35 32"},
      {"fifteen rows fit", {.kind = 1, .subCode = 1, .followUp = Follow{12, 2, 12}},
       "12 13 21 23 28 27 8 10 28 29 45 30 31 35 32"},
  };
  Check(cases);
}

TEST(CzechPhraseTableTest, RowsAndLookup) {
  // Rows run from 0 to 144, so 145 and -1 below are the nearest indexes outside on either side,
  // and both must give null.
  EXPECT_EQ(CzechPhraseTable::Rows().GetCount(), 145);
  EXPECT_STREQ(CzechVoicePrompter::GetWav(0), "Audio\\50m1.wav");
  EXPECT_STREQ(CzechVoicePrompter::GetWav(14), "Audio\\jed'te_fahren9.wav");
  // The name holds the single byte 0xF6, not a UTF-8 pair. The escape ends before the "r", which
  // is no hex digit.
  EXPECT_STREQ(CzechVoicePrompter::GetWav(102), "Audio\\routest\xf6rungen.wav");
  EXPECT_STREQ(CzechVoicePrompter::GetWav(115), "Audio\\15te1.wav");
  // Rows 107 and 144 exist but name no file: the result is the bare folder, not null, so a null
  // check alone does not recognise them.
  EXPECT_STREQ(CzechVoicePrompter::GetWav(107), "Audio\\");
  EXPECT_STREQ(CzechVoicePrompter::GetWav(144), "Audio\\");
  EXPECT_EQ(CzechVoicePrompter::GetWav(145), nullptr);
  EXPECT_EQ(CzechVoicePrompter::GetWav(-1), nullptr);
}

}  // namespace
