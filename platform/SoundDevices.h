// Whether the machine has a sound output a window's sound can be opened on: a sound server (its
// address given, or its socket in the user's runtime folder), an ALSA sound card, or an audio
// driver named for SDL by hand. Without one, SDL's ALSA back end would print a dozen errors of the
// ALSA library on every try and still fail; the program asks first and stays quiet.
#pragma once

#include <string>

namespace ce {

struct SoundDeviceProbe {
  std::string audioDriver;  // SDL_AUDIODRIVER: the user's own choice counts as a device
  std::string pulseServer;  // PULSE_SERVER
  std::string runtimeDir;   // XDG_RUNTIME_DIR, where the sound servers keep their sockets
  std::string cardList = "/proc/asound/cards";
  std::string soundFolder = "/dev/snd";

  // The probe of this process's environment and machine.
  static SoundDeviceProbe FromEnvironment();
};

bool HasSoundDevice(const SoundDeviceProbe& probe);

}  // namespace ce
