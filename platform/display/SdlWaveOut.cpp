#include "platform/display/SdlWaveOut.h"

#include <SDL.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/SoundDevices.h"

namespace ce::display {

namespace {

// SDL's audio subsystem, opened once for the process (its own count of users in SDL). Without a
// sound device it is not tried at all: the wave-out layer says so once and plays into the sound log.
bool OpenAudioSubsystem() {
  static const bool ok = [] {
    if (!HasSoundDevice(SoundDeviceProbe::FromEnvironment())) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    std::fprintf(stderr, "sound: %s\n", SDL_GetError());
    return false;
  }();
  return ok;
}

class SdlStream : public WaveOutBackend {
 public:
  ~SdlStream() override { Close(); }

  bool Open(const WAVEFORMATEX& format, DWORD_PTR) override {
    if (!OpenAudioSubsystem()) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.nSamplesPerSec);
    want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.nChannels);
    want.samples = 1024;
    want.callback = &SdlStream::Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      std::fprintf(stderr, "sound: %s\n", SDL_GetError());
      return false;
    }
    eightBit_ = format.wBitsPerSample == 8;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool Write(WAVEHDR* header) override {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(header);
    return true;
  }

  bool Reset() override {
    std::lock_guard<std::mutex> guard(mutex_);
    for (WAVEHDR* header : queue_) SetWaveHeaderDone(header);
    queue_.clear();
    offset_ = 0;
    return true;
  }

  void Close() override {
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);  // returns once the audio thread has stopped calling Fill
      device_ = 0;
    }
  }

  void SetVolume(DWORD effective, DWORD, DWORD) override {
    std::lock_guard<std::mutex> guard(mutex_);
    volume_ = effective;
  }

 private:
  // SDL's audio thread: copies the headers' bytes in writing order at the stream's volume.
  static void Fill(void* self, Uint8* out, int length) {
    static_cast<SdlStream*>(self)->FillBuffer(out, static_cast<std::size_t>(length));
  }
  void FillBuffer(Uint8* out, std::size_t length) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::size_t at = 0;
    while (at < length && !queue_.empty()) {
      WAVEHDR* header = queue_.front();
      const std::size_t take = std::min<std::size_t>(length - at, header->dwBufferLength - offset_);
      Scale(reinterpret_cast<const Uint8*>(header->lpData) + offset_, out + at, take);
      at += take;
      offset_ += take;
      if (offset_ >= header->dwBufferLength) {
        SetWaveHeaderDone(header);
        queue_.pop_front();
        offset_ = 0;
      }
    }
    std::memset(out + at, eightBit_ ? 0x80 : 0, length - at);
  }
  void Scale(const Uint8* from, Uint8* to, std::size_t bytes) const {
    if (eightBit_) {
      for (std::size_t i = 0; i < bytes; ++i) {
        to[i] = static_cast<Uint8>(128 + (static_cast<int>(from[i]) - 128) * static_cast<long>(volume_) / 0xFFFF);
      }
      return;
    }
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
      const auto sample = static_cast<Sint16>(from[i] | (from[i + 1] << 8));
      const auto scaled = static_cast<Uint16>(static_cast<Sint16>(sample * static_cast<long>(volume_) / 0xFFFF));
      to[i] = static_cast<Uint8>(scaled);
      to[i + 1] = static_cast<Uint8>(scaled >> 8);
    }
    if (bytes % 2 != 0) to[bytes - 1] = from[bytes - 1];  // half a sample at a buffer's edge
  }

  SDL_AudioDeviceID device_ = 0;
  bool eightBit_ = false;
  std::mutex mutex_;
  std::deque<WAVEHDR*> queue_;
  std::size_t offset_ = 0;  // bytes of the first header already played
  DWORD volume_ = 0xFFFF;
};

}  // namespace

std::unique_ptr<WaveOutBackend> MakeSdlWaveOut() { return std::make_unique<SdlStream>(); }

}  // namespace ce::display
