// A reader of one kind of sound file: it says which paths it reads and queues a file's sound on
// the wave-out player that the sound manager gives it before each play.
#pragma once

#include <atomic>
#include <cstdint>

class String;
class WaveOutPlayer;

class SoundLoader {
 public:
  virtual ~SoundLoader() = default;
  // The object that plays the file (a loader may be its own source).
  virtual SoundLoader* CreateSource() = 0;
  virtual bool Accepts(const String& path) = 0;
  // Reads the file and queues its sound: 0 when the file could not be read, else 1.
  virtual int Play(const String& path, int category, std::int32_t validityMs, bool last) = 0;
  virtual void Reserved1() {}
  virtual void Reserved2() {}
  // The last sound of an announcement was refused before any loader read it: the next sound is
  // the first of an announcement.
  virtual void OnAnnouncementEnd() {}

  // Set before each play, from whichever thread plays.
  void SetTarget(WaveOutPlayer* player) { target_.store(player); }
  WaveOutPlayer* GetTarget() const { return target_.load(); }

 private:
  std::atomic<WaveOutPlayer*> target_{nullptr};
};
