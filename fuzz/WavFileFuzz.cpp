// A sound file of any content through the WAV loader, as the sound manager plays it: read from the
// device, decoded plain or compressed, with and without the lead-in, and queued on a player whose
// device finishes every buffer at once. A decoded sound never claims more bytes than it holds.
// Each input is decoded a second time compressed by the harness (fuzz/dictionaries/wav_file.dict
// gives the fuzzer the header's words).
#include <cstdlib>
#include <vector>

#include "foundation/File.h"
#include "foundation/ZlibGrowing.h"
#include "fuzz/FuzzTargets.h"
#include "platform/Clock.h"
#include "platform/TestDeviceRoot.h"
#include "platform/WaveOutTestDevice.h"
#include "voice/sound/SoundBuffer.h"
#include "voice/sound/WavLoader.h"
#include "voice/sound/WaveOutPlayer.h"

namespace {

// The input as the compressed form stores it (its length, then a zlib stream of it), so that a
// plain file the fuzzer makes reaches the header reader through the inflater too: mutated zlib
// streams themselves almost never inflate to anything.
std::vector<std::uint8_t> Compressed(const std::vector<std::uint8_t>& plain) {
  std::uint8_t* packed = nullptr;
  std::uint32_t packedSize = 0;
  std::vector<std::uint8_t> file;
  if (zlib_growing::Compress(packed, packedSize, plain.data(), static_cast<std::uint32_t>(plain.size())) == 0) {
    const auto length = static_cast<std::uint32_t>(plain.size());
    file = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    file.insert(file.end(), packed, packed + packedSize);
  }
  std::free(packed);
  return file;
}

}  // namespace

int FuzzWavFile(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  WavLoader loader;
  for (const std::vector<std::uint8_t>& file : {bytes, Compressed(bytes)}) {
    for (bool leadIn : {false, true}) {
      auto buffer = loader.Decode(file, leadIn);
      if (buffer != nullptr && buffer->GetLength() > 2 * WavLoader::kMaxSoundBytes) std::abort();
    }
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
