#include "routing/job/RoutingManager.h"

#include <algorithm>
#include <memory>

#include "engine/ComponentRegistry.h"
#include "engine/LockFactory.h"
#include "engine/Lockable.h"
#include "engine/ScopedLock.h"
#include "engine/layers/MapQueryProvider2.h"
#include "engine/layers/MapQueryProvider3.h"
#include "engine/layers/MapQueryProvider5.h"
#include "guidance/controller/GuidanceController.h"
#include "routing/calc/RouteCalculationService.h"
#include "routing/calc/RouteCalculator.h"
#include "routing/follow/RouteFollower.h"
#include "routing/job/JobLockCalls.h"
#include "routing/job/JobRouteLeg.h"
#include "routing/leg/MapServerLegAccess.h"

namespace {

// User and second value of the nearest-link request for the vehicle position.
constexpr std::uintptr_t kLinkRequestValue = 22;
constexpr std::uintptr_t kLinkRequestSecond = 1;

// The job lock counts the calling thread's holds, so that reports that must not be made under it
// wait until the thread leaves it (JobLockCalls).
class CountedJobLock : public RwLock {
 public:
  explicit CountedJobLock(RwLock* lock) : lock_(lock) {}
  int LockShared() override {
    const int r = lock_->LockShared();
    JobLockCalls::Enter();
    return r;
  }
  int LockExclusive() override {
    const int r = lock_->LockExclusive();
    JobLockCalls::Enter();
    return r;
  }
  int UnlockShared() override {
    const int r = lock_->UnlockShared();
    JobLockCalls::Leave();
    return r;
  }
  int UnlockExclusive() override {
    const int r = lock_->UnlockExclusive();
    JobLockCalls::Leave();
    return r;
  }

 private:
  std::unique_ptr<RwLock> lock_;
};

}  // namespace

// What the real legs need of the manager: its lock factory, the latest position, the link under
// the vehicle and a map access of their own.
class RoutingManager::LegHost : public LegOwner {
 public:
  explicit LegHost(RoutingManager* manager) : manager_(manager) {}
  LockFactory* GetLockFactory() override { return manager_->locks_; }
  bool GetLatestSample(PositionSample* sample) override {
    if (sample == nullptr) return false;
    ScopedLock guard(manager_->linkLock_.get());
    if (!manager_->hasPosition_) return false;
    *sample = manager_->lastPosition_;
    return true;
  }
  bool GetVehicleLink(std::uint32_t* link) override {
    std::int32_t found = 0;
    if (link == nullptr || !manager_->GetCurrentLink(&found)) return false;
    *link = static_cast<std::uint32_t>(found);
    return true;
  }
  LegMapAccess* GetMapAccess(RouteLeg* /*leg*/) override { return manager_->CreateLegMapAccess(); }
  void ReleaseMapAccess(RouteLeg* /*leg*/, LegMapAccess* access) override { manager_->DestroyLegMapAccess(access); }
  // The legs answer their job's number themselves.
  std::int32_t GetOwnerValue() override { return 0; }

 private:
  RoutingManager* manager_;
};

RoutingManager::RoutingManager() : legs_(nullptr) {}

RoutingManager::RoutingManager(RouteJobLegFactory* legs) : legs_(legs) {}

RoutingManager::~RoutingManager() { Shutdown(); }

LegMapAccess* RoutingManager::CreateLegMapAccess() {
  if (locks_ == nullptr || workers_ == nullptr || cache_ == nullptr || files_ == nullptr) return nullptr;
  return MapServerLegAccess::Create(files_, cache_, locks_, workers_).release();
}

void RoutingManager::DestroyLegMapAccess(LegMapAccess* access) { delete access; }

MapQueryProvider* RoutingManager::GetProvider(int index) const {
  return index >= 0 && index < 3 ? providers_[index] : nullptr;
}

bool RoutingManager::Init(WorkerFactory* workers) {
  if (workers == nullptr || locks_ == nullptr || files_ == nullptr || cache_ == nullptr) return false;
  workers_ = workers;
  if (RwLock* lock = locks_->CreateRwLock()) jobLock_ = std::make_unique<CountedJobLock>(lock);
  listenerLock_.reset(locks_->CreateLock());
  linkLock_.reset(locks_->CreateLock());
  if (!jobLock_ || !listenerLock_ || !linkLock_) return false;
  bool ok = true;

  // The guidance controller, with its own map-data server and worker.
  controller_ = std::make_unique<GuidanceController>();
  controller_->SetLocks(locks_->CreateLock(), locks_->CreateLock(), locks_->CreateLock());
  ok = controller_->Init(workers, locks_, cache_, files_) != 0 && ok;

  // The own map-data server, for the link under the vehicle.
  server_.SetMapFiles(files_);
  server_.SetBlockCache(cache_);
  serverConnected_ = server_.CreateServices(locks_, workers) && server_.Connect();
  ok = serverConnected_ && ok;

  // The route calculator and the calculation service in front of it, each on a worker.
  calculator_ = std::make_unique<RouteCalculator>();
  calculatorWorker_.reset(workers->CreateWorker(calculator_.get()));
  calculator_->SetWorker(calculatorWorker_.get());
  calculator_->SetAllocator(pool_);
  calculator_->SetBlockCache(cache_);
  calculator_->SetMapFilesInfo(files_);
  calculator_->SetLockFactory(locks_);
  calculator_->SetTrafficAccess(&traffic_);
  ok = calculatorWorker_ != nullptr && calculator_->Init() && ok;
  service_ = std::make_unique<RouteCalculationService>();
  service_->SetCalculator(calculator_.get());
  service_->SetLockFactory(locks_);
  serviceWorker_.reset(workers->CreateWorker(service_.get()));
  service_->SetWorker(serviceWorker_.get());
  service_->Init();
  ok = serviceWorker_ != nullptr && ok;

  if (legs_ == nullptr) {
    legHost_ = std::make_unique<LegHost>(this);
    realLegs_ = std::make_unique<RouteLegFactory>(legHost_.get(), service_.get());
    legs_ = realLegs_.get();
  }

  // The route map layers draw from the manager's map data; a registry without them is fine.
  for (int i = 0; i < 3; ++i) {
    MapQueryProvider* provider = registry_ != nullptr ? registry_->Find(kProviderIds[i]) : nullptr;
    providers_[i] = provider;
    if (provider == nullptr) continue;
    if (auto* layer = dynamic_cast<MapQueryProvider3*>(provider)) layer->Bind(cache_, files_, locks_);
    if (auto* layer = dynamic_cast<MapQueryProvider2*>(provider)) layer->Bind(cache_, files_, locks_);
    if (auto* layer = dynamic_cast<MapQueryProvider5*>(provider)) layer->Bind(cache_, files_, locks_);
    provider->Activate();
  }
  return ok;
}

void RoutingManager::Shutdown() {
  if (jobLock_) CancelRouteJob();
  Deactivate();
  {
    ScopedLock guard(listenerLock_.get());
    accessListeners_.clear();
  }
  // Queued calculations are dropped and a running one aborted before the calculator goes. The
  // service's worker handle stays until the calculator's worker has stopped: a result being
  // delivered on that worker ends by waking the service.
  if (service_) service_->Shutdown();
  if (calculator_) calculator_->Shutdown();
  serviceWorker_.reset();
  // No calculation thread runs any more: the retired jobs can go.
  retired_.clear();
  if (controller_) controller_->GetQueue()->ClearWaiters();
  server_.CancelAll();
  {
    ScopedLock guard(linkLock_.get());
    MapDataServer::FreeResultArray(linkResult_);
    linkResultReady_ = false;
    linkRequestPending_ = false;
  }
  for (MapQueryProvider*& provider : providers_) {
    if (provider != nullptr) provider->Deactivate();
    provider = nullptr;
  }
  if (controller_) controller_->Shutdown();
  server_.Disconnect();
  server_.CancelAll();
  serverConnected_ = false;
  if (realLegs_ && legs_ == realLegs_.get()) legs_ = nullptr;
  realLegs_.reset();
  legHost_.reset();
  service_.reset();
  calculator_.reset();
  calculatorWorker_.reset();
  controller_.reset();
  jobLock_.reset();
  listenerLock_.reset();
  linkLock_.reset();
}

void RoutingManager::Activate() {
  if (registry_ != nullptr) {
    for (int i = 0; i < 3; ++i) {
      if (providers_[i] != nullptr) registry_->activeIds.Add(kProviderIds[i]);
    }
  }
  active_ = true;
}

void RoutingManager::Deactivate() {
  if (registry_ != nullptr) {
    for (std::uint32_t id : kProviderIds) {
      const int at = registry_->activeIds.Find(id);
      if (at >= 0) registry_->activeIds.RemoveAt(at);
    }
  }
  active_ = false;
}

void RoutingManager::Stop() {
  // Not under the listener lock: stopping tells the access listeners that the route ended, and
  // they are never called with a lock of the manager held.
  StopCurrentJob(nullptr);
}

std::int32_t RoutingManager::NextRequestNumber() {
  ScopedLock guard(linkLock_.get());
  return ++requestNumber_;
}

bool RoutingManager::StartRouteJob(const RoutePoint* start, const std::vector<const RoutePoint*>& points,
                                   const RouteOptions& options, std::int32_t kind, RouteJobListener* listener) {
  if (!jobLock_) return false;
  CancelRouteJob();
  {
    ExclusiveHold hold(jobLock_.get());
    job_ = std::make_unique<RouteJob>(start, points, options, kind, legs_, nextJobNumber_++);
    job_->SetListenerLock(locks_->CreateLock());
    job_->SetOwner(this);
    job_->SetGuidanceController(controller_.get());
    job_->AddListener(this);
    jobActive_ = true;
    if (listener != nullptr) job_->AddListener(listener);
    startPending_ = true;
  }
  if (follower_ != nullptr) follower_->AttachRoutingManager(this);
  return true;
}

bool RoutingManager::GetCurrentLink(std::int32_t* link) {
  ScopedLock guard(linkLock_.get());
  if (!hasPosition_ || link == nullptr) return false;
  if (linkResultReady_) {
    linkResultReady_ = false;
    const bool found = linkResult_ != nullptr && !linkResult_->empty();
    if (found) *link = static_cast<std::int32_t>(linkResult_->front().linkId);
    MapDataServer::FreeResultArray(linkResult_);
    if (found) return true;
    // An empty answer: ask again below.
  }
  if (linkRequestPending_ || !serverConnected_) return false;
  MapDataServer::FreeResultArray(linkResult_);
  const std::int16_t heading = lastPosition_.heading >= 0 ? lastPosition_.heading : MapDataServer::kNoHeading;
  linkRequestStatus_ = 0;
  // The vehicle drives on roads open to it, never on the footway beside one.
  const int answer = server_.SubmitNearestRoad(lastPosition_.mapPosition, heading, MapDataServer::kDrivableRoadsOnly,
                                               &linkRequestStatus_,
                                               &linkResult_, this, &linkRequestId_, kLinkRequestValue,
                                               kLinkRequestSecond);
  if (answer != 0) {
    linkRequestPending_ = true;
    return false;
  }
  const bool found = linkResult_ != nullptr && !linkResult_->empty();
  if (found) *link = static_cast<std::int32_t>(linkResult_->front().linkId);
  MapDataServer::FreeResultArray(linkResult_);
  return found;
}

void RoutingManager::OnDataReady(std::uintptr_t /*requestId*/, std::uintptr_t userValue,
                                 std::uintptr_t secondValue) {
  if (secondValue != kLinkRequestSecond) return;
  ScopedLock guard(linkLock_.get());
  linkRequestPending_ = false;
  if (userValue == kLinkRequestValue) linkResultReady_ = true;
}

void RoutingManager::OnPositionSample(const PositionSample* sample) {
  if (sample == nullptr || !jobLock_) return;
  {
    ScopedLock guard(linkLock_.get());
    hasPosition_ = true;
    lastPosition_ = *sample;
  }
  jobLock_->LockShared();
  if (jobActive_ && job_) job_->SetLastPosition(*sample);
  if (startPending_) {
    // A reader that must write lets go of its read hold first.
    jobLock_->UnlockShared();
    {
      ExclusiveHold hold(jobLock_.get());
      std::int32_t link = 0;
      if (startPending_ && jobActive_ && job_ && GetCurrentLink(&link)) {
        startPending_ = false;
        job_->SetStart(sample->mapPosition, link);
        job_->Start(false);
      }
    }
    jobLock_->LockShared();
  }
  if (reworkPending_ && jobActive_ && job_) {
    job_->ReworkCurrentLeg(reworkValue_);
    reworkPending_ = false;
    reworkValue_ = 0;
  }
  if (jobActive_ && job_) job_->OnPosition();
  jobLock_->UnlockShared();
}

bool RoutingManager::GetLastPositions(std::vector<MapPoint>& points) {
  ScopedLock guard(linkLock_.get());
  if (!hasPosition_) return false;
  points.clear();
  points.push_back(lastPosition_.mapPosition);
  return true;
}

bool RoutingManager::CollectRouteBlockIds(IdList* ids) {
  return follower_ != nullptr && follower_->CollectPathAhead(ids);
}

std::vector<RouteJobAccessListener*> RoutingManager::CopyAccessListeners() {
  ScopedLock guard(listenerLock_.get());
  return accessListeners_;
}

void RoutingManager::NotifyEnded(std::int32_t jobNumber) {
  for (RouteJobAccessListener* listener : CopyAccessListeners()) listener->OnRouteEnded(jobNumber, 1);
}

void RoutingManager::NotifyAvailable(std::int32_t jobNumber) {
  for (RouteJobAccessListener* listener : CopyAccessListeners()) listener->OnRouteAvailable(jobNumber, 1);
}

void RoutingManager::CancelRouteJob() {
  if (!jobLock_) return;
  std::int32_t number = 0;
  {
    SharedHold hold(jobLock_.get());
    if (!jobActive_ || !job_) return;
    number = job_->jobNumber;
  }
  NotifyEnded(number);
  std::unique_ptr<RouteJob> old;
  {
    ExclusiveHold hold(jobLock_.get());
    startPending_ = false;
    reworkValue_ = 0;
    reworkPending_ = false;
    jobActive_ = false;
    old = std::move(job_);
  }
  // Retired outside the lock: resetting its legs cancels their calculations silently, takes them
  // off the guidance controller's waiters and takes their routes from the holders (the route
  // follower, the guidance and the route layer reach a leg only through those). Two threads may
  // still be on their way to a retired job's legs, having taken them before that: the calculation
  // service handing over a progress or a result, and the controller's queue telling a waiter (both
  // call with their locks left). Retired jobs go once neither is seen calling, here or at a later
  // cancel. A leg's own map worker stops while the leg goes and finds its job still there
  // (retired, ignoring it).
  std::vector<std::unique_ptr<RouteJob>> gone;
  if (old) old->Retire();
  if (controller_) controller_->GetQueue()->ClearWaiters();
  if (old) {
    const bool quiet = (service_ == nullptr || !service_->IsDelivering()) &&
                       (controller_ == nullptr || !controller_->GetQueue()->IsWaking());
    ExclusiveHold hold(jobLock_.get());
    retired_.push_back(std::move(old));
    if (quiet) gone.swap(retired_);
  }
  gone.clear();
  server_.CancelAll();
  ScopedLock guard(linkLock_.get());
  linkRequestPending_ = false;
}

void RoutingManager::StopCurrentJob(RouteJobListener* listener) {
  if (!jobLock_) return;
  {
    // Readers only here: the start flag is cleared by CancelRouteJob under the write lock (a
    // write under this read hold raced with the position thread reading it).
    SharedHold hold(jobLock_.get());
    if (!jobActive_ || !job_) return;
    if (listener != nullptr) job_->RemoveListener(listener);
    job_->RemoveListener(this);
  }
  CancelRouteJob();
}

void RoutingManager::RequestRework(std::int32_t value) {
  if (!jobLock_) return;
  ExclusiveHold hold(jobLock_.get());
  if (!jobActive_) return;
  reworkPending_ = true;
  if (value != 0) reworkValue_ = value;
}

bool RoutingManager::SetJobOptions(const RouteOptions& options) {
  if (!jobLock_) return false;
  ExclusiveHold hold(jobLock_.get());
  if (!jobActive_ || !job_) return false;
  job_->SetOptions(options);
  return true;
}

void RoutingManager::EnableGuidance(std::int32_t jobNumber) {
  if (!jobLock_) return;
  ExclusiveHold hold(jobLock_.get());
  if (jobActive_ && job_ && job_->jobNumber == jobNumber) job_->EnableGuidance();
}

bool RoutingManager::GetCurrentJob(RouteJobApi** job) {
  if (job == nullptr || !jobLock_) return false;
  jobLock_->LockShared();
  if (!jobActive_ || !job_) {
    jobLock_->UnlockShared();
    return false;
  }
  *job = job_.get();
  return true;
}

bool RoutingManager::GetJob(std::int32_t jobNumber, RouteJobApi** job) {
  if (job == nullptr || !jobLock_) return false;
  jobLock_->LockShared();
  if (!jobActive_ || !job_ || job_->jobNumber != jobNumber) {
    jobLock_->UnlockShared();
    return false;
  }
  *job = job_.get();
  return true;
}

void RoutingManager::ReleaseJob(RouteJobApi** job) {
  if (job == nullptr || *job == nullptr) return;
  *job = nullptr;
  jobLock_->UnlockShared();
}

bool RoutingManager::AddAccessListener(RouteJobAccessListener* listener) {
  if (listener == nullptr) return false;
  ScopedLock guard(listenerLock_.get());
  if (std::find(accessListeners_.begin(), accessListeners_.end(), listener) == accessListeners_.end()) {
    accessListeners_.push_back(listener);
  }
  return true;
}

void RoutingManager::RemoveAccessListener(RouteJobAccessListener* listener) {
  ScopedLock guard(listenerLock_.get());
  accessListeners_.erase(std::remove(accessListeners_.begin(), accessListeners_.end(), listener),
                         accessListeners_.end());
}

bool RoutingManager::RestartRoute() {
  if (!jobLock_) return false;
  std::int32_t number = 0;
  {
    SharedHold hold(jobLock_.get());
    if (!jobActive_ || !job_) return false;
    number = job_->jobNumber;
  }
  NotifyEnded(number);
  bool accepted = false;
  {
    ExclusiveHold hold(jobLock_.get());
    reworkValue_ = 0;
    reworkPending_ = false;
    if (jobActive_ && job_ && job_->jobNumber == number) accepted = job_->RequestRestart();
    if (accepted) startPending_ = false;
  }
  if (!accepted) NotifyAvailable(number);
  return accepted;
}

void RoutingManager::OnJobFinished(RouteJob* job, int result) {
  // The job calls this from its leg's calculation thread; the manager holds none of its own locks
  // here, and the access listeners are told over a copy of their list.
  if (result == 0 && job != nullptr) NotifyAvailable(job->jobNumber);
}
