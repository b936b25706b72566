/*
 * Creates the program's shared services on first request and deletes them together. Init picks the
 * settings folder and seeds the random generator; it has to run before the first request for the
 * settings store, which is built with that folder. The getters and the deletion share one
 * recursive mutex, while the factories and the random state are process-wide atomics. The sound
 * manager and connection settings come from registered factories and stay null until one is set.
 */
#include "foundation/AppServices.h"

#include <atomic>
#include <new>

#include "foundation/Application.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/FileEntry.h"
#include "foundation/FileSystem.h"
#include "foundation/PortList.h"
#include "foundation/SettingsStore.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "platform/Threads.h"

namespace {

std::atomic<std::uint32_t> g_random{1};
std::atomic<SoundManagerFactory> g_soundFactory{nullptr};
std::atomic<CommSettingsFactory> g_commFactory{nullptr};

const char16_t kSettingsSubfolder[] = u"Settings\\Navigation\\";

}  // namespace

InstanceRecord::InstanceRecord() : uiThread_(ce::GetCurrentThreadId()), platformCode_(GetPlatformType()) {
  ThreadBinding::SetUiThread(uiThread_);
}

InstanceRecord::~InstanceRecord() {
  // Clears the binding only if it still names this record's thread, so a binding set since then
  // for another thread survives.
  if (ThreadBinding::UiThread() == uiThread_) ThreadBinding::SetUiThread(0);
}

void InstanceRecord::SetModuleInstance(ce::HINSTANCE instance) {
  moduleInstance_ = instance;
  ThreadBinding::SetModuleInstance(instance);
}

AppServices::AppServices() = default;

AppServices::~AppServices() { DeleteServices(); }

AppServices* AppServices::Get() {
  Application* application = Application::Instance();
  return application ? application->GetServices() : nullptr;
}

bool AppServices::Init() {
  LocateSettingsFile();
  SeedRandom();
  return true;
}

void AppServices::LocateSettingsFile() {
  String folder;
  folder.AssignModuleFolder();

  const String registryFile =
      (applicationName_.IsEmpty() ? String(u"app") : String(kEncodingWide, applicationName_)) + u".reg";
  // The first flash folder holding the audio skin or the registry file wins. Since folder is
  // overwritten on each pass, the last one listed is used when none matches, and the module folder
  // remains only when the list is empty. A folder named Card gives \Card\Settings\Navigation\.
  FileEntryArray flash;
  ListInternalFlashFolders(flash);
  for (int i = 0; i < flash.GetSize(); ++i) {
    String candidate(u"\\");
    candidate += flash[i].name;
    candidate += u"\\";
    folder = candidate;
    if (PathExists(String::Concat(candidate, AudioSkinName())) || PathExists(String::Concat(candidate, registryFile))) break;
  }
  folder += kSettingsSubfolder;
  if (!PathExists(folder)) {
    FileSystem files;
    files.CreatePath(folder);
  }
  settingsFolder_ = folder;
}

SettingsStore* AppServices::GetSettingsStore() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (!settingsStore_) {
    // A failed allocation leaves the pointer null, so the next call tries again.
    settingsStore_ = new (std::nothrow) SettingsStore(applicationName_, settingsFolder_, TimerManager::Instance());
  }
  return settingsStore_;
}

SoundService* AppServices::GetSoundManager() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (!soundManager_) {
    if (SoundManagerFactory factory = g_soundFactory.load()) soundManager_ = factory();
  }
  return soundManager_;
}

// The factory makes one object with all three interfaces; the others are reached from the main one.
SoundPlayer* AppServices::GetSoundPlayer() { return dynamic_cast<SoundPlayer*>(GetSoundManager()); }

// A null manager casts to null, as does one without this interface.
LevelSource* AppServices::GetVolumeControl() { return dynamic_cast<LevelSource*>(GetSoundManager()); }

ConnectionSettings* AppServices::GetConnectionSettings() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (!connectionSettings_) {
    if (CommSettingsFactory factory = g_commFactory.load()) connectionSettings_ = factory();
  }
  return connectionSettings_ ? connectionSettings_->GetSettingsInterface() : nullptr;
}

PortList* AppServices::GetPortList() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (!portList_) portList_ = new (std::nothrow) PortList();
  return portList_;
}

// Pointers are nulled after deletion, so a second call, such as the destructor's after Shutdown,
// does nothing. A getter called later would create its service anew.
void AppServices::DeleteServices() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  delete connectionSettings_;
  connectionSettings_ = nullptr;
  delete settingsStore_;
  settingsStore_ = nullptr;
  delete soundManager_;
  soundManager_ = nullptr;
  delete portList_;
  portList_ = nullptr;
}

void AppServices::Shutdown() {
  DeleteServices();
  // Comes after the services because the settings store was given the timer manager when it was
  // built.
  TimerManager::DestroyInstance();
}

std::uint16_t AppServices::Random() {
  std::uint32_t state = g_random.load();
  std::uint32_t next = 0;
  // When another thread changed the state first, the failed exchange reloads state and the step is
  // recomputed, so no two callers consume the same step.
  do {
    next = state * 214013u + 2531011u;
  } while (!g_random.compare_exchange_weak(state, next));
  // Returns the upper 16 bits: state 1 steps to 2745024, which yields 41.
  return static_cast<std::uint16_t>(next >> 16);
}

void AppServices::SeedRandomGenerator(std::uint32_t seed) { g_random.store(seed); }

void AppServices::SetSoundManagerFactory(SoundManagerFactory factory) { g_soundFactory.store(factory); }

void AppServices::SetCommSettingsFactory(CommSettingsFactory factory) { g_commFactory.store(factory); }
