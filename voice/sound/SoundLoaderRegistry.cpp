/*
 * Owns the loaders in one shared instance and walks them in order, either to find a source for a
 * path or to pass on the end of an announcement.
 */
#include "voice/sound/SoundLoaderRegistry.h"

#include "voice/sound/SoundLoader.h"
#include "voice/sound/WavLoader.h"

SoundLoaderRegistry& SoundLoaderRegistry::Instance() {
  static SoundLoaderRegistry registry;
  return registry;
}

SoundLoaderRegistry::SoundLoaderRegistry() { loaders_.push_back(std::make_unique<WavLoader>()); }

SoundLoader* SoundLoaderRegistry::CreateSource(const String& path) {
  for (const auto& loader : loaders_) {
    if (loader->Accepts(path)) return loader->CreateSource();
  }
  return nullptr;
}

void SoundLoaderRegistry::OnAnnouncementEnd() {
  for (const auto& loader : loaders_) loader->OnAnnouncementEnd();
}
