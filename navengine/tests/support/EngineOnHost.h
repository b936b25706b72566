// The engine made by CreateNavEngine on the program's real host services (NavEngineHost) in a
// private device root, with the host's lock and worker factories wrapped so that a test can count
// what the engine made and gave back. An optional map region file is put into the program's
// "MapRegions" folder before the host collects its map files.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/NavEngineHost.h"
#include "app/tests/support/MemorySettings.h"
#include "engine/LockFactory.h"
#include "engine/NavEngineParams.h"
#include "engine/WorkerFactory.h"
#include "platform/TestDeviceRoot.h"

class NavEngine;

// The host's settings store is used from the engine's threads: one lock around an in-memory store.
class LockedSettings : public SettingsAccess {
 public:
  bool ReadDword(const std::u16string& section, const std::u16string& name, std::uint32_t& value,
                 std::uint32_t defaultValue) override;
  bool WriteDword(const std::u16string& section, const std::u16string& name, std::uint32_t value) override;
  bool ReadString(const std::u16string& section, const std::u16string& name, std::u16string& text,
                  const std::u16string& defaultText) override;
  bool WriteString(const std::u16string& section, const std::u16string& name, const std::u16string& text) override;
  // A number of a section; false when it is not there.
  bool Number(const std::u16string& section, const std::u16string& name, std::uint32_t& value);

 private:
  std::mutex mutex_;
  MemorySettings store_;
};

// Counts the locks made and destroyed.
class TallyLockFactory : public LockFactory {
 public:
  explicit TallyLockFactory(LockFactory* inner) : inner_(inner) {}
  Lockable* CreateLock() override;
  RwLock* CreateRwLock() override;
  int Made() const { return made_.load(); }
  int Destroyed() const { return destroyed_.load(); }

 private:
  LockFactory* inner_;
  std::atomic<int> made_{0};
  std::atomic<int> destroyed_{0};
};

// Counts the workers made, started, stopped and destroyed.
class TallyWorkerFactory : public WorkerFactory {
 public:
  explicit TallyWorkerFactory(WorkerFactory* inner) : inner_(inner) {}
  WorkerHandle* CreateWorker(WorkerTask* task) override;
  int Made() const { return made_.load(); }
  int Started() const { return started_.load(); }
  int Destroyed() const { return destroyed_.load(); }
  // Destroyed while still running (started and not stopped).
  int DestroyedRunning() const { return destroyedRunning_.load(); }

 private:
  friend class TallyWorker;
  WorkerFactory* inner_;
  std::atomic<int> made_{0};
  std::atomic<int> started_{0};
  std::atomic<int> destroyed_{0};
  std::atomic<int> destroyedRunning_{0};
};

class EngineOnHost {
 public:
  // mapFile: the bytes of a map region file for the program's map folder (none when empty).
  explicit EngineOnHost(const std::vector<std::uint8_t>& mapFile = {});
  ~EngineOnHost();

  // CreateNavEngine on the block, then Initialize (when it made an engine).
  NavEngine* Create();
  // Destroys the engine made by Create, if any.
  void Destroy();

  ce::TestDeviceRoot root;
  LockedSettings settings;
  std::unique_ptr<NavEngineHost> host;
  NavEngineParams params;
  std::unique_ptr<TallyLockFactory> locks;
  std::unique_ptr<TallyWorkerFactory> workers;
  NavEngine* engine = nullptr;
};
