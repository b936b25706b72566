// The Polish prompter: events, the follow-the-road sentences, the po and za forms of the
// distances, directions, roundabouts, the motorway sentence and follow-ups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/PrompterFixtures.h"
#include "support/WavPrompterFixtures.h"
#include "voice/prompters/PolishPhraseTable.h"
#include "voice/prompters/PolishVoicePrompter.h"

namespace {

using prompttest::Announce;
using prompttest::ExpectedWavs;
using prompttest::Follow;
using prompttest::LoggingSoundService;
using prompttest::PromptCase;

// Gives the Polish prompter one notice after another and compares the logged recordings with row
// numbers of the Polish phrase table. SetUp connects the prompter to the logging service, and
// Check announces each case and turns its string of rows into the expected log. The rows also
// encode grammar: distances and kilometre words come in several forms, and the cases fix which
// form a sentence takes.
class PolishVoicePrompterTest : public testing::Test {
 protected:
  void SetUp() override { prompter_.SetSoundManager(&sound_); }
  template <std::size_t N>
  void Check(const PromptCase (&cases)[N]) {
    for (const PromptCase& c : cases) {
      SCOPED_TRACE(c.name);
      // Without this the phrases of earlier cases would be compared as well.
      sound_.log.clear();
      Announce(prompter_, c.notice, 500);
      EXPECT_EQ(sound_.log, ExpectedWavs(PolishPhraseTable::Rows(), c.phrases));
    }
  }

  // Declared before the prompter, so it outlives the prompter that points to it.
  LoggingSoundService sound_;
  PolishVoicePrompter prompter_;
};

TEST_F(PolishVoicePrompterTest, EventsAndSilentNotices) {
  // The type can override the manoeuvre: type 5 says 94 although kind 2 with sub-code 3 would be a
  // turn. Type 4 speaks on the motorway only, and then just the distance 27 13 29.
  const PromptCase cases[] = {
      {"no notice", {.kind = 33, .subCode = 0, .type = 0}, ""},
      {"sub-code 0", {.kind = 2, .subCode = 0}, ""},
      {"destination reached (type 5)", {.kind = 2, .subCode = 3, .type = 5}, "94"},
      {"guidance ends: one announcement", {.type = 7}, "88 87"},
      {"route being calculated", {.type = 8}, "89"},
      {"route calculated", {.type = 9}, "90"},
      {"confirm the destination", {.type = 10}, "92"},
      {"ambiguous", {.type = 11}, "91"},
      {"not directly reachable: the bare folder", {.type = 12}, "93"},
      {"disruptions", {.type = 13}, "117"},
      {"no alternative", {.type = 14}, "116"},
      {"route updated", {.type = 15}, "115"},
      {"speed limit", {.type = 17}, "118"},
      {"kind 26 with type 0", {.kind = 26, .subCode = 3, .type = 0}, ""},
      {"kind 27", {.kind = 27, .subCode = 3}, ""},
      {"type 6 is an ordinary manoeuvre", {.kind = 2, .subCode = 3, .type = 6}, "26 0 28 38 32"},
      {"type 4 off the motorway", {.kind = 12, .subCode = 3, .type = 4}, ""},
      {"type 4 on the motorway: the distance alone", {.kind = 12, .subCode = 3, .type = 4, .roadKind = 0}, "27 13 29"},
  };
  Check(cases);
}

TEST_F(PolishVoicePrompterTest, FollowTheRoad) {
  // Polish has one kilometre form for 2 to 4 and another for 5 to 9, hence rows 85 and 86. The
  // number's row is the kilometres plus 64, so 4 km is 68; one kilometre is row 84 without a
  // number.
  const PromptCase cases[] = {
      {"one kilometre", {.kind = 32, .subCode = 15}, "65 84"},
      {"two kilometres", {.kind = 32, .subCode = 25}, "65 66 85"},
      {"four kilometres", {.kind = 32, .subCode = 28}, "65 68 85"},
      {"five kilometres", {.kind = 32, .subCode = 29}, "65 69 86"},
      {"nine kilometres", {.kind = 32, .subCode = 33}, "65 73 86"},
      {"very long", {.kind = 32, .subCode = 53}, "95 97"},
      {"short", {.kind = 32, .subCode = 4}, "65"},
  };
  Check(cases);
}

// The road's ordinal stands before the verb: 100 47 38 30 is tunnel, second, verb, left. The keep
// kinds enclose the side in rows 62 and 64.
TEST_F(PolishVoicePrompterTest, TimingAndDirection) {
  // Ordinary turns take the po form, 26 number 28. The motorway notice at the end takes the za
  // form, 27 number 29, whose numbers lie 13 rows higher: 50 m is row 0 or row 13. At 2 km number
  // and unit are left out.
  const PromptCase cases[] = {
      {"50 m, right", {.kind = 2, .subCode = 3}, "26 0 28 38 32"},
      {"100 m", {.kind = 2, .subCode = 4}, "26 1 28 38 32"},
      {"300 m", {.kind = 2, .subCode = 8}, "26 5 28 38 32"},
      {"800 m said as 700", {.kind = 2, .subCode = 13}, "26 9 28 38 32"},
      {"900 m", {.kind = 2, .subCode = 14}, "26 11 28 38 32"},
      {"1500 m said as 1000", {.kind = 2, .subCode = 20}, "26 12 28 38 32"},
      {"2 km: the preposition alone", {.kind = 2, .subCode = 25}, "26 38 32"},
      {"now, slightly right", {.kind = 1, .subCode = 1}, "41 38 35"},
      {"in a moment, sharply left", {.kind = 4, .subCode = 2}, "42 38 36"},
      {"straight on", {.kind = 0, .subCode = 44}, "41 40 39"},
      {"if possible, turn back", {.kind = 7, .subCode = 51}, "99 98"},
      {"keep left", {.kind = 28, .subCode = 1}, "41 62 31 64"},
      {"kind 30 alone has no direction", {.kind = 30, .subCode = 1}, ""},
      {"in the tunnel, second road", {.kind = 5, .subCode = 56}, "100 47 38 30"},
      {"after the tunnel", {.kind = 5, .subCode = 58}, "105 38 30"},
      {"a motorway notice of type 0: the za form", {.kind = 2, .subCode = 3, .type = 0, .roadKind = 0}, "27 13 29 38 32"},
  };
  Check(cases);
}

TEST_F(PolishVoicePrompterTest, Roundabouts) {
  // Distances before a roundabout take the za form. Rows 103 and 104 enclose the ordinal, which is
  // left out for kind 25; a turning kind has 102 in place of 101 103.
  const PromptCase cases[] = {
      {"third exit", {.kind = 12, .subCode = 3, .type = 2}, "27 13 29 101 103 46 104"},
      {"a turning kind", {.kind = 2, .subCode = 3, .type = 2}, "27 13 29 102 104"},
      {"fifteenth exit now", {.kind = 24, .subCode = 1, .type = 3}, "41 101 103 60 104"},
      {"a kind without ordinal", {.kind = 25, .subCode = 1, .type = 2}, "41 101 103 104"},
  };
  Check(cases);
}

// The flags pick the core: 112 113 for a change of direction, 106 109 for a change of motorway,
// 114 108 for leaving, which names no side.
TEST_F(PolishVoicePrompterTest, TheMotorway) {
  // Sharp turns, tunnel codes and straight on without keepOn fall back to the ordinary sentence
  // even with roadKind 0.
  const PromptCase cases[] = {
      {"stay on the same motorway, keep right", {.kind = 2, .subCode = 3, .roadKind = 0, .keepOn = 1}, "27 13 29 111 62 33 64"},
      {"keep following it now, keep left", {.kind = 6, .subCode = 1, .roadKind = 0, .keepOn = 1}, "41 110 62 31 64"},
      {"change direction, straight on",
       {.kind = 0, .subCode = 3, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "27 13 29 112 113 40 39"},
      {"change motorway", {.kind = 29, .subCode = 8, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "27 18 29 106 109 62 33 64"},
      {"leave it", {.kind = 5, .subCode = 8, .roadKind = 0}, "27 18 29 114 108"},
      {"straight on without keeping it is ordinary", {.kind = 0, .subCode = 1, .roadKind = 0}, "41 40 39"},
      {"sharp turns have no motorway form", {.kind = 3, .subCode = 1, .roadKind = 0, .keepOn = 1}, "41 38 37"},
      {"a tunnel code is ordinary", {.kind = 2, .subCode = 54, .roadKind = 0, .keepOn = 1}, "100 38 32"},
  };
  Check(cases);
}

// Sub-code 3 of a follow-up adds no distance: Follow{12, 2, 3} gives 43 101 103 46 104.
TEST_F(PolishVoicePrompterTest, FollowUps) {
  // Kind 30 is silent alone but speaks 62 31 64 when a follow-up comes after it. A type 1
  // follow-up without direction drops the joining row 43 as well, while type 0 leaves that row
  // standing alone.
  const PromptCase cases[] = {
      {"keep right in the tunnel, second road", {.kind = 2, .subCode = 3, .followUp = Follow{31, 1, 56}},
       "26 0 28 38 32 43 100 47 62 33 64"},
      {"the second road", {.kind = 2, .subCode = 1, .followUp = Follow{5, 1, 44}}, "41 38 32 43 47 38 30"},
      {"a kind without direction: nothing", {.kind = 2, .subCode = 1, .followUp = Follow{12, 1, 3}}, "41 38 32"},
      {"type 4: nothing", {.kind = 2, .subCode = 1, .followUp = Follow{5, 4, 3}}, "41 38 32"},
      {"roundabout", {.kind = 2, .subCode = 1, .followUp = Follow{12, 2, 3}}, "41 38 32 43 101 103 46 104"},
      {"another type: the joining word alone", {.kind = 2, .subCode = 1, .followUp = Follow{5, 0, 3}}, "41 38 32 43"},
      {"kind 30 as the main kind before a follow-up", {.kind = 30, .subCode = 1, .followUp = Follow{5, 1, 1}},
       "41 62 31 64 43 38 30"},
      {"kind 27: the follow-up alone", {.kind = 27, .subCode = 3, .followUp = Follow{5, 1, 1}}, "43 38 30"},
      {"a roundabout and a tunnel follow-up: thirteen rows",
       {.kind = 12, .subCode = 3, .type = 2, .followUp = Follow{31, 1, 56}},
       "27 13 29 101 103 46 104 43 100 47 62 33 64"},
  };
  Check(cases);
}

// The table is made on the heap with the prompter and freed with it; the sanitizer build shows a
// leak or a double free.
TEST(PolishPhraseTableTest, RowsAndLookup) {
  auto prompter = std::make_unique<PolishVoicePrompter>();
  EXPECT_EQ(prompter->GetRowCount(), 119);
  EXPECT_STREQ(prompter->GetWav(17), "Audio\\250  (nach 'za').wav");
  EXPECT_STREQ(prompter->GetWav(29), "Audio\\metr\xf3w 1 (metern nach 'za').wav");
  EXPECT_STREQ(prompter->GetWav(83), "Audio\\przezX=19.wav");
  // A row without recording gives the bare folder, which differs from the null of a number outside
  // the table.
  EXPECT_STREQ(prompter->GetWav(93), "Audio\\");
  EXPECT_STREQ(prompter->GetWav(118), "Audio\\overspeedlimit_pl.wav");
  // The 119 rows end at 118, so 119 and -1 are the nearest numbers outside.
  EXPECT_EQ(prompter->GetWav(119), nullptr);
  EXPECT_EQ(prompter->GetWav(-1), nullptr);
}

}  // namespace
