// Shared by the map layer tests (engine and engine/nav): the engine's real map stack (file set,
// memory budget, block cache) over map files held in memory, whose reads either finish within
// the call or wait until the test completes them; host catalogues of POI types and traffic event
// types; a recording ready listener; and readers of the layers' output lists.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "engine/EngineStorage.h"
#include "engine/LayerQueryOutput.h"
#include "engine/LockFactory.h"
#include "engine/Lockable.h"
#include "engine/MapFileList.h"
#include "engine/MapQueryProvider.h"
#include "engine/MemoryPoolAdapter.h"
#include "engine/PoiTypeCatalog.h"
#include "engine/TtiEventCatalog.h"
#include "engine/map/BlockCache.h"
#include "engine/map/LabelPool.h"
#include "engine/map/MapFileReader.h"
#include "engine/map/MapFileSet.h"
#include "engine/map/MemoryBudgetCache.h"

namespace layerkit {

class RecursiveLock : public Lockable {
 public:
  int Lock() override {
    mutex_.lock();
    return 1;
  }
  int Unlock() override {
    mutex_.unlock();
    return 1;
  }

 private:
  std::recursive_mutex mutex_;
};

class Locks : public LockFactory {
 public:
  Lockable* CreateLock() override {
    ++made;
    return new RecursiveLock;
  }
  RwLock* CreateRwLock() override { return nullptr; }
  int made = 0;
};

class HeapPool : public MemoryPoolAdapter {
 public:
  void* Allocate(std::size_t size) override { return std::malloc(size); }
  void* Reallocate(void* block, std::size_t size) override { return std::realloc(block, size); }
  void Free(void* block) override { std::free(block); }
};

class NoStorage : public EngineStorage {
 public:
  bool ReadFile(const char*, void*, std::uint32_t, std::uint32_t& bytesRead) override {
    bytesRead = 0;
    return false;
  }
  std::uint32_t GetFileSize(const char*) override { return 0; }
  bool WriteFile(const char*, const void*, std::uint32_t, std::uint32_t, bool) override { return false; }
  bool MoveFile(const char*, const char*) override { return false; }
  bool CopyFile(const char*, const char*) override { return false; }
  void ListFiles(std::vector<std::string>&, int) override {}
  bool DeleteFile(const char*) override { return false; }
  bool WriteText(const char*, const char*) override { return false; }
  bool ReadText(const char*, char* buffer, std::uint32_t capacity, const char*) override {
    if (capacity > 0) buffer[0] = 0;
    return false;
  }
  bool WriteValue(const char*, std::uint32_t) override { return false; }
  bool ReadValue(const char*, std::uint32_t& value, std::uint32_t defaultValue) override {
    value = defaultValue;
    return false;
  }
  void FormatTimestamp(char* buffer) override { buffer[0] = 0; }
  std::uint32_t GetTime() override { return 0; }
};

// Map files in memory. With deferred reads every read waits until CompleteOne finishes it.
class MemoryMapFiles : public MapFileList {
 public:
  void Add(std::vector<std::uint8_t> bytes) { files_.push_back(std::move(bytes)); }
  void SetListener(MapFileReadListener* l) { listener_ = l; }
  void SetDeferred(bool on) { deferred_ = on; }
  std::size_t Pending() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return pending_.size();
  }
  int reads = 0;

  // Finishes the oldest waiting read; false when none waits. Any thread may call it.
  bool CompleteOne() {
    WaitingRead r;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (pending_.empty()) return false;
      r = pending_.front();
      pending_.pop_front();
    }
    const int status = CopyOut(r.index, r.destination, r.offset, r.size, r.bytesRead);
    if (listener_ != nullptr) listener_->OnReadComplete(r.index, status);
    return true;
  }
  void CompleteAll() {
    while (CompleteOne()) {
    }
  }

  std::uint32_t GetCount() override { return static_cast<std::uint32_t>(files_.size()); }
  int Open(std::uint32_t index) override { return index < files_.size() ? kDone : kBadIndex; }
  int Close(std::uint32_t index) override { return index < files_.size() ? kDone : kBadIndex; }
  int Read(std::uint32_t index, void* destination, std::uint32_t offset, std::uint32_t high, std::uint32_t size,
           std::uint32_t* bytesRead, std::uint32_t) override {
    ++reads;
    if (index >= files_.size() || high != 0) return kFailed;
    if (deferred_) {
      std::lock_guard<std::mutex> hold(mutex_);
      pending_.push_back({index, static_cast<std::uint8_t*>(destination), offset, size, bytesRead});
      return kPending;
    }
    return CopyOut(index, static_cast<std::uint8_t*>(destination), offset, size, bytesRead);
  }
  int Write(std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*,
            std::uint32_t) override {
    return kFailed;
  }
  int GetSize(std::uint32_t index, std::uint64_t& size) override {
    if (index >= files_.size()) return kFailed;
    size = files_[index].size();
    return kDone;
  }
  int CancelRead(std::uint32_t index) override {
    std::lock_guard<std::mutex> hold(mutex_);
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const WaitingRead& r) { return r.index == index; }),
                   pending_.end());
    return kDone;
  }
  void Sleep(std::uint32_t) override {}

 private:
  struct WaitingRead {
    std::uint32_t index = 0;
    std::uint8_t* destination = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t* bytesRead = nullptr;
  };
  int CopyOut(std::uint32_t index, std::uint8_t* destination, std::uint32_t offset, std::uint32_t size,
              std::uint32_t* bytesRead) {
    const std::vector<std::uint8_t>& f = files_[index];
    if (offset >= f.size()) return kFailed;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(size, f.size() - offset));
    std::memcpy(destination, f.data() + offset, n);
    if (bytesRead != nullptr) *bytesRead = n;
    return kDone;
  }

  std::vector<std::vector<std::uint8_t>> files_;
  mutable std::mutex mutex_;
  std::deque<WaitingRead> pending_;
  MapFileReadListener* listener_ = nullptr;
  bool deferred_ = false;
};

// The engine's map data stack over map files in memory.
struct MapStack {
  explicit MapStack(std::vector<std::vector<std::uint8_t>> bytes) {
    for (auto& b : bytes) files.Add(std::move(b));
    set.Init(&files, &setLock, &storage);
    files.SetListener(&set);
    set.Open();
    budget.SetBudget(16u * 1024 * 1024);
    cache.Init();
  }
  // Parked blocks go with the stack; a block that a layer still holds stays and shows as a leak.
  ~MapStack() {
    budget.Clear();
    set.Close();
  }
  MapStack(const MapStack&) = delete;
  MapStack& operator=(const MapStack&) = delete;
  bool Usable() const { return set.GetInfo()->IsUsable(); }
  const MapFilesInfo* Info() const { return set.GetInfo(); }

  MemoryMapFiles files;
  RecursiveLock setLock, budgetLock, mainLock, releaseLock;
  NoStorage storage;
  HeapPool pool;
  MapFileSet set;
  MemoryBudgetCache budget{&pool, &budgetLock};
  MapFileReader reader{&set};
  BlockCache cache{&reader, &budget, &mainLock, &releaseLock};
  Locks locks;
};

class ReadyRecorder : public LayerReadyListener {
 public:
  void OnLayerReady(MapQueryProvider* provider) override {
    last = provider;
    ++calls;
  }
  std::atomic<MapQueryProvider*> last{nullptr};
  std::atomic<int> calls{0};
};

struct PoiType : PoiTypeInfo {
  PoiType(std::uint8_t drawLevel, std::uint16_t minimum, std::uint16_t maximum)
      : priority(drawLevel), zoomMin(minimum), zoomMax(maximum) {}
  const char* GetName() const override { return nullptr; }
  std::uint8_t GetPriority() const override { return priority; }
  std::uint16_t GetZoomMin() const override { return zoomMin; }
  std::uint16_t GetZoomMax() const override { return zoomMax; }
  std::uint8_t priority;
  std::uint16_t zoomMin;
  std::uint16_t zoomMax;
};

// POI types by key (the second key word is not used, as in the map view's table).
class PoiCatalog : public PoiTypeCatalog {
 public:
  void Add(std::uint32_t key, std::uint8_t drawLevel, std::uint16_t minimum, std::uint16_t maximum) {
    types_.push_back({key, std::make_unique<PoiType>(drawLevel, minimum, maximum)});
  }
  // A POI category of the map (key 0x03000000 + code).
  void AddCategory(std::uint16_t code, std::uint8_t drawLevel, std::uint16_t minimum = 1,
                   std::uint16_t maximum = 65535) {
    Add(MapItem::kPoiKeyBase + code, drawLevel, minimum, maximum);
  }
  const PoiTypeInfo* FindByCode(std::uint32_t key, std::uint32_t) override {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    for (const auto& t : types_) {
      if (t.key == key) return t.type.get();
    }
    return nullptr;
  }
  const PoiTypeInfo* GetTypeAt(std::int32_t index) override {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    return index >= 0 && index < GetCount() ? types_[static_cast<std::size_t>(index)].type.get() : nullptr;
  }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(types_.size()); }
  void Lock() override {
    mutex_.lock();
    ++holds;
  }
  void Unlock() override { mutex_.unlock(); }
  int holds = 0;

 private:
  struct Entry {
    std::uint32_t key;
    std::unique_ptr<PoiType> type;
  };
  std::vector<Entry> types_;
  std::recursive_mutex mutex_;
};

struct TtiType : TtiEventTypeInfo {
  std::int32_t GetBitmap(bool onRoute) const override { return onRoute ? onRouteIcon : icon; }
  std::uint8_t GetPriority() const override { return 128; }
  std::uint16_t GetZoomMin() const override { return zoomMin; }
  std::uint16_t GetZoomMax() const override { return zoomMax; }
  std::int32_t icon = 1;
  std::int32_t onRouteIcon = 2;
  std::uint16_t zoomMin = 1;
  std::uint16_t zoomMax = 65535;
};

class TtiCatalog : public TtiEventCatalog {
 public:
  TtiType& Add(std::int32_t code) { return types_[code]; }
  const TtiEventTypeInfo* FindEventType(std::int32_t code) override {
    const auto it = types_.find(code);
    return it == types_.end() ? nullptr : &it->second;
  }
  const TtiEventTypeInfo* GetEventTypeAt(std::int32_t index) override {
    if (index < 0 || index >= GetCount()) return nullptr;
    return &std::next(types_.begin(), index)->second;
  }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(types_.size()); }
  bool StartIteration() override {
    at_ = types_.begin();
    return at_ != types_.end();
  }
  bool Next(std::int32_t& code, const TtiEventTypeInfo*& type) override {
    if (at_ == types_.end()) return false;
    code = at_->first;
    type = &at_->second;
    ++at_;
    return at_ != types_.end();
  }

 private:
  std::map<std::int32_t, TtiType> types_;
  std::map<std::int32_t, TtiType>::iterator at_ = types_.end();
};

// The output of one drawing request with its label pool.
struct Output {
  explicit Output(std::uint32_t points = 20000, std::uint32_t features = 4000, std::uint32_t items = 500,
                  std::uint32_t labels = 500)
      : lists(points, features, items), pool(labels, &heap) {
    lists.labels = &pool;
  }
  void Clear() {
    lists.points.Clear();
    lists.features.Clear();
    lists.areas.Clear();
    lists.areaPoints.Clear();
    lists.items.Clear();
    lists.trafficItems.Clear();
  }
  HeapPool heap;
  LayerQueryOutput lists;
  LabelPool pool;
};

// The points of a run in order: first, second, then the appended ones.
inline std::vector<MapListPoint> RunPoints(const LayerQueryOutput& out, const MapFeature& f) {
  std::vector<MapListPoint> points{out.points[static_cast<std::uint32_t>(f.firstPoint)],
                                   out.points[static_cast<std::uint32_t>(f.secondPoint)]};
  const int firstAppended = f.lastPoint - f.appendedPoints + 1;
  for (int i = firstAppended; f.appendedPoints > 0 && i <= f.lastPoint; ++i) {
    points.push_back(out.points[static_cast<std::uint32_t>(i)]);
  }
  return points;
}

// The text of a label record: number labels skip their two codes, names their length byte only.
inline std::string LabelText(const std::uint8_t* record, std::size_t codes) {
  if (record == nullptr) return "<none>";
  return std::string(reinterpret_cast<const char*>(record + 1 + codes));
}

}  // namespace layerkit
