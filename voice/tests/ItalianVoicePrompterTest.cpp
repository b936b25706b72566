// The Italian prompter's traffic sentence. What it says for each notice is in the speech-capable
// prompters' tables of cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/PrompterFixtures.h"
#include "voice/prompters/ItalianVoicePrompter.h"

namespace {

// Checks the Italian traffic sentence built from a fake event catalogue, byte for byte, with an
// Italian speech voice selected first.
class ItalianVoicePrompterTest : public testing::Test {
 protected:
  prompttest::LoggingSoundService sound_;
  ItalianVoicePrompter prompter_{nullptr, prompttest::SkinTexts};
};

TEST_F(ItalianVoicePrompterTest, TheTrafficSentenceFollowsSulla) {
  prompttest::FakeEventCatalog catalog;
  ItalianVoicePrompter prompter(&catalog, prompttest::SkinTexts);
  sound_.tts = true;
  // The voice must be listed before SelectTtsVoice is called, which picks from the voices offered
  // at that moment.
  sound_.voices = {{"it-IT", true}};
  prompter.SelectTtsVoice(&sound_, ItalianVoicePrompter::kLocale);
  const TrafficMessage message = prompttest::Message(101, 1, true);
  const std::unique_ptr<char[]> sentence = prompter.ComposeTrafficSentence(&message);
  ASSERT_NE(sentence, nullptr);
  // The 1 passed to Message comes out as the singular "1 chilometro"; accented letters are single
  // bytes, as in \xe8.
  EXPECT_EQ(std::string(sentence.get()),
            "Il vostro percorso \xe8 cambiato in seguito alla nuova situazione della circolazione : sulla: A8: "
            "Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: Stau auf 1 chilometro ");
  EXPECT_EQ(prompter.ComposeTrafficSentence(nullptr), nullptr);
}

}  // namespace
