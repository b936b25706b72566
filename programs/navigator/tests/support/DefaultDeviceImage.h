// The default device image of the whole-program tests, made as scripts/prepare-device-image.sh
// makes it for ./run.sh: the program in \Storage\Velomar, the default skin from the skin
// generator, the compiled map in its MapRegions folder, a storage card "SD" with its tracks folder
// and the engine's position trace folder; and settings a test writes into the image before the
// program runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/SettingsStore.h"
#include "platform/Paths.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "support/ProgramRun.h"
#include "support/SetUpDevice.h"

// Makes the image in `image` (a new folder), prepared as set up unless a test of the start-up
// screens asks for a fresh one; false when the skin generator or the settings failed.
inline bool MakeDefaultDeviceImage(const std::filesystem::path& image, const std::vector<std::uint8_t>& map,
                                   bool setUp = true) {
  const std::filesystem::path program = image / "Storage" / "Velomar";
  std::filesystem::create_directories(program / "MapRegions");
  std::filesystem::create_directories(image / "SD" / "tracks");
  std::filesystem::create_directories(image / "Storage" / "Settings" / "Navigation" / "PositionTrace");
  std::ofstream(image / ".storagecards") << "SD\n";
  std::filesystem::create_symlink(VELOMAR_APP_PROGRAM, program / "VelomarApp.exe");
  std::ofstream(program / "MapRegions" / "neubrandenburg.psf", std::ios::binary)
      .write(reinterpret_cast<const char*>(map.data()), static_cast<std::streamsize>(map.size()));
  const bool skin = CopyDefaultSkin(program);
  return skin && (!setUp || PrepareSetUpDevice(image));
}

// Reads or writes the image's settings where the program keeps them: in the settings file of its
// flash folder (Settings\Navigation), which the program's settings store reads at its start and
// writes when it saves. The store runs on the image as device root; the calling process's device
// root is restored afterwards.
inline bool WriteImageSettings(const std::filesystem::path& image, const std::function<bool(SettingsStore&)>& write) {
  const std::string previous = ce::GetDeviceRoot();
  ce::SetDeviceRoot(image.string());
  std::filesystem::create_directories(image / "Storage" / "Settings" / "Navigation");
  bool written = false;
  {
    SettingsStore store(String(u"Velomar"), String(u"\\Storage\\Settings\\Navigation\\"), nullptr);
    written = write(store);
    store.Flush();
  }
  ce::SetDeviceRoot(previous);
  return written && std::filesystem::exists(image / "Storage" / "Settings" / "Navigation" / "Velomar.reg");
}

// The image's settings file as narrow text: the file is UTF-16 with ASCII contents, so the zero
// bytes are dropped. Empty when it cannot be read.
inline std::string ImageSettingsFileText(const std::filesystem::path& image) {
  std::ifstream in(image / "Storage" / "Settings" / "Navigation" / "Velomar.reg", std::ios::binary);
  std::string text;
  for (std::istreambuf_iterator<char> at(in), end; at != end; ++at) {
    if (*at != '\0') text += *at;
  }
  return text;
}

// The start chime in the language's audio folder, as ./run.sh writes it; false when the WAV
// writer failed.
inline bool AddStartChime(const std::filesystem::path& image) {
  const std::filesystem::path audio = image / "Storage" / "Velomar" / "res" / "gb" / "Audio";
  std::filesystem::create_directories(audio);
  return RunProgram({WAVGEN_PATH, "--chime", (audio / "StartUp.wav").string()}, {}, 60) == 0;
}
// The same text, for finding a value line such as "\"Name\"=dword:00000001".
inline std::string ImageSettingsText(const std::filesystem::path& image) { return ImageSettingsFileText(image); }
