// A sound file of any content through the WAV loader, as the sound manager plays it: read from the
// device, decoded plain or compressed, with and without the lead-in, and queued on a player whose
// device finishes every buffer at once. A decoded sound never claims more bytes than it holds.
#include <cstdlib>
#include <vector>

#include "foundation/File.h"
#include "fuzz/FuzzTargets.h"
#include "platform/Clock.h"
#include "platform/TestDeviceRoot.h"
#include "platform/WaveOutTestDevice.h"
#include "voice/sound/SoundBuffer.h"
#include "voice/sound/WavLoader.h"
#include "voice/sound/WaveOutPlayer.h"

int FuzzWavFile(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  WavLoader loader;
  for (bool leadIn : {false, true}) {
    auto buffer = loader.Decode(bytes, leadIn);
    if (buffer != nullptr && buffer->GetLength() > 2 * WavLoader::kMaxSoundBytes) std::abort();
  }

  const ce::TestDeviceRoot root;
  const ce::TestClock clock;
  ce::WaveOutTestDevice device;
  device.SetAutoFinish(true);
  const String path(u"\\sound.wav");
  {
    File file(path);
    std::uint32_t written = 0;
    if (file.Open() != kStreamOk || (size > 0 && file.Write(data, static_cast<std::uint32_t>(size), written) != kStreamOk)) {
      return 0;
    }
  }
  WaveOutPlayer player(nullptr);
  loader.SetTarget(&player);
  loader.Play(path, 0, 16000, false);
  loader.Play(path, 1, 16000, true);
  player.OnPumpTimer();
  player.OnPumpTimer();
  return 0;
}
