// The sound loaders of the program, asked in registration order: one WAV loader.
#pragma once

#include <memory>
#include <vector>

class SoundLoader;
class String;

class SoundLoaderRegistry {
 public:
  // The registry, made on first use and destroyed at exit with its loaders.
  static SoundLoaderRegistry& Instance();

  // The first loader that accepts the path gives the source; null when none does.
  SoundLoader* CreateSource(const String& path);
  // Tells every loader that an announcement ended without a sound of theirs.
  void OnAnnouncementEnd();

 private:
  SoundLoaderRegistry();
  std::vector<std::unique_ptr<SoundLoader>> loaders_;
};
