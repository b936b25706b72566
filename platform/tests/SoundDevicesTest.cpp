// Whether a window's sound may be tried: a sound server, an ALSA card or the user's own choice of
// driver counts; a machine with none of them (a container, a CI runner) has no sound device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/SoundDevices.h"

namespace {

namespace fs = std::filesystem;

// Points every path of a probe at a folder of its own, so what the host machine has installed
// cannot decide a result. SetUp makes that folder empty, Bare describes it as a machine without
// sound, and a case then adds one thing through Write or by setting a probe field.
class SoundDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart; clearing first drops
    // what an earlier process with the same id left.
    folder_ = fs::temp_directory_path() / ("velomar-sound-devices-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "run");
    fs::create_directories(folder_ / "snd");
  }
  void TearDown() override { fs::remove_all(folder_); }

 public:
  // Creates the parent folders too, as "pulse/native" lies in one that SetUp does not make. The
  // stream is a temporary, so the file is closed before the probe is examined. Sockets and device
  // nodes are plain files here.
  static void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // "cards" is only named, not created, so a case that writes no list runs with the file missing.
  ce::SoundDeviceProbe Bare() const {
    ce::SoundDeviceProbe probe;
    probe.runtimeDir = (folder_ / "run").string();
    probe.cardList = (folder_ / "cards").string();
    probe.soundFolder = (folder_ / "snd").string();
    return probe;
  }

 protected:
  fs::path folder_;
};

TEST_F(SoundDevicesTest, ADeviceIsAServerACardOrTheUsersChoice) {
  struct Case {
    const char* name;
    void (*arrange)(SoundDevicesTest&, ce::SoundDeviceProbe&);
    bool device;
  } cases[] = {
      {"nothing at all", [](SoundDevicesTest&, ce::SoundDeviceProbe&) {}, false},
      {"a card list without cards",
       [](SoundDevicesTest& t, ce::SoundDeviceProbe& p) { t.Write(p.cardList, "--- no soundcards ---\n"); }, false},
      {"only a control node", [](SoundDevicesTest& t, ce::SoundDeviceProbe& p) { t.Write(p.soundFolder + "/controlC0", ""); },
       false},
      {"a capture node only", [](SoundDevicesTest& t, ce::SoundDeviceProbe& p) { t.Write(p.soundFolder + "/pcmC0D0c", ""); },
       false},
      {"a listed card",
       [](SoundDevicesTest& t, ce::SoundDeviceProbe& p) {
         // The same file as in the case without cards; only its text differs, so a list that
         // merely exists must not count.
         t.Write(p.cardList, " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n                      HDA Intel PCH at 0xf7f10000\n");
       },
       true},
      {"a playback node", [](SoundDevicesTest& t, ce::SoundDeviceProbe& p) { t.Write(p.soundFolder + "/pcmC0D0p", ""); },
       true},
      {"a PulseAudio socket", [](SoundDevicesTest& t, ce::SoundDeviceProbe& p) { t.Write(p.runtimeDir + "/pulse/native", ""); },
       true},
      {"a PipeWire socket", [](SoundDevicesTest& t, ce::SoundDeviceProbe& p) { t.Write(p.runtimeDir + "/pipewire-0", ""); },
       true},
      {"a named server", [](SoundDevicesTest&, ce::SoundDeviceProbe& p) { p.pulseServer = "tcp:10.0.0.2"; }, true},
      {"a driver chosen by hand", [](SoundDevicesTest&, ce::SoundDeviceProbe& p) { p.audioDriver = "dummy"; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework runs SetUp once for the whole test, so each case renews the folder by hand.
    // Otherwise the card list of one case would make the later playback and socket cases pass by
    // themselves.
    TearDown();
    SetUp();
    ce::SoundDeviceProbe probe = Bare();
    c.arrange(*this, probe);
    EXPECT_EQ(ce::HasSoundDevice(probe), c.device);
  }
}

}  // namespace
