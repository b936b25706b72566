/*
 * Drives generation as a loop through the command list: a refill check posts a GenerateCommand,
 * Step takes it and enters generating mode, and when the junction is done the return to waiting
 * mode runs the next refill check. A junction that lacks map data stays in work, and the answers,
 * posted from server threads, let Step carry on with it. lastDone_ records how far generation has
 * got and, together with currentPosition_, decides the next index. Route and position changes edit
 * this state under the controller lock.
 */
#include "guidance/controller/GuidanceController.h"

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "engine/mapserver/MapDataServer.h"
#include "guidance/context/GuidanceComponents.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/controller/DeferredWakes.h"
#include "routing/Route.h"

// The context receives the controller's pointer while members declared after context_, such as
// route_, mode_ and the locks, are not yet initialised, so its constructor must not read them.
GuidanceController::GuidanceController(GuidanceComponents* components)
    : server_(std::make_unique<MapDataServer>()),
      context_(std::make_unique<GuidanceContext>(
          this, components != nullptr ? components : GetStandardGuidanceComponents())) {}

GuidanceController::~GuidanceController() {
  Shutdown();
  // Destroyed by hand while the locks still exist: lock_ and commandLock_ are declared after
  // context_ and would otherwise go first.
  context_.reset();
}

void GuidanceController::SetLocks(Lockable* controllerLock, Lockable* listLock, Lockable* waiterLock) {
  lock_.reset(controllerLock);
  queue_.SetLocks(listLock, waiterLock);
}

int GuidanceController::Init(WorkerFactory* workers, LockFactory* locks, BlockCache* cache,
                             const MapFilesInfo* files) {
  server_->SetMapFiles(files);
  server_->SetBlockCache(cache);
  if (files != nullptr && cache != nullptr && server_->CreateServices(locks, workers) && server_->Connect()) {
    SetMapServer(server_.get());
  }
  if (locks != nullptr && !commandLock_) commandLock_.reset(locks->CreateLock());
  if (workers == nullptr) return 0;
  WorkerHandle* worker = workers->CreateWorker(this);
  if (worker == nullptr) return 0;
  {
    ScopedLock lock(commandLock_.get());
    worker_ = worker;
  }
  if (!worker->Start()) {
    {
      // Taken back under the lock before the delete, since another thread's PostCommand may be
      // calling Wake on this handle.
      ScopedLock lock(commandLock_.get());
      worker_ = nullptr;
    }
    delete worker;
    return 0;
  }
  return 1;
}

void GuidanceController::SetMapServer(MapDataServer* server) {
  mapServer_ = server;
  context_->SetMapServer(server);
}

// Takes the command lock alone, so a server thread does not wait here for a whole step to end.
// Wake is called inside the lock because Shutdown removes worker_ under it before deleting the
// handle.
void GuidanceController::PostCommand(int requestId, GuidanceRequester* requester, int value) {
  ScopedLock lock(commandLock_.get());
  commands_.push_back(std::make_unique<RequestDoneCommand>(requestId, requester, value));
  if (worker_ != nullptr) worker_->Wake();
}

void GuidanceController::OnDataReady(std::uintptr_t handle, std::uintptr_t userValue,
                                     std::uintptr_t secondValue) {
  PostCommand(static_cast<int>(handle), reinterpret_cast<GuidanceRequester*>(userValue),
              static_cast<int>(secondValue));
}

void GuidanceController::PostGenerate() {
  ScopedLock lock(commandLock_.get());
  commands_.push_back(std::make_unique<GenerateCommand>());
  if (worker_ != nullptr) worker_->Wake();
}

std::unique_ptr<GuidanceCommand> GuidanceController::TakeOldestCommand() {
  ScopedLock lock(commandLock_.get());
  if (commands_.empty()) return nullptr;
  std::unique_ptr<GuidanceCommand> command = std::move(commands_.front());
  commands_.pop_front();
  return command;
}

int GuidanceController::GetCommandCount() {
  ScopedLock lock(commandLock_.get());
  return static_cast<int>(commands_.size());
}

bool GuidanceController::Step() {
  // Declared first: the wakes collected during the step are made after both locks are released.
  DeferredWakes wakes;
  ScopedLock lock(lock_.get());
  SharedHold hold(Route::LockOf(route_));
  std::unique_ptr<GuidanceCommand> command = TakeOldestCommand();
  if (!command) return false;
  switch (mode_) {
    case kWaiting:
      // Several GenerateCommands may be queued (one per refill check with room); one that finds
      // the queue full again is dropped, or generation would run past the limit.
      if (command->GetKind() == GuidanceCommand::kGenerate && queue_.HasRoom()) SetMode(kGenerating);
      return true;
    case kGenerating: {
      if (command->GetKind() == GuidanceCommand::kRequestDone) {
        auto* done = static_cast<RequestDoneCommand*>(command.get());
        if (done->requester != nullptr) done->requester->OnRequestDone(done->requestId, 0, done->value);
      }
      // While link records are outstanding the rules have not started, so Run is not called; once
      // none is pending, StartJunction is repeated with the index worked out afresh.
      if (preparing_) {
        if (context_->GetPendingProbeCount() == 0) StartJunction();
        return true;
      }
      int end = kNone;
      if (context_->Run(&end)) {
        lastDone_ = end;
        SetMode(kWaiting);
      }
      return true;
    }
    default:
      return false;
  }
}

void GuidanceController::SetMode(int mode) {
  // Set before the entry action, which may change the mode again: a junction finished at once goes
  // from 2 back to 1 inside StartJunction, and a later assignment would overwrite that.
  mode_ = mode;
  preparing_ = false;
  switch (mode) {
    case kOff:
      queue_.Clear();
      routeEndSeen_ = false;
      lastSegmentIndex_ = 0;
      routeComplete_ = 0;
      lastDone_ = kNone;
      routeId_ = -1;
      break;
    case kWaiting:
      RefillCheck();
      break;
    case kGenerating:
      StartJunction();
      break;
    default:
      break;
  }
}

void GuidanceController::RefillCheck() {
  // Once generation has met the end of the route as built, the end stays reached until the route
  // or the position changes: asking again would only meet the same end, over and over.
  bool endReached = routeEndSeen_;
  if (!endReached && lastDone_ != kNone) {
    // A segment whose span is not known yet counts as one segment.
    int span = context_->SpanAt(lastDone_);
    if (span < 1) span = 1;
    // With last segment 5 and lastDone_ 4, a span of 2 gives 6 > 5, end reached; a span of 1 gives
    // 5 > 5, false, and segment 5 is still to do. The 64-bit sum cannot overflow.
    endReached = static_cast<std::int64_t>(lastDone_) + span > lastSegmentIndex_;
  }
  queue_.SetEndReached(endReached);
  if (endReached) queue_.WakeWaiters();
  queue_.SetFinished(routeComplete_ != 0 && endReached);
  if (!endReached && queue_.HasRoom()) PostGenerate();
}

bool GuidanceController::NextIndex(std::int32_t* index) {
  if (currentPosition_ == kNone || queue_.IsFinished()) return false;
  const auto position = static_cast<std::uint32_t>(currentPosition_);
  const auto done = static_cast<std::uint32_t>(lastDone_);
  // With lastDone_ 4, position 10 jumps ahead to 10, position 5 gives 6 and position 3 gives 5.
  // kNone is tested on its own because -1 as unsigned plus 1 would wrap to 0.
  if (lastDone_ == kNone || position > done + 1) {
    *index = currentPosition_;
  } else {
    *index = static_cast<std::int32_t>((position > done ? position : done) + 1);
  }
  return true;
}

void GuidanceController::StartJunction() {
  preparing_ = false;
  std::int32_t index = kNone;
  if (!NextIndex(&index) || !context_) {
    // Without this flag the refill check run by SetMode could post a GenerateCommand over and over
    // while there is no next index.
    routeEndSeen_ = true;
    queue_.SetEndReached(true);
    queue_.WakeWaiters();
    SetMode(kWaiting);
    return;
  }
  switch (context_->PrepareLink(index)) {
    case GuidanceContext::kRulesStarted: {
      int end = kNone;
      if (!context_->Run(&end)) return;  // waits for map data in mode 2
      lastDone_ = end;
      break;
    }
    case GuidanceContext::kRouteEnd:
      routeEndSeen_ = true;
      break;
    case GuidanceContext::kPassOver:
      ++lastDone_;
      break;
    case GuidanceContext::kLinkInfoPending:
      preparing_ = true;  // stays in mode 2 until the records have arrived
      return;
    default:
      return;
  }
  // Goes through waiting mode even when the queue has room: the refill check posts the next
  // GenerateCommand, so the locks are released between junctions.
  SetMode(kWaiting);
}

bool GuidanceController::IsNewRoute(const Route* route) const {
  const int id = route != nullptr ? route->routeRef : -2;
  return id != routeId_;
}

void GuidanceController::SetRoute(int position, Route* route) {
  DeferredWakes wakes;
  ScopedLock lock(lock_.get());
  SharedHold hold(Route::LockOf(route));
  const bool changed = IsNewRoute(route);
  if (changed) {
    context_->ClearLinkMap();
    context_->SetNewRoute(true);
  }
  route_ = route;
  currentPosition_ = position;
  routeEndSeen_ = false;
  if (route != nullptr) {
    lastSegmentIndex_ = route->GetSegmentCount() - 1;
    routeComplete_ = route->complete != 0 ? 1 : 0;
    routeId_ = route->routeRef;
    // One step back, 7 to 6 for example, so that the last junction can be worked out again on the
    // rebuilt route. Index 0 stays, since -1 would read as kNone.
    if (lastDone_ != kNone && lastDone_ != 0) --lastDone_;
  } else {
    lastSegmentIndex_ = 0;
    routeComplete_ = 0;
    routeId_ = -1;
  }
  switch (mode_) {
    case kOff:
      if (route != nullptr) SetMode(kWaiting);
      break;
    case kWaiting:
      if (route == nullptr) {
        SetMode(kOff);
        break;
      }
      if (changed) {
        queue_.Clear();
        lastDone_ = kNone;
      }
      // Also for the same route: a rebuilt route may have grown past the end reached so far.
      RefillCheck();
      break;
    case kGenerating:
      if (route == nullptr) {
        context_->Reset();
        SetMode(kOff);
      } else if (changed) {
        context_->Reset();
        queue_.Clear();
        lastDone_ = kNone;
        SetMode(kWaiting);
      } else {
        RefillCheck();
      }
      break;
    default:
      break;
  }
}

void GuidanceController::SetRoutePosition(int position) {
  DeferredWakes wakes;
  ScopedLock lock(lock_.get());
  SharedHold hold(Route::LockOf(route_));
  currentPosition_ = position;
  routeEndSeen_ = false;
  if (mode_ == kWaiting) {
    queue_.DropBefore(position);
    RefillCheck();
  } else if (mode_ == kGenerating) {
    // No refill check here: it follows when the junction in work ends and the mode returns to
    // waiting.
    queue_.DropBefore(position);
  }
}

// May run twice, since the destructor calls it after any explicit call; worker_ and mapServer_ are
// null by then. Generation is turned off before the server and the worker are stopped.
void GuidanceController::Shutdown() {
  {
    DeferredWakes wakes;
    ScopedLock lock(lock_.get());
    SharedHold hold(Route::LockOf(route_));
    if (mode_ == kGenerating) context_->Reset();
    queue_.Clear();
    SetMode(kOff);
    route_ = nullptr;
  }
  WorkerHandle* worker = nullptr;
  {
    ScopedLock lock(commandLock_.get());
    commands_.clear();
    worker = worker_;
    worker_ = nullptr;
  }
  queue_.Clear();
  if (mapServer_ != nullptr) {
    // No more answers: the server's worker stops, its requests are withdrawn.
    mapServer_->Disconnect();
    mapServer_->CancelAll();
    SetMapServer(nullptr);
  }
  // The worker is stopped outside the controller lock: its step may be waiting for that lock.
  if (worker != nullptr) {
    worker->Stop();
    delete worker;
  }
}
