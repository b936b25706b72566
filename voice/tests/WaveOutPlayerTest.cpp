// The wave-out player on the platform's test device, with a scripted audio manager and the test
// clock: order, runs, categories, expiry, hung buffers, mute delay, focus and volumes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/WaveOut.h"
#include "platform/WaveOutTestDevice.h"
#include "support/SoundFixtures.h"
#include "voice/sound/SoundBuffer.h"
#include "voice/sound/WaveOutPlayer.h"

namespace {

using soundtest::FakeAmProxy;
using Strings = std::vector<std::string>;

constexpr std::uint32_t kVoiceValidity = 16000;

class WaveOutPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }

  // A new player on a device at full volume, with a new audio-manager proxy (absent).
  void Restart() {
    player_.reset();
    device_.SetFailures({});
    ce::ResetWaveOut();
    listener_.calls.clear();
    proxy_ = new FakeAmProxy;
    proxy_->registered = false;
    player_ = std::make_unique<WaveOutPlayer>(proxy_);
    player_->SetPlaybackListener(&listener_);
  }

  // A buffer whose first sample byte is `marker`.
  static SoundBuffer* Buffer(std::uint8_t marker, std::int16_t category = 0, bool start = true,
                             std::uint32_t validity = kVoiceValidity, std::uint32_t rate = 22050, std::uint16_t bits = 16) {
    const std::uint32_t length = 200;
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[length]());
    data[0] = marker;
    const std::uint16_t block = static_cast<std::uint16_t>(bits / 8);
    const std::uint8_t format[16] = {1, 0, 1, 0,
                                     static_cast<std::uint8_t>(rate), static_cast<std::uint8_t>(rate >> 8),
                                     static_cast<std::uint8_t>(rate >> 16), 0,
                                     static_cast<std::uint8_t>(rate * block), static_cast<std::uint8_t>((rate * block) >> 8),
                                     static_cast<std::uint8_t>((rate * block) >> 16), 0,
                                     static_cast<std::uint8_t>(block), 0, static_cast<std::uint8_t>(bits), 0};
    auto* buffer = new SoundBuffer(std::move(data), length, format);
    buffer->category = category;
    buffer->startFlag = start ? 1 : 0;
    buffer->validity = validity;
    return buffer;
  }

  std::vector<int> Written() const {
    std::vector<int> markers;
    for (const auto& written : device_.WrittenBuffers()) markers.push_back(written.bytes[0]);
    return markers;
  }
  // The device's calls without the writes.
  Strings DeviceCalls() const {
    Strings calls;
    for (const std::string& call : device_.Calls()) {
      if (call.rfind("write", 0) != 0) calls.push_back(call);
    }
    return calls;
  }
  static ce::DWORD DeviceVolume() {
    ce::DWORD volume = 0;
    ce::waveOutGetVolume(nullptr, &volume);
    return volume;
  }
  void Tick(std::uint64_t ms) {
    clock_.Advance(ms);
    player_->OnPumpTimer();
  }
  void FinishAndPump() {
    device_.FinishAll();
    player_->OnPumpTimer();
  }

  ce::TestClock clock_;
  ce::WaveOutTestDevice device_;
  // Destroyed first: the player still calls the device.
  soundtest::RecordingListener listener_;
  FakeAmProxy* proxy_ = nullptr;  // the player's
  std::unique_ptr<WaveOutPlayer> player_;
};

TEST_F(WaveOutPlayerTest, StartFlagStartsWhatWaitsAndTheTimerFeedsARunningRun) {
  player_->Enqueue(Buffer(1, 0, false));
  player_->Enqueue(Buffer(2, 0, false));
  EXPECT_TRUE(Written().empty());
  EXPECT_FALSE(player_->IsPlaying());  // the timer does not pump before anything started
  player_->OnPumpTimer();
  EXPECT_TRUE(Written().empty());

  player_->Enqueue(Buffer(3, 0, true));
  EXPECT_EQ(Written(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(player_->IsDeviceOpen());

  // While the run plays, a phrase without the start flag goes out with the next timer pump.
  player_->Enqueue(Buffer(4, 0, false));
  EXPECT_EQ(Written().size(), 3u);
  player_->OnPumpTimer();
  EXPECT_EQ(Written(), (std::vector<int>{1, 2, 3, 4}));

  FinishAndPump();
  EXPECT_FALSE(player_->IsDeviceOpen());
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_EQ(listener_.calls, (Strings{"start", "end"}));
  EXPECT_EQ(DeviceCalls(), (Strings{"open 22050/16/1 #0", "close"}));
}

TEST_F(WaveOutPlayerTest, AnotherCategoryOrFormatWaitsUntilTheRunHasClosed) {
  player_->Enqueue(Buffer(1, 0));
  player_->Enqueue(Buffer(2, 1));                    // the second play interface
  player_->Enqueue(Buffer(3, 1, true, kVoiceValidity, 11025, 8));  // and another format behind it
  EXPECT_EQ(Written(), (std::vector<int>{1}));
  player_->OnPumpTimer();
  EXPECT_EQ(Written(), (std::vector<int>{1}));

  FinishAndPump();  // the voice run ends; the category-1 run opens in the same pump
  EXPECT_EQ(Written(), (std::vector<int>{1, 2}));
  FinishAndPump();
  EXPECT_EQ(Written(), (std::vector<int>{1, 2, 3}));
  FinishAndPump();
  EXPECT_EQ(DeviceCalls(), (Strings{"open 22050/16/1 #0", "close", "open 22050/16/1 #1", "close", "open 11025/8/1 #1",
                                    "close"}));
  // The listener hears of the voice run only: category 1 starts no amplifier.
  EXPECT_EQ(listener_.calls, (Strings{"start", "end", "end", "end"}));
}

TEST_F(WaveOutPlayerTest, MutedCategoryIsDroppedWithoutHoldingUpTheRest) {
  player_->SetVolume(1, 0);
  player_->Enqueue(Buffer(1, 1, false));
  player_->Enqueue(Buffer(2, 0, false));
  player_->Enqueue(Buffer(3, 1, true));
  EXPECT_EQ(Written(), (std::vector<int>{2}));
  EXPECT_EQ(player_->PendingCount(), 1u);  // 3 waits for the voice run to end, then goes
  FinishAndPump();
  EXPECT_EQ(Written(), (std::vector<int>{2}));
  EXPECT_EQ(player_->PendingCount(), 0u);
  EXPECT_EQ(DeviceCalls(), (Strings{"open 22050/16/1 #0", "close"}));
}

TEST_F(WaveOutPlayerTest, BuffersThatCannotBeWrittenExpireAndTheListenerHearsTheEnd) {
  struct Case {
    const char* name;
    ce::WaveOutTestDevice::Failures failures;
  } cases[] = {
      {"open fails", {.open = -1}},
      {"write fails", {.write = -1}},
      {"prepare fails", {.prepare = -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    device_.SetFailures(c.failures);
    player_->Enqueue(Buffer(1));
    EXPECT_EQ(player_->PendingCount(), 1u);
    Tick(kVoiceValidity);  // at its validity it is still offered
    EXPECT_EQ(player_->PendingCount(), 1u);
    const std::size_t before = listener_.calls.size();
    Tick(1);
    EXPECT_EQ(player_->PendingCount(), 0u);
    ASSERT_GT(listener_.calls.size(), before);
    EXPECT_EQ(listener_.calls.back(), "end");
    EXPECT_FALSE(player_->IsDeviceOpen());
    device_.SetFailures({});
  }
}

TEST_F(WaveOutPlayerTest, OpenAndWriteFailuresKeepTheBufferForTheNextPump) {
  struct Case {
    const char* name;
    ce::WaveOutTestDevice::Failures failures;
    int pumps;  // timer pumps until it is written
  } cases[] = {
      {"open fails twice", {.open = 2}, 2},
      {"write fails once", {.write = 1}, 1},
      {"prepare fails once", {.prepare = 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    device_.SetFailures(c.failures);
    const std::size_t before = device_.WrittenBuffers().size();
    player_->Enqueue(Buffer(7));
    player_->Enqueue(Buffer(8, 0, false));
    for (int i = 0; i < c.pumps; ++i) {
      EXPECT_EQ(device_.WrittenBuffers().size(), before) << i;
      EXPECT_FALSE(player_->IsDeviceOpen());  // a failed write closes the empty run again
      Tick(300);
    }
    ASSERT_EQ(device_.WrittenBuffers().size(), before + 2);
    EXPECT_EQ(device_.WrittenBuffers()[before].bytes[0], 7);
    FinishAndPump();
  }
}

TEST_F(WaveOutPlayerTest, HungBufferResetsTheStreamAndTheRestPlaysInOrder) {
  player_->Enqueue(Buffer(1, 0, false, 1000));
  player_->Enqueue(Buffer(2, 0, false));
  player_->Enqueue(Buffer(3, 0, true));
  EXPECT_EQ(Written(), (std::vector<int>{1, 2, 3}));
  Tick(1000);
  EXPECT_EQ(player_->PlayingCount(), 3u);  // within its validity
  Tick(1);
  // 1 is dropped, 2 and 3 go back ahead of what waits and play again in a new run.
  EXPECT_EQ(Written(), (std::vector<int>{1, 2, 3, 2, 3}));
  EXPECT_EQ(DeviceCalls(), (Strings{"open 22050/16/1 #0", "reset", "close", "open 22050/16/1 #0"}));
  FinishAndPump();
  EXPECT_EQ(player_->PlayingCount(), 0u);
  EXPECT_FALSE(player_->IsDeviceOpen());

  // A reset that fails leaves the buffer with the device; the next pump tries again.
  device_.ClearCalls();
  player_->Enqueue(Buffer(4, 0, true, 500));
  device_.SetFailures({.reset = 1});
  Tick(501);
  EXPECT_EQ(player_->PlayingCount(), 1u);
  Tick(300);
  EXPECT_EQ(player_->PlayingCount(), 0u);
  EXPECT_EQ(DeviceCalls(), (Strings{"open 22050/16/1 #0", "reset failed", "reset", "close"}));
}

TEST_F(WaveOutPlayerTest, MuteDelayOpensTheDeviceOnlyAfterItPassed) {
  struct Case {
    int delay;
    int pumpsBeforeOpen;  // 300 ms timer pumps
  } cases[] = {{600, 2}, {0, 0}, {1000, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    Restart();
    player_->SetMuteDelay(c.delay);
    player_->Enqueue(Buffer(1));
    for (int i = 0; i < c.pumpsBeforeOpen; ++i) {
      EXPECT_FALSE(player_->IsDeviceOpen()) << i;
      Tick(300);
    }
    EXPECT_TRUE(player_->IsDeviceOpen());
    EXPECT_EQ(listener_.calls, (Strings{"start"}));  // once, before the wait
    FinishAndPump();
    EXPECT_EQ(listener_.calls, (Strings{"start", "end"}));
  }
}

TEST_F(WaveOutPlayerTest, VolumesWithoutAnAudioManagerSetTheDeviceAndRestoreIt) {
  struct Case {
    const char* name;
    int entry;                 // category 0's volume; -2: never set
    ce::DWORD deviceBefore;    // the device volume before the run
    bool queryFails;
    ce::DWORD duringRun;       // the device volume while it plays
    ce::DWORD afterRun;
    ce::DWORD saved;
  } cases[] = {
      {"a volume", 0x4000, 0x80008000u, false, 0x40004000u, 0x80008000u, 0x80008000u},
      {"device at full", 0x1234, 0xFFFFFFFFu, false, 0x12341234u, 0xFFFFFFFEu, 0xFFFFFFFEu},
      {"query fails", 0x1234, 0x22222222u, true, 0x12341234u, 0x000F0000u, 0x000F0000u},
      {"entry -1: the device as it is", -1, 0x30003000u, false, 0x30003000u, 0x30003000u, 0xFFFFFFFFu},
      // Nothing was read, so nothing is written back (the first state's 0xF000 would have silenced
      // the right channel).
      {"never set", -2, 0x30003000u, false, 0x30003000u, 0x30003000u, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    ce::waveOutSetVolume(nullptr, c.deviceBefore);
    if (c.entry != -2) player_->SetVolume(0, c.entry);
    if (c.queryFails) device_.SetFailures({.volumeQuery = 1});
    player_->Enqueue(Buffer(1));
    ASSERT_TRUE(player_->IsDeviceOpen());
    EXPECT_EQ(DeviceVolume(), c.duringRun);
    EXPECT_EQ(player_->GetSavedVolume(), c.saved);
    FinishAndPump();
    EXPECT_EQ(DeviceVolume(), c.afterRun);
  }
}

TEST_F(WaveOutPlayerTest, VolumeChangedDuringARunApplies) {
  // Without an audio manager: a new setting of the open run's category sets the device.
  player_->SetVolume(0, -1);
  player_->Enqueue(Buffer(1));
  player_->SetVolume(1, 0x1000);  // another category: nothing now
  player_->SetVolume(-1, 0);       // no category: ignored
  EXPECT_EQ(DeviceVolume(), 0xFFFFFFFFu);
  player_->SetVolume(0, -1);  // -1 during a run means full scale
  EXPECT_EQ(DeviceVolume(), 0xFFFFFFFFu);
  player_->SetVolume(0, 0x2000);
  EXPECT_EQ(DeviceVolume(), 0x20002000u);
  FinishAndPump();
  EXPECT_EQ(DeviceVolume(), 0x20002000u);  // nothing was saved to restore
}

TEST_F(WaveOutPlayerTest, WithAnAudioManagerTheStreamVolumeIsCappedByTheChannel) {
  proxy_->registered = true;
  proxy_->channelValue = 50;
  player_->SetVolume(0, 0xFFFF);
  ce::waveOutSetVolume(nullptr, 0x10001000u);
  player_->Enqueue(Buffer(1));
  ASSERT_TRUE(player_->IsDeviceOpen());
  EXPECT_EQ(DeviceVolume(), 0xFFFFFFFFu);
  EXPECT_EQ(device_.EffectiveVolume(), 0x7FFF);  // 50 % of full scale

  // A volume-changed message mid-run changes the sound that is playing.
  proxy_->channelValue = 25;
  proxy_->messages.push_back(AmMessageWaiter::kVolumeChanged);
  player_->OnPumpTimer();
  EXPECT_EQ(device_.EffectiveVolume(), 0x3FFF);
  player_->SetVolume(0, 0x1000);  // below the cap
  EXPECT_EQ(device_.EffectiveVolume(), 0x1000);

  FinishAndPump();
  EXPECT_EQ(DeviceVolume(), 0xFFFFFFFFu);  // the audio manager's business: nothing restored
  EXPECT_EQ(proxy_->calls.back(), "release");
  EXPECT_EQ(player_->GetFocusState(), WaveOutPlayer::kNoFocus);
}

TEST_F(WaveOutPlayerTest, AudioFocusIsAskedForBeforeTheDeviceOpens) {
  struct Case {
    const char* name;
    bool answer;          // the request is answered with volume changed
    std::int32_t percent;
    Strings proxyCalls;   // during the first offer
    bool open;
    int focus;
  } cases[] = {
      {"granted", true, 80, {"wait 0", "request", "wait 30", "wait 0"}, true, WaveOutPlayer::kFocusGranted},
      {"no answer within 30 ms", false, 80, {"wait 0", "request", "wait 30"}, false, WaveOutPlayer::kFocusRequested},
      {"channel at 0 %", true, 0, {"wait 0", "request", "wait 30"}, false, WaveOutPlayer::kNoFocus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    proxy_->registered = true;
    proxy_->answerRequest = c.answer;
    proxy_->channelValue = c.percent;
    proxy_->messages.push_back(AmMessageWaiter::kOther);  // a stale message, discarded first
    player_->Enqueue(Buffer(1));
    Strings expected = c.proxyCalls;
    expected.insert(expected.begin(), "wait 0");  // the stale one
    EXPECT_EQ(proxy_->calls, expected);
    EXPECT_EQ(player_->IsDeviceOpen(), c.open);
    EXPECT_EQ(player_->GetFocusState(), c.focus);
  }

  // Still requested: the next pump waits again without asking again, and an answer opens.
  Restart();
  proxy_->registered = true;
  proxy_->answerRequest = false;
  player_->Enqueue(Buffer(1));
  proxy_->calls.clear();
  Tick(300);
  EXPECT_EQ(proxy_->calls, (Strings{"wait 30"}));
  proxy_->messages.push_back(AmMessageWaiter::kVolumeChanged);
  Tick(300);
  EXPECT_TRUE(player_->IsDeviceOpen());

  // A focus time-out during the run asks again.
  proxy_->calls.clear();
  proxy_->messages.push_back(AmMessageWaiter::kFocusTimeout);
  player_->OnPumpTimer();
  EXPECT_EQ(proxy_->calls, (Strings{"wait 0", "request", "wait 0"}));
}

TEST_F(WaveOutPlayerTest, ClearDropsWaitingAndPlayingBuffers) {
  player_->Enqueue(Buffer(1));
  player_->Enqueue(Buffer(2, 1));
  player_->Clear();
  EXPECT_EQ(player_->PendingCount(), 0u);
  EXPECT_EQ(player_->PlayingCount(), 0u);
  player_->OnPumpTimer();
  EXPECT_FALSE(player_->IsDeviceOpen());
}

TEST_F(WaveOutPlayerTest, DestroyingThePlayerMidRunStopsAndRestores) {
  player_->SetVolume(0, 0x1000);
  ce::waveOutSetVolume(nullptr, 0x50005000u);
  player_->Enqueue(Buffer(1));
  player_->Enqueue(Buffer(2, 1));
  player_.reset();
  EXPECT_EQ(device_.OpenStreams(), 0);
  EXPECT_EQ(DeviceVolume(), 0x50005000u);
  EXPECT_EQ(listener_.calls, (Strings{"start", "end"}));
}

// Buffers queued just before the tick count passes 2^31 must not expire at once.
TEST(WaveOutPlayerClockTest, ValidityHoldsAcrossTheSignBoundaryOfTheTickCount) {
  ce::TestClock clock(0x7FFFFF00u);
  ce::WaveOutTestDevice device;
  device.SetFailures({.open = -1});
  WaveOutPlayer player(nullptr);
  const std::uint8_t format[16] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
  auto* buffer = new SoundBuffer(std::unique_ptr<std::uint8_t[]>(new std::uint8_t[4]()), 4, format);
  buffer->validity = kVoiceValidity;
  player.Enqueue(buffer);
  clock.Advance(0x200);  // past 2^31
  player.OnPumpTimer();
  EXPECT_EQ(player.PendingCount(), 1u);
  clock.Advance(kVoiceValidity);
  player.OnPumpTimer();
  EXPECT_EQ(player.PendingCount(), 0u);
}

}  // namespace
