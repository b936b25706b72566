// A map data server over real map files written by the map file writer, with the engine's real
// block cache, memory budget and map file set, host locks and a worker thread; a callback that
// waits; and the fixture map of the server tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/map/BlockCache.h"
#include "engine/map/MapFileReader.h"
#include "engine/map/MemoryBudgetCache.h"
#include "engine/mapserver/MapDataServer.h"
#include "support/MapTestHost.h"
#include "support/TestHost.h"
#include "tools/mapwriter/MapFileWriter.h"

// Records the server's callbacks and lets the test wait for them.
class WaitingCallback : public NavJobCallback {
 public:
  struct Call {
    int requestId;
    std::uintptr_t userValue;
    std::uintptr_t secondValue;
  };
  void OnDataReady(std::uintptr_t id, std::uintptr_t userValue, std::uintptr_t secondValue) override;
  // Waits until at least n calls arrived; false on time-out.
  bool WaitFor(std::size_t n, unsigned milliseconds = 60000);  // the minute guards against a hang
  std::size_t Count() const;
  std::vector<Call> Calls() const;
  // Calls per request id.
  std::map<int, int> PerRequest() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Call> calls_;
};

struct ServerHarness {
  explicit ServerHarness(std::vector<std::vector<std::uint8_t>> files);
  ~ServerHarness();

  // Finishes background reads until the condition holds (checked between rounds) or the time runs
  // out; answers the condition's last value.
  template <typename Done>
  bool DriveUntil(Done done, unsigned milliseconds = 60000);  // the minute guards against a hang
  // Finishes every background read there is right now, once.
  void CompleteReads();
  // References the cache holds for blocks the host has read (index pages and block parts).
  int HeldReferences() const;
  // Adds the part sizes of written blocks to the sizes HeldReferences looks at.
  void AddBlocks(const std::vector<MapFileWriter::IndexedBlock>& blocks);

  MapSetHarness h;
  TestMemoryPool pool{64u * 1024 * 1024};
  TestLock budgetLock, mainLock, releaseLock;
  MemoryBudgetCache budget{&pool, &budgetLock};
  MapFileReader reader{&h.set};
  BlockCache cache{&reader, &budget, &mainLock, &releaseLock};
  TestLockFactory locks;
  TestWorkerFactory workers;
  MapDataServer server;
  std::vector<std::uint32_t> sizes;  // stored sizes of the blocks of the files, to name their keys
};

// The fixture map: two road blocks on level 0 (P and Q, joined by a road whose end node lies in
// Q), a motorway block on level 2, three levels.
//
//   y
//   760            (600,760)
//   750   (400,750)--(500,750)    (650,720)       element 3 of P: two polylines c -> g
//   700   c                              g(700,700)
//         |  North Road (one-way up)
//   520       (200,520)
//   500   a -- Main Street -- b --- Bridge Street --- x --- East Street --- d
//       (100,500)          (300,500)             (400,500)              (700,500)
//                                                    |  South Lane (one-way f -> x against the
//   300                                              f     drawing, which runs f -> x)
//                                                 (400,300)
//
//   Block P (level 0): a, b, c, g; e0 a->b (via (200,520)), e1 b->c, e2 b->x (x in Q), e3 c->g.
//   Block Q (level 0): x, d, f; q0 x->d, q1 f->x; x lists e2 as a link of another block.
//   Block S (level 0): a road far away, (-5000,-5000) -> (-4900,-5000).
//   Block R (level 2): the motorway (0,3000) -> (2000,3000).
struct TownMap {
  static constexpr std::uint32_t kBase = 100;
  static constexpr std::uint32_t kP = kBase;      // level 0
  static constexpr std::uint32_t kQ = kBase + 1;  // level 0
  static constexpr std::uint32_t kS = kBase + 2;  // level 0, far away
  static constexpr std::uint32_t kR = (2u << 21) | (kBase + 3);
  static constexpr std::uint32_t Link(std::uint32_t block, std::uint32_t element) { return (block << 8) | element; }
  static constexpr std::uint32_t kNodeX = (kQ << 8) | 0;  // node 0 of Q

  // Options let tests change a block before it is written.
  struct Options {
    std::uint32_t levelCount = 3;
    bool withLevel0 = true;
    bool compress = false;
    bool mirroredSectors = false;  // bit 2 of P's geometry flags: sectors count from the other side
  };
  // blocks receives where the blocks' parts went.
  static std::vector<std::uint8_t> Build(const Options& options,
                                         std::vector<MapFileWriter::IndexedBlock>* blocks = nullptr);
  static std::vector<std::uint8_t> Build() { return Build(Options{}); }
};

template <typename Done>
bool ServerHarness::DriveUntil(Done done, unsigned milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    CompleteReads();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}
