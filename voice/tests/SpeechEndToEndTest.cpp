// Real speech: texts through the speech library on espeak-ng, the speech queue, the sound manager
// and the wave-out player into the headless file sink, as the program speaks them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/TestDeviceRoot.h"
#include "support/SoundFixtures.h"
#include "support/SpeechRun.h"
#include "tools/wavgen/WavWriter.h"
#include "voice/sound/SoundManager.h"

namespace {

constexpr std::size_t kSpeechEndToEndRate = 22050;

class SpeechEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = std::make_unique<soundtest::SpeechRun>(VELOMAR_LINGWARE_DIR);
    ASSERT_TRUE(run_->Manager().IsTtsAvailable());
    ASSERT_TRUE(run_->LoadLingware());
  }
  void TearDown() override { run_.reset(); }

  ce::TestDeviceRoot root_;
  std::unique_ptr<soundtest::SpeechRun> run_;
};

// One sentence per locale, each as its own run of the device at 22050 Hz, 16-bit mono (the
// sink's log names the stream's format before any conversion). The WAV files stay in the build
// tree for a person to listen to.
TEST_F(SpeechEndToEndTest, EveryLocaleSpeaksASentenceIntoTheSink) {
  const struct {
    const char* locale;
    const char* text;  // code page 1252, as the prompters hand it over
  } cases[] = {{"de-DE", "In dreihundert Metern links abbiegen."},
               {"en-GB", "In three hundred metres, turn left."},
               {"fr-FR", "Dans trois cents m\xe8tres, tournez \xe0 gauche."},
               {"it-IT", "Tra trecento metri, svoltate a sinistra."},
               {"es-ES", "En trescientos metros, gire a la izquierda."},
               {"nl-NL", "Over driehonderd meter linksaf slaan."}};
  std::filesystem::create_directories(VELOMAR_SPEECH_ARTEFACTS);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    ASSERT_TRUE(run_->SelectVoice(c.locale));
    const std::vector<std::int16_t> samples = run_->Say(c.text);
    EXPECT_GT(samples.size(), kSpeechEndToEndRate);      // a sentence takes more than a second
    EXPECT_LT(samples.size(), 8 * kSpeechEndToEndRate);  // and less than eight
    const soundtest::SpeechLevel level = soundtest::MeasureSpeech(samples);
    EXPECT_GT(level.peak, 3000) << "silence";
    EXPECT_GT(level.rms, 500.0);
    EXPECT_GT(level.voicedShare, 0.4) << "mostly silence";
    soundtest::WriteFile(std::string(VELOMAR_SPEECH_ARTEFACTS) + "/" + c.locale + ".wav",
                         EncodeWav16(kSpeechEndToEndRate, samples));
  }
  std::istringstream log(run_->SinkLog());
  int runs = 0;
  for (std::string line; std::getline(log, line);) {
    if (line.rfind("run ", 0) != 0) continue;
    ++runs;
    EXPECT_NE(line.find(" category 0 format 22050/16/1 "), std::string::npos) << line;
  }
  EXPECT_EQ(runs, 6);
}

// The program loads the lingware at start and may do it again; voices change between and within
// lingware files. Every combination keeps speaking in the same process.
TEST_F(SpeechEndToEndTest, RepeatedLingwareLoadsAndVoiceChangesKeepSpeaking) {
  const struct {
    const char* locale;
    const char* voice;
  } voices[] = {{"de-DE", "Anna"}, {"de-DE", "Stefan"}, {"fr-FR", "Claire"}, {"en-GB", "Emily"}, {"de-DE", "Anna"}};
  for (int round = 0; round < 3; ++round) {
    if (round > 0) {
      ASSERT_TRUE(run_->LoadLingware());
    }
    for (const auto& v : voices) {
      SCOPED_TRACE(std::to_string(round) + " " + v.voice);
      ASSERT_TRUE(run_->SelectVoice(v.locale, v.voice));
      const std::vector<std::int16_t> samples = run_->Say("Ja, gut.");
      EXPECT_GT(samples.size(), kSpeechEndToEndRate / 4);
      EXPECT_GT(soundtest::MeasureSpeech(samples).peak, 3000);
    }
  }
}

}  // namespace
