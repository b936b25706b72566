// The WAV writer's files read back through the program's WAV loader; the start chime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tools/wavgen/WavWriter.h"
#include "voice/sound/SoundBuffer.h"
#include "voice/sound/WavLoader.h"

namespace {

// The cases cover both sample widths, stereo, and an empty data chunk, which must still decode to
// a buffer.
TEST(WavWriterTest, FilesReadBackThroughTheLoader) {
  const struct {
    WavFormat format;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {{22050, 16, 1}, {1, 2, 3, 4, 5, 6}},
      {{11025, 8, 1}, {0x80, 0x90, 0x70}},
      {{44100, 16, 2}, {9, 8, 7, 6}},
      {{8000, 8, 1}, {}},
  };
  WavLoader loader;
  for (const auto& c : cases) {
    // The rates differ between the cases, so the rate in a failure message tells which case
    // failed.
    SCOPED_TRACE(c.format.samplesPerSec);
    const std::vector<std::uint8_t> file = EncodeWav(c.format, c.data);
    ASSERT_EQ(file.size(), 44 + c.data.size());
    auto buffer = loader.Decode(file, false);
    // An ASSERT, because the lines below dereference the buffer.
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer->GetData(), buffer->GetData() + buffer->GetLength()), c.data);
    EXPECT_EQ(buffer->GetSamplesPerSec(), c.format.samplesPerSec);
    EXPECT_EQ(buffer->GetBitsPerSample(), c.format.bitsPerSample);
    EXPECT_EQ(buffer->GetChannels(), c.format.channels);
    const ce::WAVEFORMATEX format = buffer->ToWaveFormat();
    EXPECT_EQ(format.nBlockAlign, c.format.channels * c.format.bitsPerSample / 8);
    // For the stereo case the block is 4 bytes, so 44100 * 4 = 176400 bytes per second.
    EXPECT_EQ(format.nAvgBytesPerSec, c.format.samplesPerSec * format.nBlockAlign);
  }
}

TEST(WavWriterTest, StartChimeIsShortLoudEnoughAndEndsInSilence) {
  const std::vector<std::int16_t> chime = StartChime(22050);
  EXPECT_EQ(chime.size(), 5512u + 8820u);  // 250 ms and 400 ms
  int peak = 0;
  // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
  for (std::int16_t sample : chime) peak = std::max(peak, std::abs(static_cast<int>(sample)));
  EXPECT_GT(peak, 8000);
  EXPECT_LT(peak, 32767);  // never clipped
  EXPECT_LE(std::abs(static_cast<int>(chime.front())), 1);  // no click at either end
  // The last sample lies one step before the note's end, where the linear fade is 1/8820 and not
  // yet zero, hence a tolerance.
  EXPECT_LE(std::abs(static_cast<int>(chime.back())), 64);
}

}  // namespace
