// The sound manager: where a name is looked for, the enabled flag, the two play interfaces'
// categories and the volume interface.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/AppServices.h"
#include "foundation/Application.h"
#include "foundation/SettingsStore.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/WaveOutTestDevice.h"
#include "support/SoundFixtures.h"
#include "voice/sound/SoundLoaderRegistry.h"
#include "voice/sound/SoundManager.h"

namespace {

// Runs a real SoundManager against a test wave-out device and a temporary device root, and checks
// which path a name resolves to, which buffers reach the device and with what category and volume.
// The fixture brings up the application and its services first, because the manager's lookup
// depends on the module path and on a stored setting. The tests then call the manager directly or
// through its SoundPlayer and LevelSource interfaces; the last one obtains a manager from the
// services' factory instead.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
    application_.InitInstance();
    AppServices::Get()->SetApplicationName(String(u"Velomar"));
    AppServices::Get()->Init();
    device_.SetAutoFinish(true);
    // The registry is a single instance for the whole process, so an announcement left open by an
    // earlier test is ended here.
    SoundLoaderRegistry::Instance().OnAnnouncementEnd();
  }
  void TearDown() override {
    // The manager looks up its audio folder in the services' settings store, so it is released
    // before the services shut down.
    manager_.reset();
    AppServices::Get()->Shutdown();
    application_.ExitInstance();
    ce::SetModulePath(u"");
  }
  void SetAudioDirectorySetting(const std::string& value) {
    AppServices::Get()->GetSettingsStore()->WriteString(String(u"Audio"), String(u"AudioDirectory"),
                                                        String(kEncodingNarrow, value.c_str()));
  }
  std::string Resolve(const std::string& name) {
    char path[SoundManager::kPathCapacity];
    // Filled with a visible character so that a path written without its terminator cannot pass
    // just because the memory was zero.
    std::memset(path, 'Z', sizeof path);
    if (!manager_->ResolvePath(name.c_str(), path)) return "(none)";
    return path;
  }

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  ce::WaveOutTestDevice device_;
  Application application_;
  // Built before SetUp has run. The path cases rely on the setting being read at lookup and not in
  // the constructor.
  std::unique_ptr<SoundManager> manager_ = std::make_unique<SoundManager>(nullptr, nullptr);
};

// The order is absolute name, audio folder, setting, program folder. No file is created here, so a
// candidate is passed over for its length and not for being absent. A path may have 259 characters
// plus the terminator: the 242-character folder takes a name of 17, but 18 makes 260. An audio
// folder that is too long falls through to the next source, whereas a setting that is too long
// ends the lookup with nothing.
TEST_F(SoundManagerTest, PathResolution) {
  const std::string start = "Audio\\StartUp.wav";
  const std::string program = "\\Storage\\Velomar\\";
  const std::string longFolder = "\\" + std::string(240, 'f') + "\\";  // 242 characters
  const std::string longName(270, 'n');
  const struct {
    const char* name;
    const char* audioFolder;  // null: none set
    std::string setting;      // Audio AudioDirectory
    std::string file;
    std::string expected;
  } cases[] = {
      {"program folder", nullptr, "", start, program + start},
      {"audio folder", "\\Storage\\Velomar\\res\\gb\\", "\\Other\\", start, "\\Storage\\Velomar\\res\\gb\\" + start},
      {"no separator is added", "\\Sounds", "", start, "\\Sounds" + start},
      {"setting", nullptr, "\\Other\\", start, "\\Other\\" + start},
      {"absolute name as it is", "\\Storage\\", "\\Other\\", "\\Card\\Beep.wav", "\\Card\\Beep.wav"},
      {"folder and name of 259 characters", longFolder.c_str(), "", std::string(17, 'x'), longFolder + std::string(17, 'x')},
      {"260 falls through to the setting", longFolder.c_str(), "\\Other\\", std::string(18, 'x'),
       "\\Other\\" + std::string(18, 'x')},
      {"260 falls through to the program folder", longFolder.c_str(), "", std::string(18, 'x'),
       program + std::string(18, 'x')},
      {"setting too long for the name", nullptr, longFolder, std::string(18, 'x'), "(none)"},
      {"program folder too long for the name", nullptr, "", longName, "(none)"},
      {"absolute name too long", nullptr, "", "\\" + longName, "(none)"},
      {"absolute name of 259 characters", nullptr, "", "\\" + std::string(258, 'a'), "\\" + std::string(258, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The manager and the store are shared by all cases, so both sources are written each time;
    // null and the empty string undo what the previous case set.
    manager_->SetAudioDirectory(c.audioFolder);
    SetAudioDirectorySetting(c.setting);
    const std::string resolved = Resolve(c.file);
    EXPECT_EQ(resolved, c.expected);
    EXPECT_LT(resolved.size(), SoundManager::kPathCapacity);
  }
}

TEST_F(SoundManagerTest, PlayWaveQueuesWavFilesWhileEnabled) {
  const std::string host = ce::MapDevicePath(u"\\Storage\\Velomar\\Audio\\StartUp.wav");
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  soundtest::WriteFile(host, soundtest::WavFile(22050, 16, 1, soundtest::Samples16(10, 3)));

  EXPECT_EQ(manager_->PlayWave("Audio\\StartUp.wav", 9000, true), 1);
  EXPECT_EQ(manager_->PlayWave("Audio\\startup.wav", 9000, true), 1);  // found regardless of case
  // A result of 1 means that a loader accepted the name, not that sound was queued: the three
  // accepted calls leave only two buffers on the device.
  EXPECT_EQ(manager_->PlayWave("Audio\\Missing.wav", 9000, true), 1);  // a loader took it
  EXPECT_EQ(manager_->PlayWave("Audio\\StartUp.mp3", 9000, true), 0);
  EXPECT_EQ(manager_->PlayWave(nullptr, 9000, true), 0);
  ASSERT_EQ(device_.WrittenBuffers().size(), 2u);
  EXPECT_EQ(device_.WrittenBuffers()[0].instance, 0u);

  // Through this interface the same file is played with a fourth argument and arrives as instance
  // 1 instead of 0.
  SoundPlayer& player = *manager_;
  EXPECT_EQ(player.PlayWave("Audio\\StartUp.wav", 9000, true, 77), 1);
  ASSERT_EQ(device_.WrittenBuffers().size(), 3u);
  EXPECT_EQ(device_.WrittenBuffers()[2].instance, 1u);  // the second interface's category

  manager_->Disable();
  EXPECT_FALSE(manager_->IsEnabled());
  EXPECT_EQ(manager_->PlayWave("Audio\\StartUp.wav", 9000, true), 0);
  EXPECT_EQ(player.PlayWave("Audio\\StartUp.wav", 9000, true, 0), 0);
  EXPECT_EQ(manager_->Speak("Links abbiegen", 16000, true), 0);
  // Still three: calls made while disabled are dropped and do not play later, so enabling again
  // adds only the new one.
  EXPECT_EQ(device_.WrittenBuffers().size(), 3u);
  manager_->Enable();
  EXPECT_EQ(manager_->PlayWave("Audio\\StartUp.wav", 9000, true), 1);
  EXPECT_EQ(device_.WrittenBuffers().size(), 4u);
  // Speech is refused even while enabled, since no voice is loaded; the 0 above therefore does not
  // come from the disabled flag alone.
  EXPECT_EQ(manager_->Speak("Links abbiegen", 16000, true), 0);
}

TEST_F(SoundManagerTest, VolumeInterfaceAndSpeechWithoutAnEngine) {
  LevelSource& volume = *manager_;
  // Zero here does not mean muted: the previous test gets buffers to the device without ever
  // setting a value.
  EXPECT_EQ(volume.GetValue(), 0);
  volume.SetValue(0, 0);  // voice muted
  volume.SetMuteDelay(0);
  const std::string host = ce::MapDevicePath(u"\\Beep.wav");
  soundtest::WriteFile(host, soundtest::WavFile(22050, 16, 1, soundtest::Samples16(10, 3)));
  EXPECT_EQ(manager_->PlayWave("\\Beep.wav", 16000, true), 1);
  // A muted sound is accepted but dropped. It is not held back either, because after the volume is
  // raised the device has one buffer and not two.
  EXPECT_TRUE(device_.WrittenBuffers().empty());
  volume.SetValue(0, 0x8000);
  EXPECT_EQ(manager_->PlayWave("\\Beep.wav", 16000, true), 1);
  ASSERT_EQ(device_.WrittenBuffers().size(), 1u);
  EXPECT_EQ(device_.WrittenBuffers()[0].volume, 0x8000u);

  EXPECT_FALSE(manager_->IsTtsAvailable());
  EXPECT_FALSE(manager_->LoadTtsLingware(String(u"\\Storage\\Velomar\\TTS\\")));
}

// The factory is set after SetUp has already called Init, so the manager is made on request. The
// casts matter because each base of the one object can have its own address; comparing after the
// cast shows that all three getters return the same manager.
TEST_F(SoundManagerTest, TheFactoryMakesTheManagerWithAllThreeInterfaces) {
  AppServices::SetSoundManagerFactory(&MakeSoundManager);
  AppServices* services = AppServices::Get();
  SoundService* service = services->GetSoundManager();
  ASSERT_NE(service, nullptr);
  auto* manager = dynamic_cast<SoundManager*>(service);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(services->GetSoundPlayer(), static_cast<SoundPlayer*>(manager));
  EXPECT_EQ(services->GetVolumeControl(), static_cast<LevelSource*>(manager));
  // TearDown calls Shutdown again, so it has to bear a second call. The factory is static and
  // would otherwise stay set for later tests.
  services->Shutdown();
  AppServices::SetSoundManagerFactory(nullptr);
}

}  // namespace
