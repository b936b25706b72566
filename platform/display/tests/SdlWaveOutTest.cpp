// The windowed programs' wave output on SDL2's dummy audio driver: written headers are played in
// order and marked done, and a reset finishes the rest at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/WaveOut.h"
#include "platform/display/SdlWaveOut.h"

namespace {

bool BecomesDone(const ce::WAVEHDR& header, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!ce::WaveHeaderDone(&header)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SdlWaveOutTest, HeadersArePlayedInOrderAndMarkedDone) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::unique_ptr<ce::WaveOutBackend> stream = ce::display::MakeSdlWaveOut();
  const ce::WAVEFORMATEX format{ce::WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  ASSERT_TRUE(stream->Open(format, 0));
  stream->SetVolume(0x8000, 0x80008000u, 0xFFFFFFFFu);
  std::vector<std::int16_t> samples(2205, 1000);  // 100 ms each
  ce::WAVEHDR first{reinterpret_cast<char*>(samples.data()), 4410, 0, 0, 0, 0, nullptr, 0};
  ce::WAVEHDR second = first;
  ce::WAVEHDR third = first;
  ASSERT_TRUE(stream->Write(&first));
  ASSERT_TRUE(stream->Write(&second));
  EXPECT_TRUE(BecomesDone(first, 60000));  // the minute guards against a hang
  EXPECT_TRUE(BecomesDone(second, 60000));
  ASSERT_TRUE(stream->Write(&third));
  EXPECT_TRUE(stream->Reset());
  EXPECT_TRUE(ce::WaveHeaderDone(&third));
  stream->Close();
  EXPECT_EQ(samples[0], 1000);  // scaled on the way out, never in the caller's buffer
}

}  // namespace
