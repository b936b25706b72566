/*
 * Fans the speech library's plain callbacks out to the registered sink objects, using a
 * process-wide list behind a mutex.
 */
#include "voice/sound/SpeechSink.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Sinks come and go on the user-interface thread while the callbacks run on a speech worker.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}
std::vector<SpeechSink*>& Sinks() {
  static std::vector<SpeechSink*> sinks;
  return sinks;
}
// Returns a copy so that sinks are called without the mutex held. A sink removed meanwhile may
// still be called from an older copy, so its speech worker must be stopped before it unregisters,
// as SpeechQueue does in its destructor.
std::vector<SpeechSink*> Snapshot() {
  std::lock_guard<std::mutex> hold(RegistryLock());
  return Sinks();
}

}  // namespace

void SpeechSink::Register(SpeechSink* sink) {
  std::lock_guard<std::mutex> hold(RegistryLock());
  Sinks().push_back(sink);
}

void SpeechSink::Unregister(SpeechSink* sink) {
  std::lock_guard<std::mutex> hold(RegistryLock());
  std::erase(Sinks(), sink);
}

void SpeechSink::AudioCallback(std::uint32_t, std::uint32_t, const std::int16_t* samples, std::uint32_t count) {
  for (SpeechSink* sink : Snapshot()) sink->OnAudio(samples, count);
}

void SpeechSink::MarkerCallback(std::uint32_t, std::uint32_t, const char* name, std::uint32_t value) {
  const String text(name ? name : "");
  for (SpeechSink* sink : Snapshot()) sink->OnMarker(text, value);
}
