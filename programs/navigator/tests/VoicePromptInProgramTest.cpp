// The voice prompter in the whole program on the default skin: this process runs the program's own
// components with its sound manager over a device whose program folder holds the default skin and
// the British phrase recordings of the phrase generator in res\gb\Audio\. The skin's language
// text 7000 installs the British prompter; a turn notice handed to the navigation component's
// power-save manager, as the guidance listener gets it, plays the four recordings of "turn right
// after 200 meters" from that folder into the headless sound sink.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/frame/EngineNavigationComponent.h"
#include "app/frame/HmiComponentImpl.h"
#include "app/screen/IScreenManager.h"
#include "foundation/AppServices.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceNotice.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/WaveOutFileSink.h"
#include "platform/Windows.h"
#include "programs/navigator/ProgramComponentFactory.h"
#include "support/InProcessProgram.h"
#include "voice/prompters/EnglishVoicePrompter.h"
#include "voice/prompters/USEnglishVoicePrompter.h"
#include "voice/sound/SoundManager.h"

namespace {

// The sink's 16-bit samples after its 44-byte header; empty before the first stream.
std::vector<std::int16_t> SinkSamples() {
  std::ifstream in(ce::WaveOutSinkPath(), std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::int16_t> samples;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
  }
  return samples;
}

// The number of samples of a recording in the program's audio folder (22050 Hz, 16-bit mono, as
// the generator writes them); 0 when it is missing.
std::size_t RecordingSamples(const char* name) {
  std::ifstream in(ce::MapDevicePath(u"\\Storage\\Velomar\\res\\gb\\Audio") + "/" + name, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  return size > 44 ? static_cast<std::size_t>(size - 44) / 2 : 0;
}

class PromptSteps;
PromptSteps* g_promptSteps = nullptr;
void VoicePromptInProgramStep(ce::HWND, ce::UINT, ce::UINT_PTR, ce::DWORD);

class PromptFactory : public ProgramComponentFactory {
 public:
  NavigationComponent* CreateNavigation() override {
    NavigationComponent* made = ProgramComponentFactory::CreateNavigation();
    navigation = dynamic_cast<EngineNavigationComponent*>(made);
    return made;
  }
  PositionComponent* CreatePosition() override { return new SteppingPositionComponent(VoicePromptInProgramStep); }
  HmiComponent* CreateHmi() override {
    HmiComponent* made = ProgramComponentFactory::CreateHmi();
    hmi = static_cast<HmiComponentImpl*>(made);
    return made;
  }

  std::atomic<EngineNavigationComponent*> navigation{nullptr};
  std::atomic<HmiComponentImpl*> hmi{nullptr};
};

// Once the main menu is up: note the installed prompter, hand the notice over, wait until the
// sink holds the announcement (at most 10 s), then quit.
class PromptSteps {
 public:
  explicit PromptSteps(PromptFactory& factory) : factory_(factory) {}

  void Next() {
    HmiComponentImpl* hmi = factory_.hmi;
    EngineNavigationComponent* navigation = factory_.navigation;
    IScreenManager* screens = hmi != nullptr ? hmi->GetSkinHost().GetScreenManager() : nullptr;
    if (screens == nullptr || navigation == nullptr || done) return;
    if (screens->GetCurrentScreen() == nullptr) return;  // the start is not through yet
    PowerSaveManager& power = navigation->GetPowerSaveManager();
    if (!handed_) {
      VoicePrompter* prompter = power.GetVoicePrompter();
      british = dynamic_cast<EnglishVoicePrompter*>(prompter) != nullptr &&
                dynamic_cast<USEnglishVoicePrompter*>(prompter) == nullptr;
      before = SinkSamples().size();
      notice_.SetKind(2);
      notice_.SetSubCode(6);
      notice_.SetType(1);
      info_.manoeuvreRoadClass = 3;
      info_.SetNotice(&notice_, 1);
      GuidanceChangeSet changes;
      changes.noticeChanged = 1;
      power.Update(&info_, &changes);
      handed_ = true;
      return;
    }
    played = SinkSamples();
    if (played.size() < before + expected && ++waited_ < 100) return;
    info_.SetNotice(nullptr, 0);
    done = true;
    SkinManager::Instance()->InvokeAction("MainMenu", "1", nullptr);
  }

  std::atomic<bool> done{false};
  bool british = false;
  std::size_t before = 0;
  std::size_t expected = 0;
  std::vector<std::int16_t> played;

 private:
  PromptFactory& factory_;
  GuidanceNotice notice_;
  GuidanceInfo info_;
  bool handed_ = false;
  int waited_ = 0;
};

void VoicePromptInProgramStep(ce::HWND, ce::UINT, ce::UINT_PTR, ce::DWORD) {
  if (g_promptSteps != nullptr) g_promptSteps->Next();
}

TEST(VoicePromptInProgramTest, TheSkinsBritishPrompterPlaysATurnFromTheLanguagesAudioFolder) {
  ce::TestDeviceRoot root;
  const std::string program = MakeDefaultProgramFolder();
  ASSERT_FALSE(program.empty()) << "the skin generator failed";
  ASSERT_EQ(RunProgram({VOICEGEN_PATH, program + "/res", std::string(VELOMAR_SOURCE_DIR) + "/data/voice/gb.tsv"}, {},
                       120),
            0);
  std::size_t expected = 0;
  for (const char* name : {"turnright.wav", "after.wav", "200.wav", "metersslow.wav"}) {
    SCOPED_TRACE(name);
    ASSERT_GT(RecordingSamples(name), 0u);
    expected += RecordingSamples(name);
  }

  AppServices::SetSoundManagerFactory(&MakeSoundManager);
  PromptFactory factory;
  PromptSteps steps(factory);
  steps.expected = expected;
  g_promptSteps = &steps;
  const int code = RunProgramInProcess(factory);
  g_promptSteps = nullptr;
  AppServices::SetSoundManagerFactory(nullptr);

  EXPECT_EQ(code, 0);
  ASSERT_TRUE(steps.done) << "the program's main menu never came up";
  EXPECT_TRUE(steps.british) << "text 7000 of the default skin names the British prompter";
  ASSERT_GE(steps.played.size(), steps.before);
  const std::vector<std::int16_t> added(steps.played.begin() + static_cast<std::ptrdiff_t>(steps.before),
                                        steps.played.end());
  // The four recordings, whole, and nothing much besides (a run may end on a part of a buffer).
  EXPECT_GE(added.size(), expected);
  EXPECT_LT(added.size(), expected + ce::kWaveSinkRate / 2);
  double sum = 0;
  for (std::int16_t sample : added) sum += static_cast<double>(sample) * sample;
  EXPECT_GT(added.empty() ? 0 : std::sqrt(sum / static_cast<double>(added.size())), 500) << "silent";
}

}  // namespace
