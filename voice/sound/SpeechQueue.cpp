/*
 * Moves text from the callers' threads to a worker and the resulting audio on to the player.
 * Append joins fragments until the last one completes an utterance; Step takes one utterance at a
 * time and has the engine speak it, and the output comes back through OnAudio and OnMarker as
 * buffers for the player. lock_ guards the utterances and the speaking flag, while current_
 * belongs to the audio callbacks.
 */
#include "voice/sound/SpeechQueue.h"

#include <cstring>

#include "foundation/CriticalSection.h"
#include "platform/Text.h"
#include "voice/sound/WaveOutPlayer.h"

namespace {

void Put16(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

SpeechQueue::SpeechQueue() : engine_(std::make_unique<TtsEngine>()) {
  if (!engine_->IsLoaded()) {
    // From here on a null engine_ means no speech: Append and SelectVoice test it and return
    // false.
    engine_.reset();
  } else {
    // The format is filled in before the sink is registered, since OnAudio copies it into each new
    // buffer.
    SetFormat(engine_->GetSampleRate());
    SpeechSink::Register(this);
  }
  worker_ = std::make_unique<Thread>(this);
  worker_->Start();
}

SpeechQueue::~SpeechQueue() {
  if (engine_) engine_->Abort();
  // The worker goes before the utterances, the sink registration and the engine, because its Step
  // uses them all.
  worker_->Stop();
  worker_.reset();
  {
    LockGuard hold(&lock_);
    utterances_.clear();
    building_.reset();
  }
  if (engine_) {
    SpeechSink::Unregister(this);
    engine_->Abort();
    engine_->Reset();
    engine_.reset();
  }
  // An unfinished buffer was never handed to the player, so it is still owned here.
  delete current_;
}

// Writes a 16-byte header for 16-bit mono PCM, two bytes per sample: a rate of 22050 gives 44100
// bytes per second and a block alignment of 2.
void SpeechQueue::SetFormat(std::uint32_t rate) {
  Put16(&format_[0], 1);
  Put16(&format_[2], 1);
  Put32(&format_[4], rate);
  Put32(&format_[8], 2 * rate);
  Put16(&format_[12], 2);
  Put16(&format_[14], 16);
}

bool SpeechQueue::Append(const char* text, std::int32_t category, std::int32_t, bool last) {
  if (!engine_) return false;
  LockGuard hold(&lock_);
  if (building_) {
    *building_ += ' ';
    *building_ += text ? text : "";
  } else {
    building_ = std::string(text ? text : "");
    // The first fragment decides the category of the whole utterance; later fragments' categories
    // are ignored.
    category_ = category;
  }
  if (last) {
    utterances_.emplace_back(std::move(*building_), category_);
    building_.reset();
    if (worker_->IsPaused()) worker_->Resume();
  }
  return true;
}

void SpeechQueue::GetVoices(TtsVoiceArray& voices) {
  if (engine_) engine_->GetVoices(voices);
}

bool SpeechQueue::SelectVoice(const TtsVoice& voice) {
  if (!engine_) return false;
  if (!engine_->SelectVoice(voice)) return false;
  SetFormat(engine_->GetSampleRate());
  return true;
}

bool SpeechQueue::LoadLingware(const String& folder) { return engine_ && engine_->LoadLingware(folder); }

void SpeechQueue::Step(Thread* thread) {
  std::string text;
  {
    LockGuard hold(&lock_);
    if (utterances_.empty()) {
      // The pause is requested under the lock that Append holds while queuing, so no utterance can
      // slip in between the empty check and the request.
      thread->RequestPause(true);
      return;
    }
    text = std::move(utterances_.front().first);
    speakingCategory_ = utterances_.front().second;
    utterances_.pop_front();
    // Set in the same locked section as the removal, so IsBusy never sees an empty queue before
    // the flag is up.
    speaking_ = true;
  }
  // The prompters' texts are 8-bit text in the ANSI code page.
  std::u16string wide(text.size() + 1, u'\0');
  // Length -1 converts the terminating zero too, so n counts it and the resize drops it. A failed
  // conversion gives 0 and thus an empty text.
  const int n = ce::MultiByteToWideChar(ce::CP_ACP, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
  // Runs without lock_, so Append and IsBusy need not wait for the speech to end.
  if (engine_) engine_->Speak(wide.c_str());
  LockGuard hold(&lock_);
  speaking_ = false;
}

bool SpeechQueue::IsBusy() {
  LockGuard hold(&lock_);
  return speaking_ || !utterances_.empty();
}

void SpeechQueue::QueueCurrent(bool start) {
  if (!current_) return;
  current_->startFlag = start ? 1 : 0;
  if (WaveOutPlayer* player = player_.load(std::memory_order_acquire)) {
    player->Enqueue(current_);
  } else {
    delete current_;
  }
  current_ = nullptr;
}

void SpeechQueue::OnAudio(const std::int16_t* samples, std::uint32_t count) {
  // A callback larger than one buffer is split over several.
  while (count > 0) {
    // At most 25599 samples, or 51198 bytes, so one piece always fits a fresh buffer. A callback
    // of 60000 samples is taken as 25599, 25599 and 8802.
    const std::uint32_t take = std::min<std::uint32_t>(count, kBufferBytes / 2 - 1);
    const std::uint32_t bytes = 2 * take;
    if (current_ && current_->GetLength() + bytes < kBufferBytes) {
      std::memcpy(current_->GetData() + current_->GetLength(), samples, bytes);
      current_->SetLength(current_->GetLength() + bytes);
    } else {
      // A full buffer is queued without the start flag; the marker queues the remainder with it.
      QueueCurrent(false);
      auto block = std::make_unique<std::uint8_t[]>(kBufferBytes);
      std::memcpy(block.get(), samples, bytes);
      current_ = new SoundBuffer(std::move(block), bytes, format_.data());
      current_->validity = kValidityMs;
      current_->category = static_cast<std::int16_t>(speakingCategory_);
    }
    samples += take;
    count -= take;
  }
}

void SpeechQueue::OnMarker(const String&, std::uint32_t) { QueueCurrent(true); }
