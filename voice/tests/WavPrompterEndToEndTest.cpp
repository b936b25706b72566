// Notices through the power-save manager, the recordings-only prompter that the skin's choice
// makes and the sound manager into the headless sink, in Czech and in Swedish, from the phrase
// generator's recordings. The runs stay in the build tree as WAV files for a person to listen to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/PowerSaveManager.h"
#include "app/frame/VoicePrompterChoice.h"
#include "app/frame/VoicePrompterMakers.h"
#include "app/frame/tests/support/FakePowerEnvironment.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceNotice.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "support/SoundFixtures.h"
#include "support/SpeechRun.h"
#include "tools/wavgen/WavWriter.h"
#include "voice/prompters/CzechVoicePrompter.h"
#include "voice/prompters/DanishVoicePrompter.h"
#include "voice/sound/SoundManager.h"

namespace {

// This rate goes into the WAV header and also turns seconds into samples in the length checks, so
// it has to match the rate of the sink's samples.
constexpr std::size_t kWavPrompterEndToEndRate = 22050;

// One notice of the drive. Announce narrows the numbers without checking them, so kind, roadKind
// and followUpKind must lie in 0 to 255 and type must fit a signed 16-bit value. An empty
// followUpKind means the notice gets no linked notice.
struct WavPrompterEndToEndDrive {
  const char* what;
  int kind;
  int subCode;
  int type;
  int roadKind;
  std::optional<int> followUpKind;
};

// A turn, a roundabout, leaving the motorway, a turn with a follow-up and the arrival.
const WavPrompterEndToEndDrive kWavPrompterEndToEndDrive[] = {
    {"turn", 2, 8, 1, 3, std::nullopt},
    {"roundabout", 12, 4, 2, 3, std::nullopt},
    {"motorway exit", 5, 8, 1, 0, std::nullopt},
    {"follow-up", 2, 3, 1, 3, 5},
    {"arrival", 26, 1, 1, 3, std::nullopt},
};

struct WavPrompterEndToEndLanguage {
  const char* skinText;
  const char* code;
  const char* artefact;
};

const WavPrompterEndToEndLanguage kWavPrompterEndToEndLanguages[] = {
    {"CzechVoicePrompter", "cz", "czech"},
    {"SwedishVoicePrompter", "se", "swedish"},
};

class WavPrompterEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = std::make_unique<soundtest::SpeechRun>(VELOMAR_LINGWARE_DIR);
    const std::string folder = ce::MapDevicePath(u"\\Storage\\Velomar\\res");
    for (const WavPrompterEndToEndLanguage& language : kWavPrompterEndToEndLanguages) {
      // The three paths are quoted because each may contain spaces. The generator gets the common
      // res folder, while Announce reads from the language's subfolder below it.
      const std::string command = std::string("\"") + VELOMAR_VOICEGEN_EXE + "\" \"" + folder + "\" \"" +
                                  VELOMAR_SOURCE_DIR + "/data/voice/" + language.code + ".tsv\" > /dev/null";
      // A fatal failure in SetUp makes GoogleTest skip the test body, so a failed generator is
      // reported here and not later as missing sound.
      ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // Neither maker is registered under the Swedish skin text. The Swedish pass relies on the
    // choice leading from that text to a prompter, which the test asserts before it announces
    // anything.
    makers_.Add("CzechVoicePrompter", CzechVoicePrompter::Maker());
    makers_.Add("DanishVoicePrompter", DanishVoicePrompter::Maker());
  }
  void TearDown() override { run_.reset(); }

  // The samples the drive's notices added to the sink.
  std::vector<std::int16_t> Announce(VoicePrompter* prompter, const WavPrompterEndToEndLanguage& language) {
    const std::string audio = std::string("\\Storage\\Velomar\\res\\") + language.code + "\\";
    run_->Manager().SetAudioDirectory(audio.c_str());
    // The sink keeps growing while run_ lives, so the Swedish pass starts with the Czech samples
    // already in it. This count marks where the new samples begin.
    const std::size_t before = soundtest::SinkSamples(run_->SinkPath()).size();
    // The environment is declared before the manager that holds its address, so it is destroyed
    // after it.
    FakePowerEnvironment environment;
    PowerSaveManager manager(&environment);
    manager.SetVoicePrompter(prompter);
    auto info = std::make_unique<GuidanceInfo>();
    manager.SetGuidance(info.get());
    for (const WavPrompterEndToEndDrive& d : kWavPrompterEndToEndDrive) {
      SCOPED_TRACE(d.what);
      GuidanceNotice notice;
      GuidanceNotice followUp;
      notice.SetKind(static_cast<std::uint8_t>(d.kind));
      notice.SetSubCode(d.subCode);
      notice.SetType(static_cast<std::int16_t>(d.type));
      // Only the follow-up row comes in here: its kind 5 goes into a second notice with fixed type
      // 1 and sub-code 3, linked behind the turn.
      if (d.followUpKind) {
        followUp.SetKind(static_cast<std::uint8_t>(*d.followUpKind));
        followUp.SetType(1);
        followUp.SetSubCode(3);
        notice.SetLinkedNotice(&followUp);
      }
      // Taken before the update, so that a run which ends very quickly still counts as a new one
      // for PlayOut.
      const int ends = run_->RunsEnded();
      info->BeginUpdate();
      info->manoeuvreRoadClass = static_cast<std::uint8_t>(d.roadKind);
      info->SetNotice(&notice, 1);
      info->EndUpdate();
      // Announce returns a value, which rules out GoogleTest's ASSERT macros. After a failure here
      // the loop goes on, and the notice is still taken back below.
      EXPECT_TRUE(run_->PlayOut(ends));
      // Both notices are locals of this loop pass. Taking the notice back before the pass ends
      // keeps the guidance from pointing at destroyed objects.
      info->BeginUpdate();
      info->SetNotice(nullptr, 0);
      info->EndUpdate();
    }
    info.reset();
    manager.SetVoicePrompter(nullptr);
    manager.SetGuidance(nullptr);
    const std::vector<std::int16_t> all = soundtest::SinkSamples(run_->SinkPath());
    // The min keeps the start inside the vector: if the sink held fewer samples than before, the
    // result would be empty and the length check would fail, with no iterator past the end.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
  }

  // Declared first, so the device root exists before SetUp maps a path and outlasts the run and
  // the makers.
  ce::TestDeviceRoot root_;
  std::unique_ptr<soundtest::SpeechRun> run_;
  VoicePrompterMakers makers_;
};

TEST_F(WavPrompterEndToEndTest, CzechAndSwedishNoticesFromRecordings) {
  std::filesystem::create_directories(VELOMAR_SPEECH_ARTEFACTS);
  const std::string artefacts = VELOMAR_SPEECH_ARTEFACTS;
  for (const WavPrompterEndToEndLanguage& language : kWavPrompterEndToEndLanguages) {
    SCOPED_TRACE(language.code);
    std::unique_ptr<VoicePrompter> prompter(
        VoicePrompterChoice::ForSkinText(language.skinText).Create(makers_, &run_->Manager(), nullptr));
    ASSERT_NE(prompter, nullptr);
    const std::vector<std::int16_t> samples = Announce(prompter.get(), language);
    // Written before the checks below, so a person can listen to the recording even when one of
    // them fails.
    soundtest::WriteFile(artefacts + "/" + language.artefact + "-prompter-recordings.wav", EncodeWav16(kWavPrompterEndToEndRate, samples));
    // Five announcements of one to six seconds each.
    EXPECT_GT(samples.size(), 5 * kWavPrompterEndToEndRate);
    // With the check above, this allows more than 110250 and fewer than 661500 samples, that is
    // between 5 and 30 seconds for the whole drive.
    EXPECT_LT(samples.size(), 30 * kWavPrompterEndToEndRate);
    const soundtest::SpeechLevel level = soundtest::MeasureSpeech(samples);
    // Full scale for 16-bit samples is 32767, so the loudest sample must pass about 9 percent of
    // it. The RMS limit also rejects a run that is silent but for a few clicks.
    EXPECT_GT(level.peak, 3000);
    EXPECT_GT(level.rms, 500.0);
    EXPECT_GT(level.voicedShare, 0.4) << "mostly silence";
  }
}

}  // namespace
