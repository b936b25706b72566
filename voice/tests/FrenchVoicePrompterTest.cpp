// The French prompter: the accents its spoken sentences need and the traffic sentence. What it
// says for each notice is in the speech-capable prompters' tables of cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/PrompterFixtures.h"
#include "voice/prompters/FrenchVoicePrompter.h"
#include "voice/prompters/PhraseTable.h"

namespace {

using prompttest::Announce;
using prompttest::FakeEventCatalog;
using prompttest::LoggingSoundService;
using prompttest::Message;
using prompttest::NoticeFields;
using prompttest::SkinTexts;

class FrenchVoicePrompterTest : public testing::Test {
 protected:
  void Select(bool speech) {
    sound_.tts = speech;
    sound_.voices = {{"fr-FR", true}};
    prompter_.SelectTtsVoice(&sound_, FrenchVoicePrompter::kLocale);
    ASSERT_EQ(prompter_.IsSpeechInUse(), speech);
    sound_.log.clear();
  }

  LoggingSoundService sound_;
  FrenchVoicePrompter prompter_{nullptr, SkinTexts};
};

// The speech engine reads the French words only with their accents: written without them it took
// them for English ones.
TEST_F(FrenchVoicePrompterTest, TheSpokenSentencesCarryTheirAccents) {
  const struct {
    NoticeFields notice;
    std::vector<std::string> said;
  } cases[] = {
      {{.kind = 26, .subCode = 3}, {"say vous \xeates arriv\xe9 \xe0 destination  (last)"}},
      {{.type = 7}, {"say L'aide \xe0 la navigation est maintenant termin\xe9" "e ",
                     "say votre destination finale se trouve dans le sens de la fl\xe8" "che  (last)"}},
      {{.type = 14}, {"say aucun itin\xe9raire de remplacement ne peut \xeatre calcul\xe9  (last)"}},
  };
  for (const auto& c : cases) {
    Select(true);
    Announce(prompter_, c.notice, 500);
    EXPECT_EQ(sound_.log, c.said);
  }
}

TEST_F(FrenchVoicePrompterTest, TheTrafficSentence) {
  FakeEventCatalog catalog;
  FrenchVoicePrompter prompter(&catalog, SkinTexts);
  const std::string start = "Attention: l'itin\xe9raire comporte des bouchons: sur la ";
  const struct {
    const char* name;
    TrafficMessage message;
    std::string sentence;
  } cases[] = {
      {"one kilometre", Message(101, 1, true), start + "A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: Stau auf 1 kilom\xe8tre "},
      {"without a detail record", Message(101, 3, false), start + ": : : Stau auf "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<char[]> sentence = prompter.ComposeTrafficSentence(&c.message);
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(std::string(sentence.get()), c.sentence);
  }
  EXPECT_EQ(prompter.ComposeTrafficSentence(nullptr), nullptr);
}

}  // namespace
