#include "VoiceDrive.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/frame/PositionManager.h"
#include "app/frame/PowerSaveManager.h"
#include "app/frame/VoicePrompter.h"
#include "app/frame/VoicePrompterChoice.h"
#include "app/frame/VoicePrompterMakers.h"
#include "app/frame/tests/support/FakePowerEnvironment.h"
#include "foundation/String.h"
#include "foundation/TtsVoice.h"
#include "guidance/GuidanceNotice.h"
#include "navengine/NavEngine.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/WaveOutFileSink.h"
#include "voice/prompters/CzechVoicePrompter.h"
#include "voice/prompters/DanishVoicePrompter.h"
#include "voice/prompters/PolishVoicePrompter.h"
#include "voice/prompters/RussianVoicePrompter.h"
#include "voice/prompters/TurkishVoicePrompter.h"
#include "voice/prompters/EnglishVoicePrompter.h"
#include "voice/prompters/FrenchVoicePrompter.h"
#include "voice/prompters/GermanVoicePrompter.h"
#include "voice/prompters/ItalianVoicePrompter.h"
#include "voice/prompters/NetherlandVoicePrompter.h"
#include "voice/prompters/PhrasePlayer.h"
#include "voice/prompters/SpanishVoicePrompter.h"
#include "voice/prompters/USEnglishVoicePrompter.h"
#include "voice/prompters/FinnishVoicePrompter.h"
#include "voice/prompters/GreekVoicePrompter.h"
#include "voice/prompters/PortugueseVoicePrompter.h"
#include "voice/sound/SoundManager.h"
#include "voice/sound/SpeedVolumeControl.h"
#include "voice/svoxdll/SvoxDll.h"

namespace {

constexpr char16_t kAudioRoot[] = u"\\Nav\\res\\";
constexpr char16_t kTtsFolder[] = u"\\Nav\\TTS\\";
// Real-time limit for the speech worker to speak one announcement.
constexpr auto kSpeakingLimit = std::chrono::seconds(20);
// Drive-clock limit for the last announcement to play out after the drive.
constexpr int kPlayOutSeconds = 120;

struct Folder {
  const char* code;
  const char* prompter;
  const char* locale;  // the speech voice's language; null for a prompter of recordings only
};

// The skin text 7000 of each language folder.
constexpr Folder kFolders[] = {
    {"de", "GermanVoicePrompter", "de-DE"},      {"gb", "EnglishVoicePrompter", "en-GB"},
    {"us", "USEnglishVoicePrompter", "en-US"},   {"fr", "FrenchVoicePrompter", "fr-FR"},
    {"it", "ItalianVoicePrompter", "it-IT"},     {"es", "SpanishVoicePrompter", "es-ES"},
    {"nl", "NetherlandVoicePrompter", "nl-NL"},  {"dk", "DanishVoicePrompter", nullptr},
    {"se", "SwedishVoicePrompter", nullptr},     {"no", "NorwegianVoicePrompter", nullptr},
    {"pt", "PortugueseVoicePrompter", nullptr},  {"fi", "FinnishVoicePrompter", nullptr},
    {"gr", "GreekVoicePrompter", nullptr},       {"ru", "RussianVoicePrompter", nullptr},
    {"cz", "CzechVoicePrompter", nullptr},       {"pl", "PolishVoicePrompter", nullptr},
    {"tr", "TurkishVoicePrompter", nullptr},
};

const Folder* FolderOf(const std::string& code) {
  for (const Folder& folder : kFolders) {
    if (code == folder.code) return &folder;
  }
  return nullptr;
}

std::string TimeOfDay(std::int64_t ms) {
  const std::int64_t s = ms / 1000 % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60));
  return text;
}

// One notice handed to the prompter and what it handed the sound manager.
struct Announcement {
  std::int64_t timeMs = 0;
  std::int32_t speedKmh = 0;
  std::int32_t volume = 0;
  int kind = 0, subCode = 0, type = 0;
  std::vector<std::string> phrases;
};

// Counts the player's runs.
class RunCounter : public PlaybackListener {
 public:
  int On() override {
    ++starts;
    return 0;
  }
  int Off() override { return 0; }
  void SetEnabled(std::uint8_t) override {}
  std::atomic<int> starts{0};
};

}  // namespace

// The sound manager as the prompter sees it: every phrase is written into the announcement being
// made, then handed on.
class RecordingSound : public SoundService {
 public:
  explicit RecordingSound(SoundManager& manager) : manager_(manager) {}
  int PlayWave(const char* fileName, std::int32_t validityMs, bool last) override {
    Note("wav ", fileName, last);
    return manager_.PlayWave(fileName, validityMs, last);
  }
  int Speak(const char* text, std::int32_t validityMs, bool last) override {
    Note("say ", text, last);
    spoke = true;
    return manager_.Speak(text, validityMs, last);
  }
  void SetPlaybackListener(PlaybackListener* listener) override { manager_.SetPlaybackListener(listener); }
  void Disable() override { manager_.Disable(); }
  void Enable() override { manager_.Enable(); }
  void SetAudioDirectory(const char* folder) override { manager_.SetAudioDirectory(folder); }
  bool IsTtsAvailable() override { return manager_.IsTtsAvailable(); }
  void GetTtsVoices(TtsVoiceArray& voices) override { manager_.GetTtsVoices(voices); }
  bool SelectTtsVoice(const TtsVoice& voice) override {
    {
      const String language(kEncodingNarrow, voice.language);
      std::lock_guard<std::mutex> hold(lock);
      voiceLanguage = language.GetNarrow() != nullptr ? language.GetNarrow() : "";
    }
    return manager_.SelectTtsVoice(voice);
  }
  bool LoadTtsLingware(const String& folder) override { return manager_.LoadTtsLingware(folder); }

  std::mutex lock;
  std::vector<Announcement> announcements;  // under lock
  std::string voiceLanguage;                // under lock: the speech voice chosen last ("de-DE")
  std::atomic<bool> spoke{false};

 private:
  void Note(const char* how, const char* phrase, bool last) {
    std::lock_guard<std::mutex> hold(lock);
    if (announcements.empty()) return;
    announcements.back().phrases.push_back(std::string(how) + (phrase != nullptr ? phrase : "(null)") +
                                           (last ? " (last)" : ""));
  }

  SoundManager& manager_;
};

// The prompter as the power-save manager calls it: each notice opens an announcement with the
// drive's time, speed and volume, then the real prompter speaks it.
class LoggingPrompter : public VoicePrompter {
 public:
  LoggingPrompter(std::unique_ptr<VoicePrompter> inner, RecordingSound& sound, SpeedVolumeControl& volume)
      : inner_(std::move(inner)), sound_(sound), volume_(volume) {}
  void Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t type, std::int32_t distance) override {
    if (notice == nullptr) return;
    Announcement a;
    a.timeMs = timeMs.load();
    a.speedKmh = volume_.GetSpeed();
    a.volume = SpeedVolumeControl::VolumeFor(volume_.GetBase(0), a.speedKmh);
    a.kind = notice->GetKind();
    a.subCode = notice->GetSubCode();
    a.type = notice->GetType();
    {
      std::lock_guard<std::mutex> hold(sound_.lock);
      sound_.announcements.push_back(a);
    }
    inner_->Generate(notice, roadKind, type, distance);
  }
  VoicePrompter* Inner() const { return inner_.get(); }

  std::atomic<std::int64_t> timeMs{0};

 private:
  std::unique_ptr<VoicePrompter> inner_;
  RecordingSound& sound_;
  SpeedVolumeControl& volume_;
};

struct VoiceDrive::Parts {
  VoiceDriveOptions options;
  std::unique_ptr<SoundManager> manager;
  std::unique_ptr<RecordingSound> sound;
  std::unique_ptr<SpeedVolumeControl> volume;
  std::unique_ptr<PositionManager> positions;
  std::unique_ptr<LoggingPrompter> prompter;
  FakePowerEnvironment environment;
  std::unique_ptr<PowerSaveManager> powerSave;
  RunCounter runs;
  DriveSession* session = nullptr;
  // Set when a thread of the drive did not come to wait: the player is not pumped any more, and
  // Finish reports it.
  std::string stuck;
};

VoiceDrive::VoiceDrive() = default;

VoiceDrive::~VoiceDrive() {
  if (!parts_) return;
  if (parts_->powerSave) {
    parts_->powerSave->SetVoicePrompter(nullptr);
    parts_->powerSave->SetGuidance(nullptr);
  }
  parts_->positions.reset();
  parts_->prompter.reset();
  parts_->manager.reset();
  ce::ResetDeviceConfig();
}

const char* VoiceDrive::PrompterFor(const std::string& code) {
  const Folder* folder = FolderOf(code);
  return folder != nullptr ? folder->prompter : nullptr;
}

bool VoiceDrive::Start(DriveSession& session, const VoiceDriveOptions& options, std::string& error) {
  const char* prompterName = PrompterFor(options.code);
  if (prompterName == nullptr) {
    error = "no voice prompter for the language \"" + options.code + "\"";
    return false;
  }
  parts_ = std::make_unique<Parts>();
  Parts& p = *parts_;
  p.options = options;
  p.session = &session;

  // The language's recordings where the skin's audio folder would be.
  const std::filesystem::path from = std::filesystem::path(options.phrases) / options.code;
  const std::string audio = ce::MapDevicePath(kAudioRoot) + "/" + options.code;
  std::error_code failed;
  if (!options.speech) {
    std::filesystem::create_directories(audio, failed);
    std::filesystem::copy(from, audio, std::filesystem::copy_options::recursive, failed);
    if (failed) {
      error = "cannot copy the recordings of " + from.string() + ": " + failed.message();
      return false;
    }
  }
  ce::DeviceConfig config;
  config.waveOut = "file";
  if (options.speech) {
    RegisterSvoxDll();
    config.libraries = {u"svoxdll.dll"};
    const std::string tts = ce::MapDevicePath(kTtsFolder);
    std::filesystem::create_directories(tts, failed);
    const std::string lingware = options.lingware.empty() ? VELOMAR_LINGWARE_DIR : options.lingware;
    for (const auto& entry : std::filesystem::directory_iterator(lingware, failed)) {
      if (entry.path().extension() != ".pil") continue;
      std::filesystem::copy_file(entry.path(), tts + "/" + entry.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing, failed);
    }
  }
  ce::SetDeviceConfig(config);
  p.manager = std::make_unique<SoundManager>(nullptr, nullptr);
  p.manager->SetPlaybackListener(&p.runs);
  const std::string folder = "\\Nav\\res\\" + options.code + "\\";
  p.manager->SetAudioDirectory(folder.c_str());
  if (options.speech && !p.manager->LoadTtsLingware(String(kTtsFolder))) {
    error = "the speech library did not load its lingware";
    return false;
  }
  p.sound = std::make_unique<RecordingSound>(*p.manager);
  p.volume = std::make_unique<SpeedVolumeControl>(p.manager.get());
  p.volume->SetValue(0, kBaseVolume);
  p.volume->SetValue(1, kBaseVolume);

  VoicePrompterMakers makers;
  makers.Add("GermanVoicePrompter", GermanVoicePrompter::Maker(nullptr));
  makers.Add("EnglishVoicePrompter", EnglishVoicePrompter::Maker(nullptr));
  makers.Add("USEnglishVoicePrompter", USEnglishVoicePrompter::Maker());
  makers.Add("FrenchVoicePrompter", FrenchVoicePrompter::Maker(nullptr));
  makers.Add("CzechVoicePrompter", CzechVoicePrompter::Maker());
  makers.Add("DanishVoicePrompter", DanishVoicePrompter::Maker());
  makers.Add("PolishVoicePrompter", PolishVoicePrompter::Maker());
  makers.Add("RussianVoicePrompter", RussianVoicePrompter::Maker());
  makers.Add("TurkishVoicePrompter", TurkishVoicePrompter::Maker());
  makers.Add("ItalianVoicePrompter", ItalianVoicePrompter::Maker(nullptr));
  makers.Add("SpanishVoicePrompter", SpanishVoicePrompter::Maker(nullptr));
  makers.Add("NetherlandVoicePrompter", NetherlandVoicePrompter::Maker(nullptr));
  makers.Add("FinnishVoicePrompter", FinnishVoicePrompter::Maker());
  makers.Add("GreekVoicePrompter", GreekVoicePrompter::Maker());
  makers.Add("PortugueseVoicePrompter", PortugueseVoicePrompter::Maker());
  std::unique_ptr<VoicePrompter> inner(VoicePrompterChoice::ForSkinText(prompterName).Create(makers, p.sound.get(), nullptr));
  if (inner == nullptr) {
    error = std::string("the ") + prompterName + " is not built";
    return false;
  }
  auto* player = dynamic_cast<PhrasePlayer*>(inner.get());
  const bool speaking = player != nullptr && player->IsSpeechInUse();
  if (speaking != options.speech) {
    error = options.speech ? std::string("no speech voice for ") + prompterName : "speech without --speech";
    return false;
  }
  p.prompter = std::make_unique<LoggingPrompter>(std::move(inner), *p.sound, *p.volume);

  // The position manager between the device and its listeners: the engine's feed, the volume.
  p.positions = std::make_unique<PositionManager>();
  p.positions->AddListener(session.GetHostPositionFeed());
  p.positions->AddListener(p.volume.get());
  p.powerSave = std::make_unique<PowerSaveManager>(&p.environment);
  p.powerSave->SetVoicePrompter(p.prompter.get());
  p.powerSave->SetGuidance(session.GetEngine()->GetGuidanceInfo());
  session.SetPositionInput(this);
  return true;
}

void VoiceDrive::Deliver(const DriveFix& fix, const PositionRecord& record) {
  Parts& p = *parts_;
  p.prompter->timeMs.store(fix.timeMs);
  const auto device = records_.find(fix.timeMs);
  PositionRecord handed = device != records_.end() ? device->second : record;
  handed.tick = record.tick;  // the session knows the fix by its tick
  p.positions->OnPosition(handed);
}

void VoiceDrive::AfterFix(const DriveFix&) {
  Parts& p = *parts_;
  // Speech is made by the worker in real time: the announcement's sound is queued once it is
  // done, and only then may the drive's clock move on.
  if (p.sound->spoke.exchange(false)) {
    const auto deadline = std::chrono::steady_clock::now() + kSpeakingLimit;
    while (p.manager->GetSpeechQueue().IsBusy() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  PumpPlayer();
}

void VoiceDrive::PumpPlayer() {
  // The player's timer: headers the sink finished on the drive's clock are recycled, waiting
  // buffers go out, a finished run ends. The sink's thread marks a header done once the clock has
  // passed its end: the pump runs only when that thread waits again, having done what was due,
  // and the clock moves on only when it waits for the headers just written. Otherwise a run would
  // end when the machine found time for the thread: a loaded machine would hold a finished run
  // open, join the next announcement to it, or reset a run whose first header seemed hung.
  Parts& p = *parts_;
  ce::TestClock* clock = ce::TestClock::Current();
  WaveOutPlayer& player = p.manager->GetPlayer();
  if (clock == nullptr || !p.stuck.empty() ||
      !(player.PendingCount() > 0 || player.PlayingCount() > 0 || player.IsDeviceOpen())) {
    return;
  }
  // The waits only guard against a hang: a thread that does not come to wait within the limit is
  // stuck, which ends the pumping (instead of the limit's wait again at every fix) and fails the
  // drive.
  if (!clock->WaitForAllThreadsWaiting(kThreadWaitLimitMs)) {
    p.stuck = "a thread of the drive did not come to wait before the player's timer";
    return;
  }
  player.OnPumpTimer();
  if (!clock->WaitForAllThreadsWaiting(kThreadWaitLimitMs)) {
    p.stuck = "a thread of the drive did not come to wait after the player's timer";
  }
}

std::string VoiceDrive::Summary() const {
  const Parts& p = *parts_;
  const Folder* folder = FolderOf(p.options.code);
  int spoken = 0, silent = 0, fallback = 0;
  std::lock_guard<std::mutex> hold(p.sound->lock);
  const bool ownVoice = folder != nullptr && folder->locale != nullptr && p.sound->voiceLanguage == folder->locale;
  for (const Announcement& a : p.sound->announcements) {
    if (a.phrases.empty()) {
      ++silent;
      continue;
    }
    ++spoken;
    bool fellBack = false;
    for (const std::string& phrase : a.phrases) {
      std::string name = phrase.substr(4);
      if (name.size() > 7 && name.compare(name.size() - 7, 7, " (last)") == 0) name.resize(name.size() - 7);
      if (phrase.rfind("wav ", 0) == 0) {
        // The recording as the sound manager opens it: below the language's folder, the name read
        // in the active code page.
        const std::string device = "\\Nav\\res\\" + p.options.code + "\\" + name;
        const String path(kEncodingWide, String(kEncodingNarrow, device.c_str()));
        fellBack |= ce::GetFileAttributes(path.GetWide()) == ce::INVALID_FILE_ATTRIBUTES;
      } else {
        fellBack |= !ownVoice;
      }
    }
    if (fellBack) ++fallback;
  }
  std::ostringstream line;
  line << "voice " << p.options.code << ": " << p.sound->announcements.size() << " announcements, " << spoken
       << " spoken, " << silent << " silent, " << fallback << " fallback ("
       << (p.options.speech ? "speech, voice " + p.sound->voiceLanguage : std::string("recordings")) << ")";
  return line.str();
}

bool VoiceDrive::Finish(DriveSession& session, std::string& written, std::string& summary, std::string& error) {
  Parts& p = *parts_;
  session.SetPositionInput(nullptr);
  p.powerSave->SetVoicePrompter(nullptr);
  p.powerSave->SetGuidance(nullptr);
  // The last announcement plays out on the drive's clock.
  WaveOutPlayer& player = p.manager->GetPlayer();
  ce::TestClock* clock = ce::TestClock::Current();
  for (int s = 0; s < kPlayOutSeconds && clock != nullptr &&
                  (player.PendingCount() > 0 || player.PlayingCount() > 0 || player.IsDeviceOpen());
       ++s) {
    clock->Advance(1000);
    PumpPlayer();
  }
  const bool playedOut = !(player.PendingCount() > 0 || player.PlayingCount() > 0 || player.IsDeviceOpen());
  if (!p.stuck.empty()) {
    error = p.stuck;
    return false;
  }

  std::error_code failed;
  std::filesystem::create_directories(p.options.out, failed);
  const std::string base = (std::filesystem::path(p.options.out) /
                            ("drive-" + p.options.code + (p.options.speech ? "-speech" : "-recordings")))
                               .string();
  std::filesystem::copy_file(ce::WaveOutSinkPath(), base + ".wav", std::filesystem::copy_options::overwrite_existing,
                             failed);
  if (failed) {
    error = "no sound was written: " + failed.message();
    return false;
  }
  std::filesystem::copy_file(ce::WaveOutSinkLogPath(), base + ".sound.log",
                             std::filesystem::copy_options::overwrite_existing, failed);
  std::ofstream log(base + ".log");
  log << "# drive time, speed, volume of the voice, the notice, the phrases handed to the sound manager\n";
  {
    std::lock_guard<std::mutex> hold(p.sound->lock);
    for (const Announcement& a : p.sound->announcements) {
      log << TimeOfDay(a.timeMs) << "  " << a.speedKmh << " km/h  volume " << a.volume << "  notice kind " << a.kind
          << " phrase " << a.subCode << " type " << a.type << "\n";
      for (const std::string& phrase : a.phrases) log << "    " << phrase << "\n";
    }
  }
  written = base;
  summary = Summary();
  if (!playedOut) error = "the last announcement did not play out";
  return playedOut && static_cast<bool>(log);
}
