// The Spanish prompter: the traffic notice with its spoken sentence. What it says for each notice
// is in the speech-capable prompters' tables of cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/frame/UnitManager.h"
#include "app/tests/support/MemorySettings.h"
#include "support/PrompterFixtures.h"
#include "voice/prompters/PhraseTable.h"
#include "voice/prompters/SpanishVoicePrompter.h"

namespace {

class SpanishVoicePrompterTest : public testing::Test {
 protected:
  void Select(bool speech) {
    sound_.tts = speech;
    sound_.voices = {{"es-ES", true}};
    prompter_.SelectTtsVoice(&sound_, SpanishVoicePrompter::kLocale);
    ASSERT_EQ(prompter_.IsSpeechInUse(), speech);
    sound_.log.clear();
  }

  prompttest::LoggingSoundService sound_;
  prompttest::FakeEventCatalog catalog_;
  SpanishVoicePrompter prompter_{&catalog_, prompttest::SkinTexts};
};

// Type 13: from recordings only the traffic row, which ends the announcement; with speech the
// sentence follows it in the same list; without a message (as the guidance engine posts it)
// nothing is added.
TEST_F(SpanishVoicePrompterTest, TheTrafficNoticeAndItsSentence) {
  const TrafficMessage message = prompttest::Message(101, 1, true);
  const std::string sentence =
      ": en el A8: Stuttgart M\xfcnchen: zwischen Ulm-West und Ulm-Ost: Stau auf 1 kil\xf3metro ";
  for (bool speech : {false, true}) {
    for (const TrafficMessage* carried : {&message, static_cast<const TrafficMessage*>(nullptr)}) {
      SCOPED_TRACE(std::string(speech ? "speech" : "recordings") + (carried ? ", message" : ", none"));
      Select(speech);
      prompttest::TestNotice notice;
      prompttest::Fill(notice, {.type = 13});
      notice.message = carried;
      prompter_.Generate(&notice, 3, 13, 500);
      const std::string phrases = speech && carried ? "3 [" + sentence + "]" : "3";
      EXPECT_EQ(sound_.log, prompttest::Expected(*prompter_.GetTable(), phrases, speech));
      EXPECT_EQ(prompter_.GetTable()->GetDynamicCount(), 0);
    }
  }
  MemorySettings settings;
  UnitManager units(settings, [](int) -> const char* { return nullptr; });
  units.SetUnitMode(UnitManager::kImperial);
  prompter_.SetUnitManager(&units);
  const TrafficMessage far = prompttest::Message(101, 5, true);
  const std::unique_ptr<char[]> miles = prompter_.ComposeTrafficSentence(&far);
  ASSERT_NE(miles, nullptr);
  EXPECT_NE(std::string(miles.get()).find("Stau auf 3 millas "), std::string::npos) << miles.get();
}

}  // namespace
