// The common machinery of the stepped index searches (BlockIndexSearch, ObjectIndexLookup and the
// rectangle cursors): pages are fetched through the block cache and kept on a stack of frames (at
// most one page per tree level is held); a page that is not cached yet suspends the walk until the
// cache calls back, and the walk then resumes and, when finished, tells the listener with
// (1, user value, 0).
//
// A job serves one search at a time. With a lock, Start, Cancel and the page callbacks are
// serialised by it; without one their user serialises Start and Cancel. Either way a page that is
// delivered on another thread while the walk that asked for it is still running (the cache may
// call back as soon as GetBlock has answered "pending") is handed over to that walk, which goes on
// with it; a page delivered after the walk stopped to wait continues the walk in the delivering
// call. A delivery that the job no longer waits for (it was cancelled meanwhile) is given back.
// The listener is told after the job's lock is left.
// A page that fails to load is skipped like a missing subtree; page counts that do not fit their
// page make it empty; a tree deeper than kMaxIndexLevels is not walked. Cancel withdraws the
// pending page and releases every held page.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/NavJob.h"
#include "engine/map/BlockCache.h"
#include "engine/map/MapIndexPage.h"

class Lockable;
class MapFilesInfo;
class MapFileEntry;

class IndexPageJob : public NavJobCallback {
 public:
  IndexPageJob(BlockCache* cache, const MapFilesInfo* files, Lockable* lock = nullptr)
      : cache_(cache), files_(files), lock_(lock) {}
  ~IndexPageJob() override;
  IndexPageJob(const IndexPageJob&) = delete;
  IndexPageJob& operator=(const IndexPageJob&) = delete;

  void Bind(BlockCache* cache, const MapFilesInfo* files) {
    cache_ = cache;
    files_ = files;
  }
  void SetLock(Lockable* lock) { lock_ = lock; }

  // Withdraws the pending page and releases the held ones; no listener call follows.
  void Cancel();
  // Returns once a page call that had begun on another thread before Cancel withdrew its page has
  // ended; for owners about to free the job or the locks it takes. Not under the job's lock.
  void AwaitWithdrawnCalls();
  // The block cache's callback: a page arrived (or failed). Continues the walk.
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

  bool IsRunning() const { return running_; }
  std::uint32_t GetPagesRequested() const { return pagesRequested_; }
  // Pages of the last run that could not be had (their subtrees were skipped): its answer may lack
  // entries that the index holds.
  std::uint32_t GetPagesMissed() const { return pagesMissed_; }
  std::uint32_t GetEntriesExamined() const { return entriesExamined_; }

 protected:
  struct Child {
    std::uint64_t distance;
    std::uint32_t offset;
  };
  struct Frame {
    const std::uint8_t* data = nullptr;  // held page; null once its children were copied
    std::uint32_t size = 0;
    std::uint32_t level = 0;  // 1 = leaf
    std::uint32_t cursor = 0;
    bool expanded = false;
    std::vector<Child> children;
  };

  // Runs the walk as far as the cached pages allow: 0 finished, 1 waiting for a page.
  virtual int Walk() = 0;
  // Called once when the walk has finished (before the listener).
  virtual void OnFinished() {}

  // Begins a run; 0 finished at once (listener not called), 1 pending.
  int Begin(std::uintptr_t userValue, NavJobCallback* listener);
  // Asks for the page of a new frame. The frame is pushed at once when the page is cached; when it
  // must be read the walk waits; a page that cannot be had is skipped.
  void PushPage(std::uint32_t file, std::uint32_t offset, std::uint32_t size, std::uint32_t level,
                std::uint32_t priority);
  void PopPage();
  void ReleaseFrameData(Frame& frame);
  void ReleaseStack();
  bool IsWaiting() const { return waiting_; }
  const MapFileEntry* UsableFile(std::uint32_t index) const;
  std::uint32_t FileCount() const;

  BlockCache* cache_;
  const MapFilesInfo* files_;
  Lockable* lock_;
  std::vector<Frame> stack_;
  std::uint32_t pagesRequested_ = 0;
  std::uint32_t pagesMissed_ = 0;
  std::uint32_t entriesExamined_ = 0;
  bool running_ = false;

 private:
  // Who runs the walk: a thread (the one in Start or in a page call), nobody (it waits for the
  // pending page), or a thread that has still to take up the page delivered meanwhile.
  enum HandOver : int { kWalkRunning = 0, kWalkParked = 1, kPageArrived = 2 };

  // Walks until finished (0) or until it waits for a page that has not arrived (1).
  int RunWalk();
  // Puts the delivered pending page on the stack (when it came with its data).
  void TakePendingPage(std::uintptr_t result);

  std::atomic<int> handOver_{kWalkRunning};
  // The user value that the pending page's call carries; 0 while no page is awaited. Taken (set to
  // 0) by the call that delivers it, or by Cancel.
  std::atomic<std::uintptr_t> pendingTicket_{0};
  std::uintptr_t lastTicket_ = 0;
  std::uintptr_t arrivedResult_ = 0;
  bool waiting_ = false;
  bool withdrawn_ = false;  // a withdrawn page's call had already begun on another thread
  const std::uint8_t* pendingData_ = nullptr;
  BlockHandle pendingHandle_ = 0;
  Frame pendingFrame_;
  std::uintptr_t userValue_ = 0;
  NavJobCallback* listener_ = nullptr;
};
