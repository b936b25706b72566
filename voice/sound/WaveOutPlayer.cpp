/*
 * Plays queued sound buffers one after another on the wave output device. Enqueue puts a buffer in
 * pendingQueue_; Pump, called on a start and on timer ticks, hands it through Submit to the device
 * and playingQueue_, and deletes it once its header is done. A stream stays open for a run of
 * buffers with the same rate, sample size and category, and is closed when playingQueue_ is empty.
 * Before opening, Submit obtains the audio focus if the proxy is registered and lets the mute
 * delay pass. lock_ guards the queues and the run's state and is entered again by nested calls.
 */
#include "voice/sound/WaveOutPlayer.h"

#include <algorithm>

#include "foundation/TimerManager.h"
#include "foundation/audiomanager_src/core/AmMessageWaiter.h"
#include "foundation/audiomanager_src/core/AmProxyBase.h"
#include "platform/Clock.h"
#include "voice/sound/SoundBuffer.h"

namespace {
constexpr std::uint32_t kFullDeviceVolume = 0xFFFFFFFFu;
constexpr std::uint32_t kDeviceReportsFull = 0xFFFFFFFEu;  // kept so that it differs from "nothing to restore"
constexpr std::uint32_t kVolumeQueryFailed = 0x000F0000u;
constexpr ce::UINT kHeaderSize = sizeof(ce::WAVEHDR);
}  // namespace

void SoundPumpTimer::OnTimer() { player_->OnPumpTimer(); }

WaveOutPlayer::WaveOutPlayer(AmProxyBase* proxy) : proxy_(proxy != nullptr ? proxy : new AmProxyBase) {}

WaveOutPlayer::~WaveOutPlayer() {
  {
    LockGuard guard(&lock_);
    Clear();
    if (open_) {
      if (!playingQueue_.empty()) ce::waveOutReset(stream_);
      // What the device still holds after a failed reset is left to it: freeing it would let the
      // device write into freed memory.
      for (SoundBuffer* buffer : playingQueue_) {
        if (ce::WaveHeaderDone(buffer->header)) {
          FreeHeader(buffer->header);
          delete buffer;
        }
      }
      playingQueue_.clear();
      CloseStream();
      EndPlayback();
    }
    playing_ = false;
  }
  // Outside the lock: the removal waits for a running pump, which takes it.
  if (timers_ != nullptr) timers_->Remove(&pumpTimer_);
}

void WaveOutPlayer::Enqueue(SoundBuffer* buffer) {
  if (buffer == nullptr) return;
  LockGuard guard(&lock_);
  buffer->timeStamp = ce::GetTickCount();
  pendingQueue_.push_back(buffer);
  // Without the flag the buffer waits for Start, a flagged buffer or the next tick of a run in
  // progress.
  if (buffer->startFlag != 0) Pump(false);
}

void WaveOutPlayer::Start() {
  LockGuard guard(&lock_);
  Pump(false);
}

void WaveOutPlayer::SetVolume(int category, int value) {
  if (category < 0) return;
  LockGuard guard(&lock_);
  // Categories index the vector directly and gaps get -1, meaning no volume set: a first call for
  // category 3 creates entries 0 to 2 as -1. An entry of 0 makes Submit drop the category's
  // sounds.
  if (static_cast<std::size_t>(category) >= volumes_.size()) volumes_.resize(static_cast<std::size_t>(category) + 1, -1);
  volumes_[static_cast<std::size_t>(category)] = value;
  ApplyVolume(category);
}

void WaveOutPlayer::SetMuteDelay(int milliseconds) {
  LockGuard guard(&lock_);
  muteDelay_ = static_cast<std::uint32_t>(std::max(milliseconds, 0));
}

void WaveOutPlayer::SetPlaybackListener(PlaybackListener* listener) {
  LockGuard guard(&lock_);
  listener_ = listener;
}

void WaveOutPlayer::AttachTimerManager(TimerManager* timers) {
  if (timers == nullptr || timers_ != nullptr) return;
  timers_ = timers;
  timers_->Add(&pumpTimer_);
}

void WaveOutPlayer::Clear() {
  LockGuard guard(&lock_);
  for (SoundBuffer* buffer : pendingQueue_) delete buffer;
  pendingQueue_.clear();
  // Until a reset succeeds the device may still be using these buffers, so they stay queued. The
  // stream is left open, and a later pump closes it.
  if (open_ && ce::waveOutReset(stream_) == ce::MMSYSERR_NOERROR) {
    while (!playingQueue_.empty()) {
      SoundBuffer* buffer = playingQueue_.back();
      playingQueue_.pop_back();
      FreeHeader(buffer->header);
      delete buffer;
    }
  }
}

void WaveOutPlayer::OnPumpTimer() {
  LockGuard guard(&lock_);
  if (playing_) Pump(true);
}

// Only a timer call may clear playing_, and step 3 sets it again while anything waits, so the
// ticks go on until both queues are empty.
void WaveOutPlayer::Pump(bool fromTimer) {
  LockGuard guard(&lock_);
  std::uint32_t now = ce::GetTickCount();

  // 1. Buffers the device has finished, and a device that keeps one too long.
  while (!playingQueue_.empty()) {
    SoundBuffer* first = playingQueue_.front();
    if (ce::WaveHeaderDone(first->header)) {
      playingQueue_.pop_front();
      FreeHeader(first->header);
      delete first;
      continue;
    }
    if (!first->IsExpired(now)) break;
    if (ce::waveOutReset(stream_) != ce::MMSYSERR_NOERROR) break;
    playingQueue_.pop_front();
    Recycle(first->header);
    delete first;
    // The rest go back ahead of what waits, in the order they had.
    while (!playingQueue_.empty()) {
      // Taking from the back and pushing to the front keeps the order: with A, B, C on the device
      // and A dropped, C and then B go back, giving B, C.
      SoundBuffer* last = playingQueue_.back();
      playingQueue_.pop_back();
      FreeHeader(last->header);
      last->header = nullptr;
      pendingQueue_.push_front(last);
    }
  }

  // 2. A run is over when nothing plays.
  if (playingQueue_.empty()) {
    if (open_) {
      EndPlayback();
      CloseStream();
    }
    if (fromTimer) playing_ = false;
  }

  // 3. Waiting buffers, in order, until one has to wait longer.
  if (!pendingQueue_.empty()) {
    playing_ = true;
    bool taken = false;
    bool offered = false;
    while (!pendingQueue_.empty()) {
      SoundBuffer* buffer = pendingQueue_.front();
      pendingQueue_.pop_front();
      taken = true;
      if (buffer->IsExpired(now)) {
        delete buffer;
        continue;
      }
      offered = true;
      Answer answer = Answer::kLater;
      // A buffer of another format or category stays kLater until the current stream has run out
      // and step 2 has closed it.
      if (!open_ || (buffer->GetSamplesPerSec() == openSamplesPerSec_ &&
                     buffer->GetBitsPerSample() == openBitsPerSample_ && buffer->category == openCategory_)) {
        answer = Submit(buffer);
      }
      now = ce::GetTickCount();
      // kDropped needs no branch: Submit has already deleted that buffer.
      if (answer == Answer::kWritten) {
        buffer->timeStamp = now;  // from here its validity guards against a hung device
        playingQueue_.push_back(buffer);
      } else if (answer == Answer::kLater) {
        pendingQueue_.push_front(buffer);
        break;
      }
    }
    // All that waited had expired before reaching Submit, so a mute delay in progress is abandoned
    // and the listener gets the Off for an On already sent.
    if (taken && !offered) {
      muteWaiting_ = false;
      if (!open_) focusState_ = kNoFocus;
      if (listener_ != nullptr) listener_->Off();
    }
  }

  // 4. The audio manager's messages while the focus is held.
  if (Registered() && focusState_ == kFocusGranted) {
    AmMessageWaiter* waiter = proxy_->GetMessageWaiter();
    int code = 0;
    while (waiter != nullptr && waiter->Wait(&code, 0)) {
      if (code == AmMessageWaiter::kVolumeChanged) {
        channelPercent_ = proxy_->GetChannelValue();
        ApplyVolume(openCategory_);
      } else if (code == AmMessageWaiter::kFocusTimeout) {
        proxy_->RequestAudioFocus();
      }
    }
  }
}

// Returns kWritten when the device has the buffer and kDropped when it was deleted here. With
// kLater the caller keeps it and offers it again on a later pump, so the state reached so far,
// focus or mute delay, has to survive in members.
WaveOutPlayer::Answer WaveOutPlayer::Submit(SoundBuffer* buffer) {
  if (HasVolumeEntry(buffer->category) && volumes_[static_cast<std::size_t>(buffer->category)] == 0) {
    delete buffer;
    return Answer::kDropped;
  }
  if (!open_) {
    if (Registered() && focusState_ != kFocusGranted) {
      if (focusState_ == kNoFocus) {
        // Old messages would otherwise be taken for the answer to this request.
        DrainMessages();
        proxy_->RequestAudioFocus();
      }
      // While this state lasts, later pumps wait for the answer without sending another request.
      focusState_ = kFocusRequested;
      AmMessageWaiter* waiter = proxy_->GetMessageWaiter();
      int code = 0;
      if (waiter == nullptr || !waiter->Wait(&code, kFocusAnswerMs) || code != AmMessageWaiter::kVolumeChanged) {
        return Answer::kLater;
      }
      channelPercent_ = proxy_->GetChannelValue();
      if (channelPercent_ == 0) {
        focusState_ = kNoFocus;
        return Answer::kLater;
      }
    }
    focusState_ = kFocusGranted;

    // The first pass notifies the listener, starts the watch and leaves; with a delay of 300 ms, a
    // pump 200 ms later still gets kLater and one at 400 ms goes on to open the stream.
    if (muteWaiting_) {
      if (muteWatch_.Elapsed() < muteDelay_) return Answer::kLater;
      muteWaiting_ = false;
    } else {
      if (buffer->category == 0 && listener_ != nullptr) listener_->On();
      if (muteDelay_ != 0) {
        muteWaiting_ = true;
        muteWatch_.Restart();
        return Answer::kLater;
      }
    }

    const ce::WAVEFORMATEX format = buffer->ToWaveFormat();
    openCategory_ = buffer->category;
    openSamplesPerSec_ = buffer->GetSamplesPerSec();
    openBitsPerSample_ = buffer->GetBitsPerSample();
    // The run's category rides along as the open's instance value (there is no callback).
    const auto instance = static_cast<ce::DWORD_PTR>(static_cast<std::intptr_t>(buffer->category));
    if (ce::waveOutOpen(&stream_, ce::WAVE_MAPPER, &format, 0, instance, ce::CALLBACK_NULL) != ce::MMSYSERR_NOERROR) {
      // The focus stays granted, while the listener and the mute delay are gone through again on
      // the next attempt.
      stream_ = nullptr;
      if (buffer->category == 0 && listener_ != nullptr) listener_->Off();
      return Answer::kLater;
    }
    open_ = true;
    SaveDeviceVolume(buffer->category);
  }

  std::unique_ptr<ce::WAVEHDR> header;
  if (!freeHeaders_.empty()) {
    header = std::move(freeHeaders_.back());
    freeHeaders_.pop_back();
  } else {
    header = std::make_unique<ce::WAVEHDR>();
  }
  *header = ce::WAVEHDR{};
  // The device reads straight from the buffer's memory, so the buffer has to live on after the
  // write until the header is done.
  header->lpData = reinterpret_cast<char*>(buffer->GetData());
  header->dwBufferLength = buffer->GetLength();
  buffer->header = header.release();
  if (ce::waveOutPrepareHeader(stream_, buffer->header, kHeaderSize) == ce::MMSYSERR_NOERROR &&
      ce::waveOutWrite(stream_, buffer->header, kHeaderSize) == ce::MMSYSERR_NOERROR) {
    return Answer::kWritten;
  }
  ce::waveOutUnprepareHeader(stream_, buffer->header, kHeaderSize);
  // The stream can be closed only when no earlier buffer is still playing on it.
  if (playingQueue_.empty()) {
    CloseStream();
    EndPlayback();
  }
  Recycle(buffer->header);
  buffer->header = nullptr;
  return Answer::kLater;
}

bool WaveOutPlayer::HasVolumeEntry(int category) const {
  return category >= 0 && static_cast<std::size_t>(category) < volumes_.size();
}

void WaveOutPlayer::SaveDeviceVolume(int category) {
  // A run that sets no volume has nothing to restore: writing back a value that was never read
  // (the first state's 0xF000 mutes the right channel) would change the device's volume.
  if (!HasVolumeEntry(category) || volumes_[static_cast<std::size_t>(category)] < 0) {
    savedVolume_ = kNothingToRestore;
    return;
  }
  ce::DWORD volume = 0;
  if (ce::waveOutGetVolume(nullptr, &volume) != ce::MMSYSERR_NOERROR) {
    savedVolume_ = kVolumeQueryFailed;
  } else {
    savedVolume_ = volume == kFullDeviceVolume ? kDeviceReportsFull : volume;
  }
  ApplyVolume(category);
}

void WaveOutPlayer::ApplyVolume(int category) {
  LockGuard guard(&lock_);
  if (!open_ || category != openCategory_ || !HasVolumeEntry(category)) return;
  const std::int32_t entry = volumes_[static_cast<std::size_t>(category)];
  std::uint32_t value = entry < 0 ? 0xFFFFu : static_cast<std::uint32_t>(entry) & 0xFFFFu;
  const std::int32_t percent = std::clamp(channelPercent_, 0, 100);
  // The channel's percentage caps the entry and does not scale it: at 50 percent the cap is 32767,
  // so 0xFFFF becomes 0x7FFF and 0x4000 stays.
  value = std::min(value, static_cast<std::uint32_t>(percent) * 0xFFFFu / 100u);
  const std::uint32_t both = value | (value << 16);
  // A registered player sets its level on the stream with the device at full; otherwise the device
  // volume itself carries it, which is why EndPlayback restores the saved value only then.
  if (Registered()) {
    ce::waveOutSetVolume(nullptr, kFullDeviceVolume);
    ce::waveOutSetVolume(stream_, both);
  } else {
    ce::waveOutSetVolume(nullptr, both);
  }
}

void WaveOutPlayer::EndPlayback() {
  if (savedVolume_ != kNothingToRestore && !Registered()) ce::waveOutSetVolume(nullptr, savedVolume_);
  proxy_->ReleaseAudioFocus();
  focusState_ = kNoFocus;
  if (listener_ != nullptr) listener_->Off();
}

void WaveOutPlayer::CloseStream() {
  if (open_) ce::waveOutClose(stream_);
  open_ = false;
  stream_ = nullptr;
}

// Must run before CloseStream clears stream_, since unpreparing needs the stream the header was
// prepared on.
void WaveOutPlayer::FreeHeader(ce::WAVEHDR* header) {
  if (header == nullptr) return;
  ce::waveOutUnprepareHeader(stream_, header, kHeaderSize);
  delete header;
}

void WaveOutPlayer::Recycle(ce::WAVEHDR* header) {
  if (header == nullptr) return;
  ce::waveOutUnprepareHeader(stream_, header, kHeaderSize);
  freeHeaders_.emplace_back(header);
}

void WaveOutPlayer::DrainMessages() {
  AmMessageWaiter* waiter = proxy_->GetMessageWaiter();
  int code = 0;
  while (waiter != nullptr && waiter->Wait(&code, 0)) {
  }
}

bool WaveOutPlayer::Registered() const { return proxy_->GetRegistrationState() == 1; }

// These queries take lock_ and so may wait while a pump on another thread waits for the focus
// answer.
bool WaveOutPlayer::IsDeviceOpen() {
  LockGuard guard(&lock_);
  return open_;
}

bool WaveOutPlayer::IsPlaying() {
  LockGuard guard(&lock_);
  return playing_;
}

int WaveOutPlayer::GetFocusState() {
  LockGuard guard(&lock_);
  return focusState_;
}

std::size_t WaveOutPlayer::PendingCount() {
  LockGuard guard(&lock_);
  return pendingQueue_.size();
}

std::size_t WaveOutPlayer::PlayingCount() {
  LockGuard guard(&lock_);
  return playingQueue_.size();
}

std::uint32_t WaveOutPlayer::GetSavedVolume() {
  LockGuard guard(&lock_);
  return savedVolume_;
}
