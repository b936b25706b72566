// The common part of the map layers that find their blocks through the map index and load them
// before they deliver (the overview, road and POI layers). A query starts the layer's index
// searches and answers "loading"; the searches and the block loader call back on whatever thread
// completes their reads, the ready listener hears once every found block is there, and the next
// query delivers. Each layer keeps what it searches, which blocks it loads for what it found and
// how it decodes them; this part runs the load, the completions, cancelling and switching off.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapQueryProvider.h"
#include "engine/NavJob.h"
#include "engine/map/BlockRef.h"
#include "engine/map/BlockSetLoader.h"

class BlockCache;
class IndexPageJob;
class LockFactory;
class Lockable;
class MapFilesInfo;

class IndexedBlockLayer : public MapQueryProvider, private NavJobCallback {
 public:
  // The steps every such layer goes through; a layer with more numbers its own around them.
  enum Step : int { kStepStart = 0, kStepReady = 2, kStepSearching = 3, kStepLoading = 5 };

  // The map data of the layer's owner: the block cache, the map files and the engine's lock factory.
  void Bind(BlockCache* cache, const MapFilesInfo* files, LockFactory* lockFactory);

  void Deactivate() override;
  void Cancel() override;

  int GetStep() const { return step_; }

 protected:
  // The user value of the loader's completion; the layer's searches report other values.
  static constexpr std::uintptr_t kLoadDone = 0;

  // The layer's index searches, in the order in which they are cancelled and waited for. They are
  // members of the layer: only their addresses are kept until it is constructed.
  explicit IndexedBlockLayer(std::initializer_list<IndexPageJob*> searches);
  ~IndexedBlockLayer() override;

  // Under the lock: withdraws the work in progress, unless the state holds none.
  virtual void CancelLocked() = 0;
  // Under the lock: drops what the searches found (the load entries go with it).
  virtual void FreeWork() = 0;
  // Under the lock, while loading: the search that reports `what` finished or has a page. Moves
  // the work on as far as it goes and answers whether the result became ready.
  virtual bool OnSearchDone(std::uintptr_t what) = 0;

  // The listener to hand the searches.
  NavJobCallback* Listener() { return this; }
  // Under the lock: a new query's work; the searches' page deliveries take `searchLock`.
  void BeginWork(const IntRect& rect, Lockable* searchLock);
  // Loads the blocks of entries_; answers whether they are all there (the result is then ready).
  bool LoadEntries();
  // The same for the blocks of the keys that a search found.
  bool LoadFound(const BlockKeyArray& keys);
  // Under the lock: cancels the running searches and the load; the layer is idle after it.
  void WithdrawWork();
  // Under the lock, after the result was decoded: releases the blocks; the layer is idle after it.
  void EndDelivery();

  BlockCache* cache_ = nullptr;
  const MapFilesInfo* files_ = nullptr;
  LockFactory* lockFactory_ = nullptr;
  std::unique_ptr<Lockable> lock_;
  std::unique_ptr<Lockable> loaderLock_;
  IntRect rect_;
  std::vector<BlockLoadEntry> entries_;
  BlockSetLoader loader_;
  int step_ = kStepStart;

 private:
  // A search or the loader finished: (1, user value, result). The layer hears them itself,
  // privately, as the callback is no part of its interface.
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

  std::vector<IndexPageJob*> searches_;
};
