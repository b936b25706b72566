// The Turkish prompter: events, special kinds, distance, direction and verb, roundabouts, the exit
// sentence, the motorway sentence and follow-ups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/PrompterFixtures.h"
#include "support/WavPrompterFixtures.h"
#include "voice/prompters/TurkishPhraseTable.h"
#include "voice/prompters/TurkishVoicePrompter.h"

namespace {

using prompttest::Announce;
using prompttest::ExpectedWavs;
using prompttest::Follow;
using prompttest::LoggingSoundService;
using prompttest::PromptCase;

// Announces notices to the Turkish prompter and compares the recordings it plays with a string of
// row numbers. Check clears the log, announces the notice at 500 and lets ExpectedWavs turn the
// numbers into log entries through the phrase table. One prompter and one sound service serve all
// cases of a test, so a sentence must not depend on the one before it. The last test looks at the
// table itself.
class TurkishVoicePrompterTest : public testing::Test {
 protected:
  void SetUp() override { prompter_.SetSoundManager(&sound_); }
  // Taking the array by reference lets the compiler deduce N, so a table can grow without a count
  // to keep in step.
  template <std::size_t N>
  void Check(const PromptCase (&cases)[N]) {
    for (const PromptCase& c : cases) {
      SCOPED_TRACE(c.name);
      sound_.log.clear();
      Announce(prompter_, c.notice, 500);
      // Both sides use the same table, so this compares the choice and order of rows; a few file
      // names are checked in RowsAndLookup.
      EXPECT_EQ(sound_.log, ExpectedWavs(TurkishPhraseTable::Rows(), c.phrases));
    }
  }

  LoggingSoundService sound_;
  TurkishVoicePrompter prompter_;
};

TEST_F(TurkishVoicePrompterTest, EventsAndSpecialKinds) {
  // Events are chosen by type, with no kind given. For kind 32 the sub-code picks the middle of
  // the sentence: 20 gives 43, then 70 51 for one kilometre, then 89, while 40 leaves 43 alone.
  // Row 69 is reached two ways, by type 12 and by kind 27.
  const PromptCase cases[] = {
      {"no notice", {.kind = 33, .subCode = 0, .type = 0}, ""},
      {"sub-code 0", {.kind = 2, .subCode = 0}, ""},
      {"guidance ends", {.type = 7}, "66 67"},
      {"route being calculated", {.type = 8}, "58"},
      {"route calculated", {.type = 9}, "57"},
      {"not directly reachable: the bare folder", {.type = 12}, "69"},
      {"route updated", {.type = 15}, "97"},
      {"speed limit", {.type = 17}, "100"},
      {"destination reached", {.kind = 26, .subCode = 3}, "64"},
      {"destination not directly reachable", {.kind = 27, .subCode = 3}, "69"},
      {"follow the road, short", {.kind = 32, .subCode = 4}, "43 89"},
      {"one kilometre", {.kind = 32, .subCode = 20}, "43 70 51 89"},
      {"three kilometres", {.kind = 32, .subCode = 27}, "43 72 51 89"},
      {"very long", {.kind = 32, .subCode = 53}, "43 60 89"},
      {"follow the road", {.kind = 32, .subCode = 40}, "43"},
  };
  Check(cases);
}

TEST_F(TurkishVoicePrompterTest, DistanceDirectionAndVerb) {
  // A sentence is built as timing, direction, verb. Kind 2 with sub-code 3 gives 0 53 36 for 50 m,
  // 38 for right and 54 as the verb. Sub-code 1 needs only 39 as its timing. Sub-code 58 has no
  // timing, yet direction and verb are still spoken.
  const PromptCase cases[] = {
      {"50 m right", {.kind = 2, .subCode = 3}, "0 53 36 38 54"},
      {"now left", {.kind = 5, .subCode = 1}, "39 37 54"},
      {"keep left", {.kind = 28, .subCode = 1}, "39 52"},
      {"keep right", {.kind = 29, .subCode = 1}, "39 56 95"},
      {"soon half left", {.kind = 6, .subCode = 2}, "45 47 37 54"},
      {"1000 m sharp right", {.kind = 3, .subCode = 18}, "12 53 36 38 59 54"},
      {"straight on", {.kind = 0, .subCode = 9}, "6 53 36 50 55"},
      {"please turn back", {.kind = 7, .subCode = 51}, "63 35 34"},
      {"in the tunnel, the third", {.kind = 2, .subCode = 57}, "49 36 18 38 54"},
      {"sub-code 58: no timing", {.kind = 2, .subCode = 58}, "38 54"},
      {"kind 31 without a follow-up", {.kind = 31, .subCode = 1}, ""},
  };
  Check(cases);
}

TEST_F(TurkishVoicePrompterTest, RoundaboutsAndExits) {
  // Kind 12 adds 18 96, the third exit; a turning kind has no number to name, so 96 follows 48
  // directly. For type 4 a near exit (sub-code 2) stops after 32 38, and without timing the whole
  // sentence is dropped, unlike an ordinary turn with sub-code 58.
  const PromptCase cases[] = {
      {"third exit", {.kind = 12, .subCode = 3, .type = 2}, "0 53 36 48 18 96"},
      {"a turning kind", {.kind = 2, .subCode = 1, .type = 3}, "39 48 96"},
      {"exit: the third", {.kind = 12, .subCode = 3, .type = 4}, "0 53 36 32 38 41 18 96"},
      {"exit soon", {.kind = 12, .subCode = 2, .type = 4}, "45 32 38"},
      {"exit, straight on", {.kind = 25, .subCode = 1, .type = 4}, "39 32 38 41 50 55"},
      {"exit without timing: silent", {.kind = 12, .subCode = 25, .type = 4}, ""},
  };
  Check(cases);
}

TEST_F(TurkishVoicePrompterTest, TheMotorway) {
  // With roadKind 0 the flags pick the middle part: 46 for changeDirection, 44 for changeMotorway,
  // 89 for keepOn alone, and 33 when keepOn is not set. Kind 11 with sub-code 3 and type 4
  // therefore gives 0 53 36, then 33, then 41 17 96 for the second exit. Straight on without
  // keepOn, and a sharp turn even with it, fall back to the ordinary sentence. A missing timing
  // empties the main sentence but not the follow-up.
  const PromptCase cases[] = {
      {"keep right", {.kind = 1, .subCode = 3, .roadKind = 0, .keepOn = 1}, "0 53 36 92 42 56 95"},
      {"change direction, keep left", {.kind = 5, .subCode = 1, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "39 46 90 42 52 95"},
      {"change motorway, keep right", {.kind = 29, .subCode = 1, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "39 44 90 42 56 95"},
      {"leave it", {.kind = 2, .subCode = 1, .roadKind = 0}, "39 33"},
      {"straight on, change motorway", {.kind = 0, .subCode = 1, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "39 44 90 42 50 55"},
      {"straight on, keep following", {.kind = 0, .subCode = 1, .roadKind = 0, .keepOn = 1}, "39 89 42 50 55"},
      {"straight on without keeping it is ordinary", {.kind = 0, .subCode = 1, .roadKind = 0}, "39 50 55"},
      {"exit soon, change direction", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "45 46 91"},
      {"exit soon, change motorway", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "45 44 91"},
      {"exit soon, keep following", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1}, "45 89"},
      {"exit soon, leave it", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0}, "45 33"},
      {"exit: leave, the second", {.kind = 11, .subCode = 3, .type = 4, .roadKind = 0}, "0 53 36 33 41 17 96"},
      {"exit: change direction, straight", {.kind = 25, .subCode = 1, .type = 4, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "39 46 90 42 50 55"},
      {"exit: change motorway", {.kind = 5, .subCode = 1, .type = 4, .roadKind = 0, .keepOn = 1, .changeMotorway = 1}, "39 91 42"},
      {"exit: keep following", {.kind = 13, .subCode = 1, .type = 4, .roadKind = 0, .keepOn = 1}, "39 89 42 19 96"},
      {"no timing: the main sentence stays empty", {.kind = 2, .subCode = 25, .type = 0, .roadKind = 0}, ""},
      {"no timing, a follow-up alone", {.kind = 2, .subCode = 25, .roadKind = 0, .followUp = Follow{5, 1, 1}}, "41 37 32"},
      {"a sharp turn is ordinary", {.kind = 3, .subCode = 1, .roadKind = 0, .keepOn = 1}, "39 38 59 54"},
  };
  Check(cases);
}

TEST_F(TurkishVoicePrompterTest, FollowUps) {
  // Follow holds kind, type and sub-code. A follow-up changes the main sentence too: its verb 54
  // becomes 32, and 54 moves to the end, as in 39 37 32, then 41 37 54. The 32 stays even when the
  // follow-up itself adds nothing. Sub-code 46 puts 40 19 in place of the joining 41.
  const PromptCase cases[] = {
      {"left, then left", {.kind = 5, .subCode = 1, .followUp = Follow{5, 1, 1}}, "39 37 32 41 37 54"},
      {"at the fourth road", {.kind = 2, .subCode = 1, .followUp = Follow{2, 1, 46}}, "39 38 32 40 19 38 54"},
      {"in the tunnel", {.kind = 2, .subCode = 1, .followUp = Follow{30, 1, 54}}, "39 38 32 41 49 36 16 52"},
      {"a kind without direction: nothing", {.kind = 2, .subCode = 1, .followUp = Follow{12, 1, 3}}, "39 38 32"},
      {"type 4: nothing", {.kind = 2, .subCode = 1, .followUp = Follow{5, 4, 3}}, "39 38 32"},
      {"roundabout", {.kind = 2, .subCode = 1, .followUp = Follow{13, 2, 3}}, "39 38 32 41 48 19 96"},
      {"another type: the joining word alone", {.kind = 2, .subCode = 1, .followUp = Follow{5, 5, 3}}, "39 38 32 41"},
  };
  Check(cases);
}

TEST(TurkishPhraseTableTest, RowsAndLookup) {
  auto prompter = std::make_unique<TurkishVoicePrompter>();
  // Valid rows run from 0 to 100, so 101 below is the first index that yields null.
  EXPECT_EQ(prompter->GetRowCount(), 101);
  EXPECT_STREQ(prompter->GetWav(31), "Audio\\16te_1.wav");
  // The letters ö and ü are single bytes here, not UTF-8 pairs, and the path must keep those
  // bytes.
  EXPECT_STREQ(prompter->GetWav(34), "Audio\\d\xf6n\xfcn\xfcz_wenden1.wav");
  // A row without a recording still returns the folder path; null is kept for an index outside the
  // table.
  EXPECT_STREQ(prompter->GetWav(69), "Audio\\");
  EXPECT_STREQ(prompter->GetWav(88), "Audio\\(KM)X=19_1.wav");
  EXPECT_EQ(prompter->GetWav(101), nullptr);
}

}  // namespace
