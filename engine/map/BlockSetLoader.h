// Loads a set of map blocks at once: blocks already in the block cache are taken at once, the
// others are requested, and the listener hears once, with (1, user value, result), when every
// block of the set has arrived; ReleaseAll later releases the whole set.
//
// A block that fails to load counts as arrived with a null data pointer: the listener is still
// told (result = the first failure code, kMapDataReady when all arrived), and the users must skip
// entries without data. ReleaseAll and ReleaseOrCancel release only blocks that are present.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/NavJob.h"
#include "engine/map/BlockCache.h"
#include "engine/map/BlockKey.h"
#include "engine/map/MapDataResult.h"

class Lockable;

class BlockLoadEntry {
 public:
  BlockLoadEntry() = default;
  explicit BlockLoadEntry(const BlockKey& k) : key(k) {}
  virtual ~BlockLoadEntry() = default;
  BlockLoadEntry(const BlockLoadEntry&) = default;
  BlockLoadEntry& operator=(const BlockLoadEntry&) = default;

  const std::uint8_t* data = nullptr;  // set when the block is present
  BlockKey key;
};

std::ostream& operator<<(std::ostream& os, const BlockLoadEntry& e);

class BlockSetLoader : public NavJobCallback {
 public:
  static constexpr std::uint32_t kPriority = 6;

  BlockSetLoader(BlockCache* cache = nullptr, Lockable* lock = nullptr) : cache_(cache), lock_(lock) {}
  ~BlockSetLoader() override;
  BlockSetLoader(const BlockSetLoader&) = delete;
  BlockSetLoader& operator=(const BlockSetLoader&) = delete;

  void Bind(BlockCache* cache, Lockable* lock) {
    cache_ = cache;
    lock_ = lock;
  }

  // 0 when every block is present (no listener call), 1 when some load is pending.
  int Load(BlockLoadEntry* entries, std::uint32_t count, std::uintptr_t userValue, NavJobCallback* listener,
           std::uint32_t order);
  // The block cache's callback with the entry index as user value.
  void OnDataReady(std::uintptr_t handle, std::uintptr_t entryIndex, std::uintptr_t result) override;
  void ReleaseAll();
  void ReleaseOrCancel();
  // Returns once a block call that had begun on another thread before its load was withdrawn has
  // ended; for owners about to free the loader or the locks it takes. Not under the loader's lock.
  void AwaitWithdrawnCalls();

  bool IsRunning() const { return running_; }
  std::uint32_t GetPresentCount() const { return present_; }

 private:
  struct EntryState {
    BlockHandle handle = 0;
    int present = 0;  // 1 arrived (with data, or failed)
  };
  void ReleasePresent();

  std::uintptr_t userValue_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t present_ = 0;
  int firstFailure_ = kMapDataReady;
  std::vector<EntryState> states_;
  BlockCache* cache_;
  BlockLoadEntry* entries_ = nullptr;
  NavJobCallback* listener_ = nullptr;
  Lockable* lock_;
  bool running_ = false;
  bool withdrawn_ = false;  // a withdrawn block's call had already begun on another thread
};
