/*
 * Builds an engine for a test from the host's own parameter block, after swapping the block's lock
 * and worker factories for counting ones. A counting factory asks the host's factory for the real
 * object and hands out a thin wrapper, which passes calls on and reports its own destruction to a
 * counter in the factory. The factories must therefore outlive the wrappers, so the engine is
 * destroyed before the members go. Settings calls pass through one mutex into the store in memory.
 */
#include "support/EngineOnHost.h"

#include <fstream>

#include "navengine/NavEngine.h"
#include "navengine/NavEngineFactory.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Paths.h"

bool LockedSettings::ReadDword(const std::u16string& section, const std::u16string& name, std::uint32_t& value,
                               std::uint32_t defaultValue) {
  // The mutex is not recursive, so these methods must not call one another while they hold it.
  std::lock_guard<std::mutex> hold(mutex_);
  return store_.ReadDword(section, name, value, defaultValue);
}

bool LockedSettings::WriteDword(const std::u16string& section, const std::u16string& name, std::uint32_t value) {
  std::lock_guard<std::mutex> hold(mutex_);
  return store_.WriteDword(section, name, value);
}

bool LockedSettings::ReadString(const std::u16string& section, const std::u16string& name, std::u16string& text,
                                const std::u16string& defaultText) {
  std::lock_guard<std::mutex> hold(mutex_);
  return store_.ReadString(section, name, text, defaultText);
}

bool LockedSettings::WriteString(const std::u16string& section, const std::u16string& name,
                                 const std::u16string& text) {
  std::lock_guard<std::mutex> hold(mutex_);
  return store_.WriteString(section, name, text);
}

bool LockedSettings::Number(const std::u16string& section, const std::u16string& name, std::uint32_t& value) {
  std::lock_guard<std::mutex> hold(mutex_);
  // Looks the pair up without a default, so a test can tell a number that was stored from one that
  // was not; value stays untouched when the pair is missing.
  auto it = store_.numbers.find({section, name});
  if (it == store_.numbers.end()) return false;
  value = it->second;
  return true;
}

namespace {

class TallyLock : public Lockable {
 public:
  TallyLock(Lockable* inner, std::atomic<int>* destroyed) : inner_(inner), destroyed_(destroyed) {}
  ~TallyLock() override {
    delete inner_;
    // Both lock wrappers of a factory count into the same number, so made and destroyed cover
    // plain and read-write locks together.
    ++*destroyed_;
  }
  int Lock() override { return inner_->Lock(); }
  int Unlock() override { return inner_->Unlock(); }

 private:
  Lockable* inner_;
  std::atomic<int>* destroyed_;
};

class TallyRwLock : public RwLock {
 public:
  TallyRwLock(RwLock* inner, std::atomic<int>* destroyed) : inner_(inner), destroyed_(destroyed) {}
  ~TallyRwLock() override {
    delete inner_;
    ++*destroyed_;
  }
  int LockShared() override { return inner_->LockShared(); }
  int LockExclusive() override { return inner_->LockExclusive(); }
  int UnlockShared() override { return inner_->UnlockShared(); }
  int UnlockExclusive() override { return inner_->UnlockExclusive(); }

 private:
  RwLock* inner_;
  std::atomic<int>* destroyed_;
};

}  // namespace

// Stands outside the unnamed namespace because the factory's friend declaration names a class of
// the global namespace; only that class may change the private counters.
class TallyWorker : public WorkerHandle {
 public:
  TallyWorker(WorkerHandle* inner, TallyWorkerFactory* owner) : inner_(inner), owner_(owner) {}
  ~TallyWorker() override {
    // Has to be read before the inner worker is deleted and counted, as it records the state in
    // which the owner let go of it.
    if (running_) ++owner_->destroyedRunning_;
    delete inner_;
    ++owner_->destroyed_;
  }
  bool Start() override {
    const bool started = inner_->Start();
    // A failed start changes no count, while a second successful start of the same worker counts
    // again.
    if (started) {
      running_ = true;
      ++owner_->started_;
    }
    return started;
  }
  bool Stop() override {
    // Cleared before the inner stop and whatever that returns: the flag tells whether a stop was
    // asked for.
    running_ = false;
    return inner_->Stop();
  }
  void Pause() override { inner_->Pause(); }
  void Wake() override { inner_->Wake(); }
  void WaitForWake(unsigned int milliseconds) override { inner_->WaitForWake(milliseconds); }
  void SetPriority(int level) override { inner_->SetPriority(level); }

 private:
  WorkerHandle* inner_;
  TallyWorkerFactory* owner_;
  bool running_ = false;
};

Lockable* TallyLockFactory::CreateLock() {
  Lockable* inner = inner_->CreateLock();
  // A null from the host's factory is passed on and not counted, so the tally holds only objects
  // that were handed out.
  if (inner == nullptr) return nullptr;
  ++made_;
  return new TallyLock(inner, &destroyed_);
}

RwLock* TallyLockFactory::CreateRwLock() {
  RwLock* inner = inner_->CreateRwLock();
  if (inner == nullptr) return nullptr;
  ++made_;
  return new TallyRwLock(inner, &destroyed_);
}

WorkerHandle* TallyWorkerFactory::CreateWorker(WorkerTask* task) {
  WorkerHandle* inner = inner_->CreateWorker(task);
  if (inner == nullptr) return nullptr;
  ++made_;
  return new TallyWorker(inner, this);
}

EngineOnHost::EngineOnHost(const std::vector<std::uint8_t>& mapFile) {
  // The parent folder is made before its child, and both before the map file is written into them.
  ce::CreateDirectory(u"\\Nav", nullptr);
  ce::CreateDirectory(u"\\Nav\\MapRegions", nullptr);
  ce::AddStorageCard(u"SD");  // a card is there: the host does not wait for one
  if (!mapFile.empty()) {
    std::ofstream out(ce::MapDevicePath(u"\\Nav\\MapRegions\\fixture.psf"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(mapFile.data()), static_cast<std::streamsize>(mapFile.size()));
  }
  host = std::make_unique<NavEngineHost>(&settings, u"\\Nav\\Velomar.reg", u"\\Nav\\");
  host->Configure();
  host->FillParams(params);
  // The wrappers need the factories that FillParams has just put into the block, so they are made
  // after it and then take their places there.
  locks = std::make_unique<TallyLockFactory>(params.lockFactory);
  workers = std::make_unique<TallyWorkerFactory>(params.workerFactory);
  params.lockFactory = locks.get();
  params.workerFactory = workers.get();
}

EngineOnHost::~EngineOnHost() { Destroy(); }

NavEngine* EngineOnHost::Create() {
  // The block already holds the counting factories here. The engine pointer is overwritten, so an
  // earlier engine has to be destroyed before a second call.
  NavEngineApi* api = CreateNavEngine(&params);
  engine = api != nullptr ? api->GetSelf() : nullptr;
  if (engine != nullptr) engine->Initialize();
  return engine;
}

void EngineOnHost::Destroy() {
  if (engine == nullptr) return;
  engine->Destroy();
  // Makes a second call do nothing, so a test can destroy the engine itself, read the tallies and
  // leave the destructor with no work.
  engine = nullptr;
}
