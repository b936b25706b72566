/*
 * Decides whether the host can play sound, from a probe of environment values and paths.
 * HasSoundDevice goes from cheap hints to file lookups: a set driver or server name, then a sound
 * server's socket in the runtime folder, then the card list and the device nodes. The first hit
 * ends the search.
 */
#include "platform/SoundDevices.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ce {

namespace {

namespace fs = std::filesystem;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The card list holds a line per card (" 0 [PCH ]: HDA-Intel - ..."), or "--- no soundcards ---".
bool CardListed(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] >= '0' && line[first] <= '9') return true;
  }
  return false;
}

bool PlaybackNode(const std::string& folder) {
  std::error_code error;
  // A missing or unreadable folder sets the error, so the loop ends and the answer is false
  // instead of an exception.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Matches pcmC0D0p, a playback node, but not pcmC0D0c, which captures.
    if (name.rfind("pcm", 0) == 0 && !name.empty() && name.back() == 'p') return true;
  }
  return false;
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

}  // namespace

SoundDeviceProbe SoundDeviceProbe::FromEnvironment() {
  SoundDeviceProbe probe;
  probe.audioDriver = Environment("SDL_AUDIODRIVER");
  probe.pulseServer = Environment("PULSE_SERVER");
  probe.runtimeDir = Environment("XDG_RUNTIME_DIR");
  return probe;
}

bool HasSoundDevice(const SoundDeviceProbe& probe) {
  if (!probe.audioDriver.empty() || !probe.pulseServer.empty()) return true;
  if (!probe.runtimeDir.empty()) {
    const fs::path runtime(probe.runtimeDir);
    if (Exists(runtime / "pulse" / "native") || Exists(runtime / "pipewire-0")) return true;
  }
  return CardListed(probe.cardList) || PlaybackNode(probe.soundFolder);
}

}  // namespace ce
