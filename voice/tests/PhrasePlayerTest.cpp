// The prompters' shared frame: phrase lists played as recordings or as speech, the dynamic
// strings and who frees them, street and signpost phrases, and the choice of the speech voice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/PrompterFixtures.h"
#include "voice/prompters/PhrasePlayer.h"
#include "voice/prompters/PhraseTable.h"

namespace {

using prompttest::Expected;
using prompttest::LoggingSoundService;

using prompttest::E;

// Tests the phrase player and the phrase table beneath it with a three-row table, so expected
// results can be written out in full. Rows have ids from 0 upwards and dynamic strings ids from -1
// downwards, which lets one list mix both. The player looks ids up in its table and hands the
// phrases to a sound service that logs them, as recordings or as speech depending on the voice
// chosen beforehand. Playing a list clears the dynamic strings, so their ids last for one list.
class TinyTable : public PhraseTable {
 public:
  TinyTable() : PhraseTable("onto ", "towards ", 3) {}
  const char* GetWav(int id) const override { return id >= 0 && id < 3 ? kWav[id] : nullptr; }
  const char* GetRowText(int id) const override { return id >= 0 && id < 3 ? kText[id] : nullptr; }
  int GetCount() const override { return 3; }

 private:
  static constexpr const char* kWav[] = {"Audio\\a.wav", "Audio\\b.wav", "Audio\\c.wav"};
  static constexpr const char* kText[] = {"alpha ", "beta ", "gamma "};
};

class ListPlayer : public PhrasePlayer {
 public:
  explicit ListPlayer(PhraseTable* table) : PhrasePlayer(table) {}
  // Does nothing, because the tests pass their lists straight to PlayPhraseList.
  void Generate(const GuidanceNotice*, std::int8_t, std::int16_t, std::int32_t) override {}
};

class PhrasePlayerTest : public testing::Test {
 protected:
  // A player over the tiny table, speaking when asked.
  void Select(bool speech) {
    // The sound service must be set up before SelectTtsVoice, which looks for a fitting voice
    // among those it finds then.
    sound_.tts = speech;
    sound_.voices = {{"de-DE", true}};
    player_.SelectTtsVoice(&sound_, "de-DE");
    ASSERT_EQ(player_.IsSpeechInUse(), speech);
  }

  LoggingSoundService sound_;
  // Declared after sound_, so it is destroyed first and its pointer to the service stays valid
  // until then.
  ListPlayer player_{new TinyTable};
};

TEST_F(PhrasePlayerTest, PlaysAListUpToItsEndWithTheLastFlagOnTheLastPhraseHandedOver) {
  // This list has no end mark, so the length of 24 must stop the walk. In the case {1, 3, -5, 24,
  // E} the ids after 1 name nothing, so row 1 must carry the last flag although it is not the last
  // entry.
  std::vector<int> full(24);
  for (int i = 0; i < 24; ++i) full[i] = i % 3;
  std::string fullPhrases;
  for (int i = 0; i < 24; ++i) fullPhrases += std::to_string(i % 3) + " ";
  const struct {
    const char* name;
    std::vector<int> ids;      // a dynamic string "city" is added first as id -1
    const char* phrases;
  } cases[] = {
      {"a full list without an end mark", full, fullPhrases.c_str()},
      {"an end mark first", {E, 0, 1}, ""},
      {"a row, a dynamic string, a row", {0, -1, 2, E}, "0 [city ] 2"},
      {"a dynamic string at the end", {0, 1, -1, E}, "0 1 [city ]"},
      {"ids outside the table at the end", {1, 3, -5, 24, E}, "1"},
      {"a dynamic slot that holds nothing", {-2, 0, E}, "0"},
  };
  for (bool speech : {false, true}) {
    Select(speech);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (speech ? " (speech)" : " (recordings)"));
      sound_.log.clear();
      // Getting -1 in each round also shows that the previous list cleared its dynamic strings.
      ASSERT_EQ(player_.GetTable()->AddDynamic("city", false), -1);
      std::vector<int> ids = c.ids;
      ids.resize(24, E);
      player_.PlayPhraseList(ids.data(), 24);
      EXPECT_EQ(sound_.log, Expected(*player_.GetTable(), c.phrases, speech));
      EXPECT_EQ(player_.GetTable()->GetDynamicCount(), 0) << "cleared after every list";
      EXPECT_EQ(player_.GetTable()->GetText(-1), nullptr);
    }
  }
  for (std::int32_t validity : sound_.validities) EXPECT_EQ(validity, PhrasePlayer::kValidityMs);
}

TEST_F(PhrasePlayerTest, APlayerWithoutATableOrSoundManagerIsSilent) {
  ListPlayer tableless(nullptr);
  tableless.SelectTtsVoice(&sound_, "de-DE");
  // The entries after E are zero, which is a valid row, so E alone ends the list.
  int ids[24] = {0, 1, E};
  tableless.PlayPhraseList(ids, 24);
  EXPECT_EQ(tableless.GetPhrase(0), nullptr);
  ListPlayer soundless(new TinyTable);
  soundless.PlayPhraseList(ids, 24);
  EXPECT_TRUE(sound_.log.empty());
}

// Who owns a dynamic string: texts ending in a blank are the caller's unless a copy is asked for;
// others get a blank appended in a copy of the table's. Freeing the caller's text at the clear
// would be a crash (and an error under AddressSanitizer).
TEST(PhraseTableTest, DynamicStringsKeepOrCopyTheirTextAndFreeOnlyTheirOwn) {
  TinyTable table;
  static const char kOnto[] = "auf ";
  std::string city = "Hamburg";
  EXPECT_EQ(table.AddDynamic(kOnto, false), -1);
  EXPECT_EQ(table.GetText(-1), kOnto) << "the caller's pointer";
  EXPECT_EQ(table.AddDynamic(city.c_str(), false), -2);
  EXPECT_STREQ(table.GetText(-2), "Hamburg ");
  EXPECT_NE(table.GetText(-2), city.c_str());
  EXPECT_EQ(table.AddDynamic(kOnto, true), -3);
  EXPECT_STREQ(table.GetText(-3), "auf ");
  EXPECT_NE(table.GetText(-3), kOnto) << "a copy was asked for";
  // Each character of the second argument found in the text becomes a blank, and no blank is
  // appended at the end, unlike with AddDynamic.
  EXPECT_EQ(table.AddCleanedDynamic("Berlin/Potsdam\\Mitte", "/\\"), -4);
  EXPECT_STREQ(table.GetText(-4), "Berlin Potsdam Mitte");
  // Clearing also restarts the ids, so the loop below gets -1 to -10.
  table.ClearDynamic();
  EXPECT_EQ(table.GetDynamicCount(), 0);
  EXPECT_STREQ(kOnto, "auf ");

  // All ten slots in use: the eleventh gets an id that names nothing.
  for (int i = 1; i <= PhraseTable::kDynamicSlots; ++i) EXPECT_EQ(table.AddDynamic("x", false), -i);
  EXPECT_EQ(table.AddDynamic("y", true), PhraseTable::kNoDynamic);
  EXPECT_EQ(table.AddCleanedDynamic("y", "/"), PhraseTable::kNoDynamic);
  EXPECT_EQ(table.GetText(PhraseTable::kNoDynamic), nullptr);
  EXPECT_EQ(table.GetDynamicCount(), PhraseTable::kDynamicSlots);
  EXPECT_EQ(table.AddDynamic("", false), PhraseTable::kNoDynamic);
}

// Phrases are appended only when the notice's language value equals the table's 3. The street
// prefix is an argument, while the signpost prefix comes from the table's constructor.
TEST(PhraseTableTest, StreetAndSignpostPhrasesOnlyInTheTablesLanguage) {
  const struct {
    const char* name;
    const char* text;
    int language;
    bool signpost;
    std::vector<std::string> phrases;  // empty: nothing appended
  } cases[] = {
      {"a street in the table's language", "Am\\Markt", 3, false, {"onto ", "Am Markt"}},
      {"a foreign street", "Rue de la Paix", 2, false, {}},
      {"no street", nullptr, 3, false, {}},
      {"an empty street", "", 3, false, {}},
      {"a signpost", "Bonn/K\xf6ln", 3, true, {"towards ", "Bonn K\xf6ln"}},
      {"a foreign signpost", "Lyon", 2, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TinyTable table;
    prompttest::TestNotice notice;
    if (c.signpost) {
      notice.SetExtraText(c.text);
      notice.SetExtraValue(c.language);
    } else {
      notice.SetRoadName(c.text);
      notice.SetRoadNameValue(c.language);
    }
    int ids[24];
    std::fill(ids, ids + 24, E);
    // Starts true so that the call has to write false when it says nothing.
    bool said = true;
    // Writing starts at index 5, and the result is the next free index: 7 after a prefix and a
    // name, 5 when nothing is added.
    const int next = c.signpost ? table.AddSignpostPhrases(ids, 5, notice, &said)
                                : table.AddStreetPhrases(ids, 5, "onto ", notice, &said);
    EXPECT_EQ(said, !c.phrases.empty());
    EXPECT_EQ(next, 5 + static_cast<int>(c.phrases.size()));
    for (std::size_t i = 0; i < c.phrases.size(); ++i) EXPECT_STREQ(table.GetText(ids[5 + i]), c.phrases[i].c_str());
  }
}

// Locale names are compared without regard to case, and the search stops at the first voice
// accepted: with de-DE refused and de-de taken, the third is not asked.
TEST_F(PhrasePlayerTest, SpeechIsUsedOnlyWithAnAcceptedVoiceOfTheLocale) {
  const struct {
    const char* name;
    bool tts;
    std::vector<std::pair<std::string, bool>> voices;
    bool speech;
    std::vector<std::string> asked;
  } cases[] = {
      {"no speech engine", false, {{"de-DE", true}}, false, {}},
      {"no voice of the locale", true, {{"en-GB", true}, {"fr-FR", true}}, false, {}},
      {"the locale in other case", true, {{"en-GB", true}, {"DE-de", true}}, true, {"DE-de"}},
      {"the first voice refused, the second taken", true, {{"de-DE", false}, {"de-de", true}, {"de-DE", true}}, true,
       {"de-DE", "de-de"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoggingSoundService sound;
    sound.tts = c.tts;
    sound.voices = c.voices;
    ListPlayer player(new TinyTable);
    player.SelectTtsVoice(&sound, "de-DE");
    EXPECT_EQ(player.IsSpeechInUse(), c.speech);
    EXPECT_EQ(sound.selected, c.asked);
    // The service is kept even when no voice fits, since recordings are played through it as well.
    EXPECT_EQ(player.GetSoundManager(), &sound);
    // The engine going away later falls back to the recordings.
    sound.tts = false;
    // Asked after the switch, so the engine's state has to be read anew rather than remembered
    // from SelectTtsVoice.
    EXPECT_STREQ(player.GetPhrase(0), "Audio\\a.wav");
  }
}

}  // namespace
