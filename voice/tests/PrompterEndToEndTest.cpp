// Notices through the power-save manager, the prompter that the skin's choice makes and the sound
// manager into the headless sink, in every speech-capable language built: once from the generated
// recordings, once as speech. The runs stay in the build tree as WAV files for a person to listen
// to.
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
#include "voice/prompters/EnglishVoicePrompter.h"
#include "voice/prompters/FrenchVoicePrompter.h"
#include "voice/prompters/GermanVoicePrompter.h"
#include "voice/prompters/USEnglishVoicePrompter.h"
#include "voice/prompters/ItalianVoicePrompter.h"
#include "voice/prompters/NetherlandVoicePrompter.h"
#include "voice/prompters/SpanishVoicePrompter.h"
#include "voice/sound/SoundManager.h"

namespace {

constexpr std::size_t kRate = 22050;

struct Drive {
  const char* what;
  int kind;
  int subCode;
  int type;
  int roadKind;
  const char* roadNumber;
  const char* signpost;
  std::uint8_t keepOn;
  std::optional<int> followUpKind;
};

// A turn with road number and signpost, a roundabout, a motorway exit, a turn with a follow-up
// and the arrival.
const Drive kDrive[] = {
    {"turn", 2, 6, 1, 3, "B27", "", 0, std::nullopt},
    {"roundabout", 12, 6, 2, 3, "", nullptr, 0, std::nullopt},
    {"motorway exit", 11, 6, 4, 0, "A8", nullptr, 0, std::nullopt},
    {"follow-up", 5, 3, 1, 3, "", nullptr, 0, 2},
    {"arrival", 26, 1, 1, 3, "", nullptr, 0, std::nullopt},
};

// The prompter of a skin text, its phrase folder, the map's language code of its signposts, the
// signpost of the turn and the name of its WAV files.
struct Language {
  const char* skinText;
  const char* code;
  int mapLanguage;
  const char* signpost;
  const char* artefact;
};

const Language kLanguages[] = {
    {nullptr, "de", 3, "T\xfc" "bingen", "german"},
    {"EnglishVoicePrompter", "gb", 1, "Oxford", "english"},
    {"USEnglishVoicePrompter", "us", 1, "Reno", "us-english"},
    {"FrenchVoicePrompter", "fr", 2, "Lyon", "french"},
    {"ItalianVoicePrompter", "it", 7, "Bologna", "italian"},
    {"SpanishVoicePrompter", "es", 4, "Sevilla", "spanish"},
    {"NetherlandVoicePrompter", "nl", 5, "Utrecht", "dutch"},
};

class PrompterEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = std::make_unique<soundtest::SpeechRun>(VELOMAR_LINGWARE_DIR);
    // The recordings of the phrase generator, where the German skin's audio folder is.
    const std::string folder = ce::MapDevicePath(u"\\Storage\\Velomar\\res");
    for (const Language& language : kLanguages) {
      const std::string command = std::string("\"") + VELOMAR_VOICEGEN_EXE + "\" \"" + folder + "\" \"" +
                                  VELOMAR_SOURCE_DIR + "/data/voice/" + language.code + ".tsv\" > /dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0);
    }
    makers_.Add("GermanVoicePrompter", GermanVoicePrompter::Maker(nullptr));
    makers_.Add("EnglishVoicePrompter", EnglishVoicePrompter::Maker(nullptr));
    makers_.Add("USEnglishVoicePrompter", USEnglishVoicePrompter::Maker());
    makers_.Add("FrenchVoicePrompter", FrenchVoicePrompter::Maker(nullptr));
    makers_.Add("ItalianVoicePrompter", ItalianVoicePrompter::Maker(nullptr));
    makers_.Add("SpanishVoicePrompter", SpanishVoicePrompter::Maker(nullptr));
    makers_.Add("NetherlandVoicePrompter", NetherlandVoicePrompter::Maker(nullptr));
  }
  void TearDown() override { run_.reset(); }

  // Drives the notices through the power-save manager into the prompter; the samples they added
  // to the sink.
  std::vector<std::int16_t> Announce(VoicePrompter* prompter, const Language& language) {
    const std::string audio = std::string("\\Storage\\Velomar\\res\\") + language.code + "\\";
    run_->Manager().SetAudioDirectory(audio.c_str());
    const std::size_t before = soundtest::SinkSamples(run_->SinkPath()).size();
    FakePowerEnvironment environment;
    PowerSaveManager manager(&environment);
    manager.SetVoicePrompter(prompter);
    auto info = std::make_unique<GuidanceInfo>();
    manager.SetGuidance(info.get());
    for (const Drive& d : kDrive) {
      SCOPED_TRACE(d.what);
      GuidanceNotice notice;
      GuidanceNotice followUp;
      notice.SetKind(static_cast<std::uint8_t>(d.kind));
      notice.SetSubCode(d.subCode);
      notice.SetType(static_cast<std::int16_t>(d.type));
      notice.SetText(d.roadNumber);
      notice.SetExtraText(d.signpost != nullptr && *d.signpost == '\0' ? language.signpost : d.signpost);
      notice.SetExtraValue(language.mapLanguage);
      notice.SetSideInfo(d.keepOn, 0, 0);
      if (d.followUpKind) {
        followUp.SetKind(static_cast<std::uint8_t>(*d.followUpKind));
        followUp.SetType(1);
        followUp.SetSubCode(44);
        notice.SetLinkedNotice(&followUp);
      }
      const int ends = run_->RunsEnded();
      info->BeginUpdate();
      info->manoeuvreRoadClass = static_cast<std::uint8_t>(d.roadKind);
      info->SetNotice(&notice, 1);
      info->EndUpdate();
      EXPECT_TRUE(run_->PlayOut(ends));
      info->BeginUpdate();
      info->SetNotice(nullptr, 0);
      info->EndUpdate();
    }
    info.reset();
    manager.SetVoicePrompter(nullptr);
    manager.SetGuidance(nullptr);
    const std::vector<std::int16_t> all = soundtest::SinkSamples(run_->SinkPath());
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
  }

  ce::TestDeviceRoot root_;
  std::unique_ptr<soundtest::SpeechRun> run_;
  VoicePrompterMakers makers_;
};

TEST_F(PrompterEndToEndTest, NoticesFromRecordingsAndAsSpeech) {
  std::filesystem::create_directories(VELOMAR_SPEECH_ARTEFACTS);
  const std::string artefacts = VELOMAR_SPEECH_ARTEFACTS;
  std::vector<std::vector<std::int16_t>> played;
  // Before the lingware is loaded there is no voice: the prompters play recordings.
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.code);
    std::unique_ptr<VoicePrompter> prompter(
        VoicePrompterChoice::ForSkinText(language.skinText).Create(makers_, &run_->Manager(), nullptr));
    ASSERT_NE(prompter, nullptr);
    ASSERT_FALSE(dynamic_cast<PhrasePlayer&>(*prompter).IsSpeechInUse());
    played.push_back(Announce(prompter.get(), language));
    soundtest::WriteFile(artefacts + "/" + language.artefact + "-prompter-recordings.wav", EncodeWav16(kRate, played.back()));
  }
  ASSERT_TRUE(run_->LoadLingware());
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.code);
    std::unique_ptr<VoicePrompter> prompter(
        VoicePrompterChoice::ForSkinText(language.skinText).Create(makers_, &run_->Manager(), nullptr));
    ASSERT_TRUE(dynamic_cast<PhrasePlayer&>(*prompter).IsSpeechInUse());
    played.push_back(Announce(prompter.get(), language));
    soundtest::WriteFile(artefacts + "/" + language.artefact + "-prompter-speech.wav", EncodeWav16(kRate, played.back()));
  }

  for (std::size_t run = 0; run < played.size(); ++run) {
    const std::vector<std::int16_t>& samples = played[run];
    SCOPED_TRACE(std::string(kLanguages[run % std::size(kLanguages)].code) +
                 (run < std::size(kLanguages) ? " recordings" : " speech"));
    // Five announcements of one to six seconds each.
    EXPECT_GT(samples.size(), 5 * kRate);
    EXPECT_LT(samples.size(), 30 * kRate);
    const soundtest::SpeechLevel level = soundtest::MeasureSpeech(samples);
    EXPECT_GT(level.peak, 3000);
    EXPECT_GT(level.rms, 500.0);
    EXPECT_GT(level.voicedShare, 0.4) << "mostly silence";
  }
}

}  // namespace
