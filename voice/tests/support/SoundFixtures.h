// What the sound tests share: WAV files built in code, an audio-manager proxy whose answers the
// test scripts, and a playback listener that records its calls.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "foundation/OutputSwitch.h"
#include "foundation/audiomanager_src/core/AmMessageWaiter.h"
#include "foundation/audiomanager_src/core/AmProxyBase.h"

class WaveOutPlayer;

namespace soundtest {

// A canonical 44-byte-header WAV file holding `data` as its samples (the WAV writer's).
std::vector<std::uint8_t> WavFile(std::uint32_t samplesPerSec, std::uint16_t bits, std::uint16_t channels,
                                  const std::vector<std::uint8_t>& data);
// 16-bit mono samples, all of the value.
std::vector<std::uint8_t> Samples16(std::size_t count, std::int16_t value);
// The compressed form: the unpacked length, then the zlib stream of `plain`.
std::vector<std::uint8_t> Compressed(const std::vector<std::uint8_t>& plain, std::uint32_t statedLength);
// Writes bytes to a host file.
void WriteFile(const std::string& hostPath, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& hostPath);

// A sink WAV file read back: its 16-bit samples (empty when it is not one).
std::vector<std::int16_t> SinkSamples(const std::string& hostPath);

// Pumps the player as its timer would until it is idle; false when it did not get there within
// 10 s.
bool PlayOut(WaveOutPlayer& player);

class RecordingListener : public PlaybackListener {
 public:
  int On() override {
    calls.push_back("start");
    return 0;
  }
  int Off() override {
    calls.push_back("end");
    return 0;
  }
  void SetEnabled(std::uint8_t) override {}
  std::vector<std::string> calls;
};

// The audio manager as the player sees it through its proxy. Messages are codes of
// AmMessageWaiter; a focus request can be answered with a queued message.
class FakeAmProxy : public AmProxyBase {
 public:
  class Waiter : public AmMessageWaiter {
   public:
    explicit Waiter(FakeAmProxy& proxy) : proxy_(proxy) {}
    bool Wait(int* code, std::int32_t ms) override {
      proxy_.calls.push_back("wait " + std::to_string(ms));
      if (proxy_.messages.empty()) return false;
      *code = proxy_.messages.front();
      proxy_.messages.pop_front();
      return true;
    }

   private:
    FakeAmProxy& proxy_;
  };

  int GetRegistrationState() override { return registered ? 1 : -1; }
  bool IsRegistered() override { return registered; }
  std::int32_t GetChannelValue() override { return channelValue; }
  bool RequestAudioFocus() override {
    calls.push_back("request");
    if (answerRequest) messages.push_back(AmMessageWaiter::kVolumeChanged);
    return true;
  }
  bool ReleaseAudioFocus() override {
    calls.push_back("release");
    return true;
  }
  AmMessageWaiter* GetMessageWaiter() override { return &waiter_; }

  bool registered = true;
  std::int32_t channelValue = 100;
  bool answerRequest = true;  // a request is answered with volume changed
  std::deque<int> messages;
  std::vector<std::string> calls;

 private:
  Waiter waiter_{*this};
};

}  // namespace soundtest
