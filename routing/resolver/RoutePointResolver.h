// Anchors destinations on the road network: a destination with coordinates becomes a route point
// on the nearest road link, at its percentage along the link; destinations given as an address, a
// place or a search around a position are resolved by search jobs that the resolver steps on its
// own worker (made by a ResolverSearchJobFactory; without one such requests are refused). It also
// steps the destination input's jobs queued on it. Its own map-data server is the engine's
// default server. The listener hears one final event per resolution, always after the resolver's
// locks are released.
//
// Locks: the step lock serialises the steps, the map-data callbacks, Resolve and Cancel; the queue
// lock guards the input job queue and the position lock the current position and the pending
// nearby request (each taken after the step lock).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/MapPoint.h"
#include "engine/NavJob.h"
#include "engine/PositionSample.h"
#include "engine/WorkerFactory.h"
#include "engine/mapserver/MapDataServer.h"
#include "engine/mapserver/MapRequestResults.h"
#include "routing/DestinationRecord.h"
#include "routing/resolver/ResolverSearchJob.h"

class BlockCache;
class LockFactory;
class Lockable;
class MapFilesInfo;
class RoutePoint;

class ResolutionListener {
 public:
  enum Event : int { kResolved = 1, kNothingFound = 3, kProgress = 5 };
  virtual ~ResolutionListener() = default;
  virtual void OnResolution(int event, int value) = 0;
};

// The 9-bit index of a directed link within its block: the low byte, plus 0x100 against the
// drawing direction.
constexpr std::uint32_t GetDirectedLinkIndex(std::uint32_t link) {
  return (link & 0xFFu) + ((link & 0x8000000u) != 0 ? 0x100u : 0u);
}

// Weights of the weighted name comparison of the address searches: 16 header bytes then 40 x 40
// 16-bit cells, row 0 holding 5 x column and column 0 128 x row.
class NameCostTable {
 public:
  static constexpr int kSize = 40;
  static constexpr int kHeaderBytes = 16;
  NameCostTable();
  std::uint16_t At(int row, int column) const { return cells_[row * kSize + column]; }
  void Set(int row, int column, std::uint16_t value) { cells_[row * kSize + column] = value; }
  // The cells row by row, for the name distance that works on the table (rows 1 and up).
  std::uint16_t* Cells() { return cells_.data(); }
  // The table in its stored layout (little-endian cells after the header).
  std::vector<std::uint8_t> ToBytes() const;

 private:
  std::array<std::uint16_t, kSize * kSize> cells_{};
};

class RoutePointResolver : public WorkerTask, public NavJobCallback, public PositionSampleListener {
 public:
  enum State : int {
    kIdle = 0,
    kBlockSearch = 1,
    kLinkShape = 2,
    kNearestLinks = 3,
    kAddressJob = 5,
    kNearbyJob = 6,
    kPlaceJob = 7,
    kInputJob = 8,
    kPrefixJob = 9,
  };

  RoutePointResolver();
  ~RoutePointResolver() override;
  RoutePointResolver(const RoutePointResolver&) = delete;
  RoutePointResolver& operator=(const RoutePointResolver&) = delete;

  void SetMapFiles(const MapFilesInfo* files) { files_ = files; }
  void SetBlockCache(BlockCache* cache) { cache_ = cache; }
  // The maker of the search jobs (not owned); null refuses destinations without coordinates.
  void SetSearchJobFactory(ResolverSearchJobFactory* factory) { searchJobs_ = factory; }
  // The search input's slot for the resolver (not owned), filled at Init and cleared at Shutdown.
  void SetResolverSlot(ResolverSlot* slot) { slot_ = slot; }
  // Sets up the own map-data server (the default server of unbound jobs) and the locks, registers
  // with the search input and starts the worker. False when a service is missing (the resolver
  // then refuses every request).
  bool Init(WorkerFactory* workers, LockFactory* locks);
  void Shutdown();

  // Starts resolving one destination into output (points appended belong to the caller). False
  // when busy or the destination cannot be handled; the listener then hears nothing. A search
  // around the vehicle before any valid position waits for the first one; the resolver counts as
  // busy meanwhile.
  bool Resolve(const DestinationRecord& destination, std::vector<RoutePoint*>* output, ResolutionListener* listener);
  // Points are matched to the nearest road a car may drive; with anyRoad (pedestrians) to the
  // nearest link of any kind.
  void SetMatchAnyRoad(bool anyRoad) { anyRoad_ = anyRoad; }
  // Looks up the map object of a link reference; false when busy.
  bool StartPrefixSearch(std::uint32_t linkReference, std::vector<RoutePoint*>* output, ResolutionListener* listener);
  // Queues a job of the destination input and wakes the worker.
  void QueueJob(ResolverInputJob* job);
  // Forgets a queued job before it goes: waits for a step of it in progress and for its AfterStep,
  // so that the worker holds no pointer to it on return. Not from the job's own AfterStep.
  void WithdrawJob(ResolverInputJob* job);
  // Wakes the worker (an input job got new input).
  void Wake();
  void Cancel();
  void Reset();
  // Adds the country codes of every usable map file; sorted without duplicates when more than one
  // file contributed.
  void CollectCountryCodes(std::vector<std::uint16_t>& codes) const;

  int GetState() const { return state_; }
  bool IsNearbyPending() const;
  int QueuedJobCount() const;
  const NameCostTable& GetNameCostTable() const { return nameCosts_; }
  // Lent to the jobs stepped on the resolver's worker.
  NameCostTable& GetNameCostTable() { return nameCosts_; }
  MapDataServer& GetMapDataServer() { return server_; }
  // For tests of the states a search job would hold.
  void SetStateForTest(int state) { state_ = state; }
  // For tests: called by Cancel on its thread just before it waits for the map-data server's
  // requests, and just after it freed the holders the server's answers are written into.
  enum CancelStage { kCancelWaitsForServer, kCancelFreedHolders };
  void SetCancelHookForTest(std::function<void(CancelStage)> hook) { cancelHook_ = std::move(hook); }

  // WorkerTask
  bool Step() override;
  // NavJobCallback: the map-data server's answers.
  void OnDataReady(std::uintptr_t requestId, std::uintptr_t userValue, std::uintptr_t secondValue) override;
  // PositionSampleListener
  void OnPositionSample(const PositionSample* sample) override;

 private:
  // A finished resolution's event for the listener, sent after the step lock is released.
  struct Outcome {
    ResolutionListener* listener = nullptr;
    int event = 0;
    int value = 0;
  };
  // Each runs under the step lock and may fill the outcome.
  void RequestNearestLink(Outcome* outcome);
  void OnNearestLinks(Outcome* outcome);
  void RequestLinkShape(Outcome* outcome);
  void SetLinkPosition(Outcome* outcome);
  void Finish(int event, Outcome* outcome);
  void DropOutput();
  static void Deliver(const Outcome& outcome);
  // Starts the search of a destination without coordinates; false when it cannot start.
  bool StartSearch(const DestinationRecord& destination);
  // Under the step lock: one step of the running search (states 5, 6, 7, 9).
  void StepSearch(Outcome* outcome);
  void StopSearch();

  std::atomic<int> state_{kIdle};  // written under the step lock, read by the callers' threads
  int errorFlag_ = 0;
  std::vector<RoutePoint*>* output_ = nullptr;
  int requestId_ = 0;
  NameCostTable nameCosts_;
  PositionSample currentPosition_;
  std::uint8_t blockFound_ = 0;
  int blockFlag_ = 0;
  int nearestFlag_ = 0;
  MapPointList* shape_ = nullptr;
  std::uint32_t polylineCount_ = 0;
  ResolutionListener* listener_ = nullptr;
  WorkerFactory* workers_ = nullptr;
  LockFactory* locks_ = nullptr;
  std::unique_ptr<WorkerHandle> worker_;
  std::unique_ptr<Lockable> stepLock_;
  std::unique_ptr<Lockable> positionLock_;
  std::unique_ptr<Lockable> queueLock_;
  ResolverSearchJobFactory* searchJobs_ = nullptr;
  ResolverSlot* slot_ = nullptr;
  // The running search (one at a time) and its last reported progress.
  std::unique_ptr<ResolverSearchJob> search_;
  int lastProgress_ = 0;
  // A search around the vehicle waiting for its first valid position.
  bool nearbyPending_ = false;
  DestinationRecord nearbyDestination_;
  bool hasPosition_ = false;
  // Input jobs queued by the destination input; the head is the one being stepped in state 8.
  std::vector<ResolverInputJob*> queue_;
  ResolverInputJob* stepping_ = nullptr;
  // The job whose AfterStep runs on the worker after a step (set under the step lock), and the
  // worker's thread while it does.
  std::atomic<ResolverInputJob*> notifying_{nullptr};
  std::atomic<std::thread::id> notifyingThread_{};
  BlockCache* cache_ = nullptr;
  const MapFilesInfo* files_ = nullptr;
  MapPoint destination_;
  MapDataServer server_;
  NearestRoadResultArray* nearest_ = nullptr;
  std::uint32_t anchorLink_ = 0;
  bool anyRoad_ = false;
  bool ready_ = false;
  std::function<void(CancelStage)> cancelHook_;
};
