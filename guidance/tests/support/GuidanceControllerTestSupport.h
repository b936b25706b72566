// Test helpers for the guidance controller and its context: workers driven by hand or by a thread,
// routes made from link lists and a link information source answering from a table (the host locks
// that know their holder are the routing tests' HeldLocks.h; the stub layers and rules are in
// GuidanceStubs.h).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/LockFactory.h"
#include "engine/Lockable.h"
#include "engine/WorkerFactory.h"
#include "engine/mapserver/RouteLinkInfo.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/controller/ManoeuvreQueue.h"
#include "routing/Route.h"
#include "routing/tests/support/HeldLocks.h"
#include "support/GuidanceStubs.h"

// A worker that never runs by itself: tests call Step. Counts the wakes.
class ManualWorker : public WorkerHandle {
 public:
  bool Start() override { return started = true; }
  bool Stop() override {
    started = false;
    return true;
  }
  void Pause() override {}
  void Wake() override { ++wakes; }
  void WaitForWake(unsigned int) override {}
  void SetPriority(int) override {}
  bool started = false;
  std::atomic<int> wakes{0};
};

class ManualWorkerFactory : public WorkerFactory {
 public:
  WorkerHandle* CreateWorker(WorkerTask* task) override {
    this->task = task;
    last = new ManualWorker;
    return last;
  }
  WorkerTask* task = nullptr;
  ManualWorker* last = nullptr;
};

// A worker thread that steps its task while the steps answer true or a wake is outstanding.
class ThreadWorker : public WorkerHandle {
 public:
  explicit ThreadWorker(WorkerTask* task) : task_(task) {}
  ~ThreadWorker() override { Stop(); }
  bool Start() override {
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  bool Stop() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    return true;
  }
  void Pause() override {}
  void Wake() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++wakes_;
    }
    cv_.notify_all();
  }
  void WaitForWake(unsigned int) override {}
  void SetPriority(int) override {}

 private:
  void Run() {
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return stopping_ || wakes_ != seen; });
        if (stopping_) return;
        seen = wakes_;
      }
      while (task_->Step()) {
      }
    }
  }
  WorkerTask* task_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::uint64_t wakes_ = 0;
  bool stopping_ = false;
};

class ThreadWorkerFactory : public WorkerFactory {
 public:
  WorkerHandle* CreateWorker(WorkerTask* task) override { return new ThreadWorker(task); }
};

// A route with one segment per link id; spans default to 1.
inline std::unique_ptr<Route> MakeRoute(int id, const std::vector<std::int32_t>& links, bool complete,
                                        const std::vector<int>& spans = {}) {
  auto route = std::make_unique<Route>(1, nullptr, new HeldRwLock);
  for (std::size_t i = 0; i < links.size(); ++i) {
    auto segment = std::make_unique<RouteSegment>();
    segment->linkId = static_cast<std::uint32_t>(links[i]);
    segment->SetPartCount(static_cast<std::uint8_t>(i < spans.size() ? spans[i] : 1));
    route->AddSegment(std::move(segment));
  }
  route->routeRef = id;
  route->SetComplete(complete);
  return route;
}

// Link ids 0x100 + i (direction bit clear) for a route of n segments.
inline std::vector<std::int32_t> Links(int n) {
  std::vector<std::int32_t> links;
  for (int i = 0; i < n; ++i) links.push_back(0x100 + i);
  return links;
}

// Answers pass-over probes from a table of link number -> pass-over byte; links not in the table
// answer "not passed over". Links in `pending` answer later (FinishPending); links in `missing`
// answer at once with the failed flag.
class TableLinkInfoSource : public LinkInfoSource {
 public:
  struct Pending {
    int requestId;
    std::uint32_t link;
    int* failed;
    RouteLinkInfo* info;
  };

  int RequestLinkInfo(std::uint32_t linkNumber, int* failed, RouteLinkInfo* info, int* requestId) override {
    ++requests;
    *requestId = nextId++;
    if (pendingLinks.count(linkNumber) != 0) {
      pending.push_back({*requestId, linkNumber, failed, info});
      return 1;
    }
    if (missing.count(linkNumber) != 0) {
      *failed = 1;
      return 0;
    }
    *failed = 0;
    auto it = passOver.find(linkNumber);
    info->passOver = it != passOver.end() ? static_cast<std::uint8_t>(it->second) : 0;
    return 0;
  }
  void CancelAll() override {
    ++cancels;
    pending.clear();
  }
  // Writes the answer of every pending request into its record; returns the request ids.
  std::vector<int> FinishPending(std::uint8_t value) {
    std::vector<int> ids;
    for (const Pending& p : pending) {
      *p.failed = 0;
      p.info->passOver = value;
      ids.push_back(p.requestId);
    }
    pending.clear();
    return ids;
  }

  std::map<std::uint32_t, int> passOver;
  std::map<std::uint32_t, int> pendingLinks;
  std::map<std::uint32_t, int> missing;
  std::vector<Pending> pending;
  int requests = 0;
  int cancels = 0;
  int nextId = 100;
};

