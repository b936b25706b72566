// The Russian prompter: events, special kinds, the timing and its verb, directions, roundabouts,
// the exit sentence, the motorway sentence and follow-ups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/PrompterFixtures.h"
#include "support/WavPrompterFixtures.h"
#include "voice/prompters/RussianPhraseTable.h"
#include "voice/prompters/RussianVoicePrompter.h"

namespace {

using prompttest::Announce;
using prompttest::ExpectedWavs;
using prompttest::Follow;
using prompttest::LoggingSoundService;
using prompttest::PromptCase;

// Feeds hand-built guidance notices to the Russian prompter and compares what it plays with a list
// of phrase numbers in playing order. ExpectedWavs looks the numbers up in the prompter's own
// phrase table, so the cases fix which rows are chosen, while the table test at the end checks the
// row count and a few rows. The fixture gives the prompter a logging sound service in SetUp, and
// Check empties that log before each notice. An empty list stands for a notice that plays nothing.
class RussianVoicePrompterTest : public testing::Test {
 protected:
  void SetUp() override { prompter_.SetSoundManager(&sound_); }
  template <std::size_t N>
  void Check(const PromptCase (&cases)[N]) {
    for (const PromptCase& c : cases) {
      SCOPED_TRACE(c.name);
      // One prompter and one log serve the whole array, so without this the phrases of the
      // previous case would count towards this one.
      sound_.log.clear();
      Announce(prompter_, c.notice, 500);
      EXPECT_EQ(sound_.log, ExpectedWavs(RussianPhraseTable::Rows(), c.phrases));
    }
  }

  LoggingSoundService sound_;
  // Declared after sound_ because it is given a pointer to it: members are destroyed in reverse
  // order, so the prompter goes first.
  RussianVoicePrompter prompter_;
};

// Types 7 to 13 and 17 are events with fixed phrases, while type 5 goes through the normal turn
// sentence. Kinds 26 and 27 ignore the distance: sub-code 3 adds 47 0 79 to a turn but nothing
// here. For kind 32 the sub-code selects the length, and one kilometre closes with phrase 75 where
// two and nine close with 74.
TEST_F(RussianVoicePrompterTest, EventsAndSpecialKinds) {
  const PromptCase cases[] = {
      {"no notice", {.kind = 33, .subCode = 0, .type = 0}, ""},
      {"sub-code 0", {.kind = 2, .subCode = 0}, ""},
      {"guidance ends", {.type = 7}, "99 100"},
      {"route being calculated", {.type = 8}, "88"},
      {"route calculated", {.type = 9}, "87"},
      {"confirm", {.type = 10}, "101"},
      {"ambiguous", {.type = 11}, "98"},
      {"not directly reachable", {.type = 12}, "102"},
      {"disruptions", {.type = 13}, "129"},
      {"speed limit", {.type = 17}, "130"},
      {"type 5 is an ordinary manoeuvre", {.kind = 2, .subCode = 3, .type = 5}, "47 0 79 83 82"},
      {"destination reached", {.kind = 26, .subCode = 3}, "97"},
      {"destination not directly reachable", {.kind = 27, .subCode = 3}, "102 99"},
      {"follow the road, short", {.kind = 32, .subCode = 4}, "125 104 65"},
      {"follow the road one kilometre", {.kind = 32, .subCode = 15}, "55 66 67 106 75"},
      {"two kilometres", {.kind = 32, .subCode = 25}, "55 66 67 107 74"},
      {"nine kilometres", {.kind = 32, .subCode = 33}, "55 66 67 114 74"},
      {"very long", {.kind = 32, .subCode = 34}, "90 126 104 65"},
      {"follow the road", {.kind = 32, .subCode = 40}, "55 65"},
  };
  Check(cases);
}

// Sub-code 1 opens with 51 and sub-code 2 with 60. In the metre cases the distance phrase is the
// sub-code less 3, between 47 and 79: sub-code 13 gives 47 10 79. After 60 a turn also takes the
// verb 63, but turning back does not. Sub-code 58 keeps only 47, without a distance. Kind 30 is
// silent unless a follow-up is linked.
TEST_F(RussianVoicePrompterTest, TimingVerbAndDirection) {
  const PromptCase cases[] = {
      {"in 50 m right", {.kind = 2, .subCode = 3}, "47 0 79 83 82"},
      {"soon right", {.kind = 2, .subCode = 2}, "60 63 83 82"},
      {"soon turn back: no future verb", {.kind = 7, .subCode = 2}, "60 46"},
      {"now half right", {.kind = 1, .subCode = 1}, "51 83 69 82"},
      {"in 800 m straight on", {.kind = 0, .subCode = 13}, "47 10 79 84 72"},
      {"now straight on", {.kind = 0, .subCode = 1}, "51 64 72"},
      {"sharply left", {.kind = 4, .subCode = 8}, "47 5 79 89 83 48"},
      {"if possible keep right", {.kind = 29, .subCode = 51}, "94 85"},
      {"in the tunnel, the second", {.kind = 5, .subCode = 56}, "71 25 83 48"},
      {"after the tunnel: the preposition alone", {.kind = 2, .subCode = 58}, "47 83 82"},
      {"kind 30 without a follow-up", {.kind = 30, .subCode = 1}, ""},
      {"kind 30 with a follow-up is kind 28", {.kind = 30, .subCode = 1, .followUp = Follow{5, 1, 1}}, "51 76 53 83 48"},
  };
  Check(cases);
}

// Type 2 is the roundabout sentence and type 4 the exit sentence. Only a counting kind such as 12
// adds an ordinal (26); the turning kind 2 stops after 70. Sub-code 2 shortens an exit to the turn
// alone, without 53 57 26 58, and a follow-up linked to such an exit is not spoken.
TEST_F(RussianVoicePrompterTest, RoundaboutsAndExits) {
  const PromptCase cases[] = {
      {"third exit", {.kind = 12, .subCode = 3, .type = 2}, "47 0 79 70 26 50"},
      {"a turning kind", {.kind = 2, .subCode = 3, .type = 2}, "47 0 79 70"},
      {"exit: take the third", {.kind = 12, .subCode = 3, .type = 4}, "47 0 79 83 49 53 57 26 58"},
      {"exit soon: the turn alone", {.kind = 12, .subCode = 2, .type = 4}, "60 83 49"},
      {"exit, straight on", {.kind = 25, .subCode = 1, .type = 4}, "51 83 49 53 72"},
      {"exit: no follow-up", {.kind = 12, .subCode = 2, .type = 4, .followUp = Follow{5, 1, 1}}, "60 83 49"},
  };
  Check(cases);
}

// Road kind 0 selects these sentences; the same soon-exit gives 60 83 49 with the default road
// kind and 60 45 here. With keepOn unset the driver leaves the motorway. With it set,
// changeDirection gives 73 (62 when soon), changeMotorway gives 44, and neither gives 95 (61 96
// when soon). What follows is joined by 54 when staying on and by 53 when leaving. Sharp turns and
// tunnel sub-codes fall back to the ordinary sentence.
TEST_F(RussianVoicePrompterTest, TheMotorway) {
  const PromptCase cases[] = {
      {"exit soon, leaving it", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0}, "60 45"},
      {"exit soon, change direction", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "60 63 62"},
      {"exit soon, keep following", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1}, "61 96"},
      {"exit soon, change motorway", {.kind = 12, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "60 63 44"},
      {"exit: leave, the second", {.kind = 11, .subCode = 3, .type = 4, .roadKind = 0}, "47 0 79 45 53 57 17 58"},
      {"exit: change direction, straight", {.kind = 0, .subCode = 3, .type = 4, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "47 0 79 73 54 57 72"},
      {"exit: keep following", {.kind = 5, .subCode = 1, .type = 4, .roadKind = 0, .keepOn = 1}, "51 95 54 57"},
      {"exit: change motorway", {.kind = 13, .subCode = 1, .type = 4, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "51 44 54 57 19 58"},
      {"straight on, change direction", {.kind = 0, .subCode = 3, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "47 0 79 73 54 72"},
      {"straight on soon, keep following", {.kind = 0, .subCode = 2, .roadKind = 0, .keepOn = 1}, "61 96 54 72"},
      {"straight on without keeping it is ordinary", {.kind = 0, .subCode = 1, .roadKind = 0}, "51 64 72"},
      {"leave it soon", {.kind = 2, .subCode = 2, .roadKind = 0}, "60 63 45"},
      {"leave it", {.kind = 5, .subCode = 3, .roadKind = 0}, "47 0 79 91 59"},
      {"soon change direction, keep right", {.kind = 1, .subCode = 2, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "60 63 62 54 85"},
      {"change direction, keep left", {.kind = 28, .subCode = 3, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "47 0 79 73 54 76"},
      {"soon keep following, keep right", {.kind = 29, .subCode = 2, .roadKind = 0, .keepOn = 1}, "61 96 54 85"},
      {"keep following, keep left", {.kind = 6, .subCode = 1, .roadKind = 0, .keepOn = 1}, "51 95 54 76"},
      {"change motorway, keep right", {.kind = 2, .subCode = 1, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "51 44 54 85"},
      {"a sharp turn is ordinary", {.kind = 3, .subCode = 1, .roadKind = 0, .keepOn = 1}, "51 89 83 82"},
      {"a tunnel code is ordinary", {.kind = 2, .subCode = 54, .roadKind = 0}, "71 24 83 82"},
  };
  Check(cases);
}

// A linked follow-up changes the main turn as well: right becomes 81 instead of the closing 82,
// even when the follow-up itself adds nothing, as with kind 12 of type 1. Phrase 53 joins the two
// parts, but sub-code 46 puts 52 42 in its place. In the last case kind 15 yields no main
// sentence, yet 53 is still played and the follow-up's own turn takes 81.
TEST_F(RussianVoicePrompterTest, FollowUps) {
  const PromptCase cases[] = {
      {"half right, then left", {.kind = 1, .subCode = 1, .followUp = Follow{5, 1, 1}}, "51 83 69 81 53 83 48"},
      {"at the fourth opportunity", {.kind = 2, .subCode = 3, .followUp = Follow{2, 1, 46}}, "47 0 79 83 81 52 42 83 82"},
      {"in the tunnel", {.kind = 2, .subCode = 1, .followUp = Follow{29, 1, 57}}, "51 83 81 53 71 26 85"},
      {"after the tunnel: nothing more", {.kind = 2, .subCode = 1, .followUp = Follow{31, 1, 58}}, "51 83 81 53 85"},
      {"a kind without direction: nothing", {.kind = 2, .subCode = 1, .followUp = Follow{12, 1, 3}}, "51 83 81"},
      {"type 4: nothing", {.kind = 2, .subCode = 1, .followUp = Follow{5, 4, 3}}, "51 83 81"},
      {"roundabout", {.kind = 2, .subCode = 1, .followUp = Follow{12, 3, 3}}, "51 83 81 53 70 26 50"},
      {"another type: the joining word alone", {.kind = 2, .subCode = 1, .followUp = Follow{5, 0, 3}}, "51 83 81 53"},
      {"kind 27 ends the call before its follow-up", {.kind = 27, .subCode = 3, .followUp = Follow{2, 1, 1}},
       "102 99"},
      {"after an empty main sentence the turn is mid-sentence", {.kind = 15, .subCode = 3, .followUp = Follow{2, 1, 1}}, "53 83 81"},
  };
  Check(cases);
}

// The phrase numbers in the cases above are row indexes, so inserting or removing a row shifts
// those after it. Valid rows run from 0 to 130, and the first index past the end gives null rather
// than a name. Rows 48 and 80 share one recording, so a comparison by file name cannot tell them
// apart.
TEST(RussianPhraseTableTest, RowsAndLookup) {
  auto prompter = std::make_unique<RussianVoicePrompter>();
  EXPECT_EQ(prompter->GetRowCount(), 131);
  EXPECT_STREQ(prompter->GetWav(23), "Audio\\ANX=8.wav");
  EXPECT_STREQ(prompter->GetWav(39), "Audio\\16te (mit Artkl).wav");
  EXPECT_STREQ(prompter->GetWav(80), prompter->GetWav(48));
  EXPECT_STREQ(prompter->GetWav(124), "Audio\\(KM)X=19.wav");
  EXPECT_STREQ(prompter->GetWav(130), "Audio\\overspeedlimit_ru.wav");
  EXPECT_EQ(prompter->GetWav(131), nullptr);
}

}  // namespace
