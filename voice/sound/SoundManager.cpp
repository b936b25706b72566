/*
 * Turns file names and texts into sound queued on one WaveOutPlayer. Both PlayWave overloads end
 * in PlayFile, which builds a full path, asks the loader registry for a source and lets that
 * source queue the sound; Speak hands its text to the speech queue, aimed at the same player. Both
 * routes check the enabled flag on entry, so disabling refuses new requests without touching what
 * is already queued. The remaining calls mostly pass straight through to the player or the speech
 * queue.
 */
#include "voice/sound/SoundManager.h"

#include <cstring>

#include "foundation/AppServices.h"
#include "foundation/SettingsStore.h"
#include "foundation/String.h"
#include "foundation/TimerManager.h"
#include "foundation/audiomanager_src/core/AmProxy.h"
#include "voice/sound/SoundLoader.h"
#include "voice/sound/SoundLoaderRegistry.h"

namespace {

// `first` followed by `second` into `path` when both fit with the zero; false otherwise.
bool Join(const char* first, const char* second, char* path) {
  const std::size_t a = std::strlen(first);
  const std::size_t b = std::strlen(second);
  // The sum excludes the terminating zero, so 259 characters fit and 260 do not. No separator is
  // inserted between the parts; a folder must bring its own trailing backslash.
  if (a + b >= SoundManager::kPathCapacity) return false;
  std::memcpy(path, first, a);
  std::memcpy(path + a, second, b + 1);
  return true;
}

}  // namespace

SoundManager::SoundManager() : SoundManager(CreateAmProxy(u"Navigation"), TimerManager::Instance()) {}

SoundManager::SoundManager(AmProxyBase* proxy, TimerManager* timers) : player_(proxy) {
  player_.AttachTimerManager(timers);
}

SoundManager::~SoundManager() {
  delete[] audioFolder_;
  audioFolder_ = nullptr;
}

int SoundManager::PlayWave(const char* fileName, std::int32_t validityMs, bool last) {
  return PlayFile(fileName, kVoiceCategory, validityMs, last);
}

int SoundManager::PlayWave(const char* fileName, std::int32_t validityMs, bool last, int) {
  return PlayFile(fileName, kPlayerCategory, validityMs, last);
}

int SoundManager::PlayFile(const char* fileName, int category, std::int32_t validityMs, bool last) {
  if (enabled_ == 0) return 0;
  char path[kPathCapacity];
  SoundLoader* source = nullptr;
  // A null name or a path that cannot be built leaves source null, and is then handled exactly
  // like a path no loader accepts.
  if (fileName != nullptr && ResolvePath(fileName, path)) {
    source = SoundLoaderRegistry::Instance().CreateSource(String(kEncodingNarrow, path));
  }
  if (source == nullptr) {
    // The announcement's end must not be lost with its refused last sound: what waits plays,
    // and the next sound begins a new announcement.
    if (last) {
      SoundLoaderRegistry::Instance().OnAnnouncementEnd();
      player_.Start();
    }
    return 0;
  }
  // The target must be set before Play, because the loader queues the sound on whichever player it
  // was last given.
  source->SetTarget(&player_);
  source->Play(String(kEncodingNarrow, path), category, validityMs, last);
  // The result of Play is not passed on: 1 means that a loader took the path, not that the file
  // could be read.
  return 1;
}

int SoundManager::Speak(const char* text, std::int32_t validityMs, bool last) {
  if (!IsEnabled()) return 0;
  // Set before the append because the worker may finish a buffer at any time afterwards, and a
  // buffer finished without a player is deleted.
  speech_.SetPlayer(&player_);
  speech_.Append(text, kVoiceCategory, validityMs, last);
  return 0;
}

void SoundManager::SetPlaybackListener(PlaybackListener* listener) { player_.SetPlaybackListener(listener); }

void SoundManager::Disable() { enabled_ = 0; }

void SoundManager::Enable() { enabled_ = 1; }

// Keeps its own copy, so the caller's string may go away after the call. Null removes the folder,
// and ResolvePath then turns to the setting or the program folder.
void SoundManager::SetAudioDirectory(const char* folder) {
  delete[] audioFolder_;
  audioFolder_ = nullptr;
  if (folder == nullptr) return;
  const std::size_t length = std::strlen(folder);
  audioFolder_ = new char[length + 1];
  std::memcpy(audioFolder_, folder, length + 1);
}

bool SoundManager::IsTtsAvailable() { return speech_.IsEngineLoaded(); }

void SoundManager::GetTtsVoices(TtsVoiceArray& voices) { speech_.GetVoices(voices); }

bool SoundManager::SelectTtsVoice(const TtsVoice& voice) { return speech_.SelectVoice(voice); }

bool SoundManager::LoadTtsLingware(const String& folder) { return speech_.LoadLingware(folder); }

void SoundManager::SetValue(int category, int value) { player_.SetVolume(category, value); }

void SoundManager::SetMuteDelay(int milliseconds) { player_.SetMuteDelay(milliseconds); }

bool SoundManager::ResolvePath(const char* fileName, char* path) const {
  path[0] = 0;
  if (fileName[0] == '\\') return Join("", fileName, path);
  // A folder that is set but makes the path too long does not end the search; the setting is tried
  // next.
  if (audioFolder_ != nullptr && Join(audioFolder_, fileName, path)) return true;
  AppServices* services = AppServices::Get();
  if (SettingsStore* store = services != nullptr ? services->GetSettingsStore() : nullptr) {
    String folder;
    store->ReadString(String(u"Audio"), String(u"AudioDirectory"), folder, String(u""));
    const String narrow(kEncodingNarrow, folder);
    if (narrow.GetNarrow() != nullptr && narrow.GetNarrow()[0] != 0) {
      // A non-empty setting is final: if the joined path is too long, the call fails here with an
      // empty path and does not try the program folder.
      if (Join(narrow.GetNarrow(), fileName, path)) return true;
      path[0] = 0;
      return false;
    }
  }
  String program;
  program.AssignModuleFolder();
  const String narrow(kEncodingNarrow, program);
  if (narrow.GetNarrow() != nullptr && Join(narrow.GetNarrow(), fileName, path)) return true;
  path[0] = 0;
  return false;
}

SoundService* MakeSoundManager() { return new SoundManager; }
