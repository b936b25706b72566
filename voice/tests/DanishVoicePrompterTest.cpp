// The Danish prompter over the Danish, Swedish and Norwegian tables: the variant selects the table,
// Norwegian plays its own recordings, and a Swedish sentence plays whole through the sound manager.
// What it says for each notice is in the recordings-only prompters' tables of cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Utf8.h"
#include "platform/WaveOutFileSink.h"
#include "support/PrompterFixtures.h"
#include "support/SoundFixtures.h"
#include "voice/prompters/DanishPhraseTables.h"
#include "voice/prompters/DanishVoicePrompter.h"
#include "voice/sound/SoundLoaderRegistry.h"
#include "voice/sound/SoundManager.h"

namespace {

using prompttest::Announce;
using prompttest::Follow;
using prompttest::LoggingSoundService;

TEST(DanishPhraseTablesTest, TheVariantSelectsTheTable) {
  DanishVoicePrompter prompter;
  EXPECT_STREQ(prompter.GetWav(14), "Audio\\ta.wav") << "Danish until a table is selected";
  const struct {
    int variant;
    const char* row14;
    const char* row41;
    const char* row11;
  } cases[] = {
      {1, "Audio\\ta.wav", "Audio\\1stFrak\xf8rsel.wav", "Audio\\1500m.wav"},
      {2, "Audio\\taden.wav", "Audio\\1stavkjorselen.wav", "Audio\\1500m.wav"},
      {0, "Audio\\ta.wav", "Audio\\1stfrakorsel.wav", "Audio\\1500m.wav"},
      {7, "Audio\\ta.wav", "Audio\\1stfrakorsel.wav", "Audio\\1500m.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    prompter.SelectLanguageTable(c.variant);
    EXPECT_EQ(prompter.GetTable().GetCount(), DanishPhraseTables::kRows);
    EXPECT_STREQ(prompter.GetWav(14), c.row14);
    EXPECT_STREQ(prompter.GetWav(41), c.row41);
    EXPECT_STREQ(prompter.GetWav(11), c.row11);
    EXPECT_STREQ(prompter.GetWav(135), "Audio\\");
    EXPECT_EQ(prompter.GetWav(146), nullptr);
  }
}

// Norwegian: its own recordings and the mid-sentence distances of its table.
TEST(DanishPhraseTablesTest, NorwegianRowsPlay) {
  LoggingSoundService sound;
  DanishVoicePrompter prompter;
  prompter.SetSoundManager(&sound);
  prompter.SelectLanguageTable(2);
  Announce(prompter, {.kind = 12, .subCode = 3, .type = 2}, 500);
  Announce(prompter, {.kind = 2, .subCode = 8, .followUp = Follow{5, 1, 3}}, 500);
  const std::vector<std::string> expected = {
      "wav Audio\\50mmid.wav", "wav Audio\\taden.wav", "wav Audio\\3rdavkjorselen.wav",
      "wav Audio\\irundkjoringen.wav (last)",
      "wav Audio\\sving.wav", "wav Audio\\tilhoyre.wav", "wav Audio\\300mmid.wav",
      "wav Audio\\svingderetterstrax.wav", "wav Audio\\tilvenstreend.wav (last)"};
  EXPECT_EQ(sound.log, expected);
}

// Through the real sound manager: a Swedish turn 1500 metres ahead plays every phrase of its
// sentence, the distance at its end too, as one announcement with its lead-in.
class SwedishSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    ce::SetDeviceConfig(ce::DeviceConfig{});
    SoundLoaderRegistry::Instance().OnAnnouncementEnd();
    manager_ = std::make_unique<SoundManager>(nullptr, nullptr);
    manager_->SetAudioDirectory("\\Voice\\se\\");
    std::filesystem::create_directories(ce::MapDevicePath(u"\\Voice\\se\\Audio"));
  }
  void TearDown() override {
    manager_.reset();
    ce::ResetDeviceConfig();
  }
  void Recording(const char* name, std::int16_t value) {
    const std::u16string device = u"\\Voice\\se\\Audio\\" + ce::FromUtf8(name);
    soundtest::WriteFile(ce::MapDevicePath(device), soundtest::WavFile(22050, 16, 1, soundtest::Samples16(100, value)));
  }
  ce::TestDeviceRoot root_;
  std::unique_ptr<SoundManager> manager_;
};

TEST_F(SwedishSoundTest, TheDistanceAtTheEndOfTheSentencePlays) {
  Recording("svang.wav", 1000);
  Recording("avat.wav", 2000);
  Recording("hoger.wav", 3000);
  Recording("efter.wav", 4000);
  Recording("1500m.wav", 5000);
  DanishVoicePrompter prompter;
  prompter.SelectLanguageTable(1);
  prompter.SetSoundManager(manager_.get());
  Announce(prompter, {.kind = 2, .subCode = 20}, 1500);
  ASSERT_TRUE(soundtest::PlayOut(manager_->GetPlayer())) << "the announcement did not start";
  std::vector<std::pair<std::int16_t, std::size_t>> runs;
  for (std::int16_t sample : soundtest::SinkSamples(ce::WaveOutSinkPath())) {
    if (runs.empty() || runs.back().first != sample) runs.emplace_back(sample, 0);
    ++runs.back().second;
  }
  const std::vector<std::pair<std::int16_t, std::size_t>> expected = {
      {0, 1543}, {1000, 100}, {2000, 100}, {3000, 100}, {4000, 100}, {5000, 100}};
  EXPECT_EQ(runs, expected);
}

}  // namespace
