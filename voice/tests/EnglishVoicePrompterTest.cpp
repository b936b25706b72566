// The British and the American prompter in imperial units, the British motorway blocks, the makers
// and the voices, and the British traffic sentence in kilometres and miles. What they say in metric
// units for each notice is in the speech-capable prompters' tables of cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame/UnitManager.h"
#include "app/frame/VoicePrompterChoice.h"
#include "app/frame/VoicePrompterMakers.h"
#include "app/tests/support/MemorySettings.h"
#include "support/PrompterFixtures.h"
#include "voice/prompters/EnglishVoicePrompter.h"
#include "voice/prompters/USEnglishPhraseTable.h"
#include "voice/prompters/USEnglishVoicePrompter.h"

namespace {

using prompttest::Announce;
using prompttest::Expected;
using prompttest::FakeEventCatalog;
using prompttest::Follow;
using prompttest::LoggingSoundService;
using prompttest::Message;
using prompttest::NoticeFields;
using prompttest::SkinTexts;

// Plays notices through the British and the American prompter into a logging sound service and
// compares the log with the phrase rows a case lists. Check runs a case twice, first with
// recordings and then with speech, and both runs must pick the same rows. The fixture's unit
// manager and sound service are shared by the prompters of a test, so units and voice are set
// before anything is announced. The later tests create prompters through the makers, look at the
// voice selected and compare whole traffic sentences.
struct EnglishVoicePrompterCase {
  const char* name;
  NoticeFields notice;
  // Row numbers in playing order, parted by blanks; brackets hold words passed as text instead of
  // a row, such as the road number in [A1 ].
  const char* phrases;
  std::int32_t distance = 500;
};

// The members' order matters: settings_ is declared before units_ because the constructor hands it
// to the unit manager, which is then also destroyed first.
class EnglishPrompterTest : public testing::Test {
 protected:
  EnglishPrompterTest() : units_(settings_, [](int) -> const char* { return nullptr; }) {}

  // Changes the mode of the one shared unit manager, so a second call also changes the units of a
  // prompter that was given it earlier. The prompter keeps the address, not a copy, and must not
  // announce after the fixture is gone.
  void Use(EnglishVoicePrompter& prompter, bool imperial) {
    units_.SetUnitMode(imperial ? UnitManager::kImperial : 0);
    prompter.SetUnitManager(&units_);
  }
  // The voice list has to be filled before SelectTtsVoice, which decides from it and from tts
  // whether speech is in use. A failed ASSERT leaves only this function, so the calling test still
  // goes on to its next case.
  void Check(EnglishVoicePrompter& prompter, const EnglishVoicePrompterCase& c) {
    for (bool speech : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (speech ? " (speech)" : " (recordings)"));
      sound_.tts = speech;
      sound_.voices = {{"en-GB", true}};
      prompter.SelectTtsVoice(&sound_, EnglishVoicePrompter::kLocale);
      ASSERT_EQ(prompter.IsSpeechInUse(), speech);
      // Cleared after the voice is selected, so that the comparison covers the announcement alone.
      sound_.log.clear();
      Announce(prompter, c.notice, c.distance);
      // Texts such as a road number must not stay in the table after the announcement, or they
      // would pile up from one notice to the next.
      EXPECT_EQ(prompter.GetTable()->GetDynamicCount(), 0);
      EXPECT_EQ(sound_.log, Expected(*prompter.GetTable(), c.phrases, speech));
    }
  }

  MemorySettings settings_;
  UnitManager units_;
  LoggingSoundService sound_;
};

// Sub-code 6 keeps its number row 3 in both unit systems and only the unit row changes: a right
// turn ends in 3 94 here and in 3 81 with metric units. Following the road goes by the distance
// instead: 5700 m is about 3.5 miles and is spoken as 3, while 15500 m, about 9.6 miles, gets no
// count of miles.
TEST_F(EnglishPrompterTest, BritishImperialSaysYardsAndMiles) {
  EnglishVoicePrompter prompter;
  Use(prompter, true);
  const EnglishVoicePrompterCase cases[] = {
      {"right turn at 200 yards", {.kind = 2, .subCode = 6}, "23 15 3 94"},
      {"roundabout at 200 yards", {.kind = 12, .subCode = 6, .type = 2}, "22 3 97 20 43 54"},
      {"follow the road 3 miles", {.kind = 32, .subCode = 6}, "57 71 95", 5700},
      {"follow the road beyond 9 miles", {.kind = 32, .subCode = 27}, "57 59", 15500},
  };
  for (const EnglishVoicePrompterCase& c : cases) Check(prompter, c);
}

// Every case has road kind 0, and the flags choose the block. Without keepOn a type 1 turn leaves
// the motorway (36 40), with it the driver stays on (61 33) or changes direction (62 33 79 68).
// Kind 0 without keepOn falls back to the ordinary sentence. Sub-code 2 wraps the block in 78 and
// 14, and sub-code 6 adds 15 3 81.
TEST_F(EnglishPrompterTest, BritishMotorwayBlocks) {
  EnglishVoicePrompter prompter;
  Use(prompter, false);
  const EnglishVoicePrompterCase cases[] = {
      {"type 1 leave, bare right",
       {.kind = 1, .subCode = 6, .roadKind = 0, .roadNumber = "A1"},
       "36 40 [towards ] [A1 ] 15 3 81"},
      {"type 1 leave soon", {.kind = 2, .subCode = 2, .roadKind = 0}, "78 36 40 14"},
      {"type 1 stay on the road",
       {.kind = 29, .subCode = 6, .roadKind = 0, .roadNumber = "M6", .keepOn = 1},
       "61 33 [follow ] [M6 ] 15 3 81"},
      {"type 1 change direction", {.kind = 28, .subCode = 6, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "62 33 79 68 15 3 81"},
      {"type 1 straight on now", {.kind = 0, .subCode = 1, .roadKind = 0, .keepOn = 1, .changeMotorway = 1}, "31 33 35 13"},
      {"type 1 leave straight on is ordinary", {.kind = 0, .subCode = 6, .roadKind = 0}, "31 15 3 81"},
      {"type 4 leave", {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0}, "36 40 15 3 81 56 41 54"},
      {"type 4 change direction",
       {.kind = 25, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "79 68 15 3 81 16 31 80"},
      {"type 4 soon, change motorways", {.kind = 10, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1}, "78 35 14"},
  };
  for (const EnglishVoicePrompterCase& c : cases) Check(prompter, c);
}

// Short distances take a single row here, 111 for sub-code 6 and 113 for sub-code 10, where the
// British prompter plays a number and a unit. Whole miles use the same rows as the British
// sentence.
TEST_F(EnglishPrompterTest, AmericanImperialSaysMileFractions) {
  USEnglishVoicePrompter prompter;
  const EnglishVoicePrompterCase imperial[] = {
      {"right turn at half a kilometre", {.kind = 2, .subCode = 10}, "23 15 113"},
      {"roundabout at 200 m", {.kind = 10, .subCode = 6, .type = 2}, "22 111 20 41 54"},
      {"follow the road 3 miles", {.kind = 32, .subCode = 6}, "57 71 95", 5700},
  };
  Use(prompter, true);
  for (const EnglishVoicePrompterCase& c : imperial) Check(prompter, c);
}

// The program's makers hand the unit manager to both English prompters, and the American one
// speaks imperial distances with it.
TEST_F(EnglishPrompterTest, MakersHandOverTheUnitManager) {
  units_.SetUnitMode(UnitManager::kImperial);
  VoicePrompterMakers makers;
  makers.Add("EnglishVoicePrompter", EnglishVoicePrompter::Maker(nullptr));
  makers.Add("USEnglishVoicePrompter", USEnglishVoicePrompter::Maker());
  // Speech and the voices are set before Create, because the voice is already selected when the
  // prompter comes back.
  sound_.tts = true;
  sound_.voices = {{"en-GB", true}};
  for (const char* name : {"EnglishVoicePrompter", "USEnglishVoicePrompter"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<VoicePrompter> made(VoicePrompterChoice::ForSkinText(name).Create(makers, &sound_, &units_));
    // The cast succeeds for both names because the American prompter derives from the British one;
    // the pointer only borrows from made, which keeps ownership.
    auto* english = dynamic_cast<EnglishVoicePrompter*>(made.get());
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->GetUnitManager(), &units_);
    ASSERT_FALSE(sound_.selected.empty());
    // The selections of both rounds collect in one list, so the last entry belongs to the prompter
    // just made.
    EXPECT_EQ(sound_.selected.back(), "en-GB");
  }
  std::unique_ptr<VoicePrompter> us(VoicePrompterChoice::ForSkinText("USEnglishVoicePrompter").Create(makers, &sound_, &units_));
  sound_.log.clear();
  Announce(*us, {.kind = 2, .subCode = 10}, 500);
  // The prompter is held through its base type here, so the expected texts come from a table of
  // the test's own.
  USEnglishPhraseTable table;
  EXPECT_EQ(sound_.log, Expected(table, "23 15 113", true));
}

// The American prompter speaks with an American voice where the device has one and with the
// British one otherwise; its "immediately" is spelt right for the speech engine.
TEST_F(EnglishPrompterTest, TheAmericanPrompterPrefersAnAmericanVoice) {
  VoicePrompterMakers makers;
  makers.Add("USEnglishVoicePrompter", USEnglishVoicePrompter::Maker());
  sound_.tts = true;
  // The British voice comes first in the first list, so a prompter that simply took the first
  // entry would fail.
  const struct {
    std::vector<std::pair<std::string, bool>> voices;
    const char* chosen;
  } cases[] = {
      {{{"en-GB", true}, {"en-US", true}}, "en-US"},
      {{{"en-GB", true}}, "en-GB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    sound_.voices = c.voices;
    // Emptied in each round, so that a voice selected in the round before cannot satisfy the
    // checks.
    sound_.selected.clear();
    std::unique_ptr<VoicePrompter> us(
        VoicePrompterChoice::ForSkinText("USEnglishVoicePrompter").Create(makers, &sound_, &units_));
    ASSERT_NE(us, nullptr);
    ASSERT_FALSE(sound_.selected.empty());
    EXPECT_EQ(sound_.selected.back(), c.chosen);
  }
  EXPECT_STREQ(USEnglishPhraseTable().GetText(80), "immediately");
}

// The extent is converted into whole miles with imperial units; the opening is the traffic row.
TEST_F(EnglishPrompterTest, BritishTrafficSentenceInKilometresAndMiles) {
  // Declared before the prompter, which is given its address and so must not outlive it.
  FakeEventCatalog catalog;
  EnglishVoicePrompter prompter(&catalog, SkinTexts);
  sound_.tts = true;
  sound_.voices = {{"en-GB", true}};
  prompter.SelectTtsVoice(&sound_, EnglishVoicePrompter::kLocale);
  const std::string start = "note, there are traffic disruptions on the route : on A8: Stuttgart M\xfcnchen: ";
  // The miles are cut, not rounded: 8 km is about 4.97 miles and is spoken as 4, and 2 km, about
  // 1.24 miles, becomes 1 with the singular word. The same extent of 8 stays 8 with metric units.
  const struct {
    bool imperial;
    int extent;
    std::string sentence;
  } cases[] = {
      {false, 1, start + "zwischen Ulm-West und Ulm-Ost: Stau auf 1 kilometer "},
      {false, 8, start + "zwischen Ulm-West und Ulm-Ost: Stau auf 8 kilometers "},
      {true, 8, start + "zwischen Ulm-West und Ulm-Ost: Stau auf 4 miles "},
      {true, 2, start + "zwischen Ulm-West und Ulm-Ost: Stau auf 1 mile "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    // One prompter serves all rounds; switching the shared unit manager is enough to change the
    // units of its next sentence.
    Use(prompter, c.imperial);
    const TrafficMessage message = Message(101, c.extent, true);
    // The caller owns the returned buffer; a null message gives a null pointer, not an empty
    // sentence.
    const std::unique_ptr<char[]> sentence = prompter.ComposeTrafficSentence(&message);
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(std::string(sentence.get()), c.sentence);
  }
  EXPECT_EQ(prompter.ComposeTrafficSentence(nullptr), nullptr);
  // Without a message the recorded row speaks.
  sound_.log.clear();
  Announce(prompter, {.type = 13}, -1);
  EXPECT_EQ(sound_.log, Expected(*prompter.GetTable(), "99", true));
}

}  // namespace
