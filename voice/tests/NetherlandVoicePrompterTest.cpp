// The Dutch prompter: the verb of a turn, the traffic sentence and the names of its recordings.
// What it says for each notice is in the speech-capable prompters' tables of cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/PrompterFixtures.h"
#include "voice/prompters/DutchPhraseTable.h"
#include "voice/prompters/NetherlandVoicePrompter.h"

namespace {

class NetherlandVoicePrompterTest : public testing::Test {
 protected:
  prompttest::LoggingSoundService sound_;
  NetherlandVoicePrompter prompter_{nullptr, prompttest::SkinTexts};
};

// A Dutch turn is said with its verb: "200 meter rechts afslaan", not "200 meter rechts".
TEST_F(NetherlandVoicePrompterTest, TurnsAreSaidWithTheirVerb) {
  sound_.tts = true;
  sound_.voices = {{"nl-NL", true}};
  prompter_.SelectTtsVoice(&sound_, NetherlandVoicePrompter::kLocale);
  prompttest::Announce(prompter_, {.kind = 2, .subCode = 6}, 500);
  prompttest::Announce(prompter_, {.kind = 4, .subCode = 6}, 500);
  const std::vector<std::string> said = {"say 200 ", "say meter ", "say Rechts afslaan  (last)",
                                         "say 200 ", "say meter ", "say Scherp links afslaan  (last)"};
  EXPECT_EQ(sound_.log, said);
}

TEST_F(NetherlandVoicePrompterTest, TheTrafficSentence) {
  prompttest::FakeEventCatalog catalog;
  NetherlandVoicePrompter prompter(&catalog, prompttest::SkinTexts);
  const TrafficMessage message = prompttest::Message(101, 3, true);
  const std::unique_ptr<char[]> sentence = prompter.ComposeTrafficSentence(&message);
  ASSERT_NE(sentence, nullptr);
  EXPECT_EQ(std::string(sentence.get()),
            "Let op: De route kent verkeersproblemen!: op de A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: "
            "Stau auf 3 kilometer ");
  EXPECT_EQ(prompter.ComposeTrafficSentence(nullptr), nullptr);
}

}  // namespace

// The recordings are files on the device's card, whose file system refuses "?" and its kin in a
// name: a row named so could never be installed, and its phrase would be silent.
TEST(DutchPhraseTableTest, EveryRecordingHasANameTheCardCanHold) {
  const DutchPhraseTable table;
  for (int row = 0; row < DutchPhraseTable::kRows; ++row) {
    const std::string wav = table.GetWav(row) != nullptr ? table.GetWav(row) : "";
    EXPECT_EQ(wav.find_first_of("?*:<>|\""), std::string::npos) << "row " << row << ": " << wav;
  }
}
