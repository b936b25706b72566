// Test doubles around the route follower: a leg that records its calls, a route job and the
// routing manager's job access, a traffic watcher that records its calls, and locks that count
// their holds so that a test can tell which locks a call was made under. Single-threaded tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/EngineComponent.h"
#include "engine/LockFactory.h"
#include "engine/Lockable.h"
#include "engine/PositionSample.h"
#include "routing/Route.h"
#include "routing/leg/LegRouteList.h"
#include "routing/RouteJobAccess.h"
#include "routing/RouteJobApi.h"
#include "routing/RouteListener.h"
#include "routing/follow/TrafficRouteWatcherApi.h"

// Holds are counted, not enforced.
class CountingRwLock : public RwLock {
 public:
  // Returns the number of shared holds after this one and never blocks, not even while an
  // exclusive hold is counted, so a test sees overlapping holds as numbers and not as a deadlock.
  int LockShared() override { return ++shared; }
  int LockExclusive() override {
    // Only grows, unlike exclusive, so a test can still see after the release that the lock was
    // taken for writing.
    ++exclusiveTaken;
    return ++exclusive;
  }
  // Not stopped at zero: one release too many leaves -1, which shows up as an unbalanced count.
  int UnlockShared() override { return --shared; }
  int UnlockExclusive() override { return --exclusive; }
  int shared = 0;
  int exclusive = 0;
  int exclusiveTaken = 0;
};

// Unlike CountingRwLock this one really excludes other threads; the count comes on top of a
// recursive mutex.
class CountingLock : public Lockable {
 public:
  int Lock() override {
    // The mutex comes first, so held changes only while the calling thread owns it.
    mutex_.lock();
    return ++held;
  }
  int Unlock() override {
    // The count is lowered and copied before the mutex is released; read afterwards, it could
    // already include another thread's hold.
    const int left = --held;
    mutex_.unlock();
    return left;
  }
  int held = 0;

 private:
  // Recursive, so a thread that holds the lock can take it again: held goes to 2 and needs two
  // Unlock calls to return to 0.
  std::recursive_mutex mutex_;
};

// Hands out each new lock and keeps a plain pointer to it, in order of creation. The pointers may
// be used only as long as the receiver has not deleted the lock.
class CountingLockFactory : public LockFactory {
 public:
  Lockable* CreateLock() override {
    auto* l = new CountingLock;
    locks.push_back(l);
    return l;
  }
  RwLock* CreateRwLock() override {
    auto* l = new CountingRwLock;
    rwLocks.push_back(l);
    return l;
  }
  std::vector<CountingLock*> locks;      // not owned
  std::vector<CountingRwLock*> rwLocks;  // not owned
};

// The leg of the routes: records every call, with the route lock holds at that moment.
class FakeLeg : public RouteListener {
 public:
  int RequestRecalculation(Route* route, RerouteResultListener* requester) override {
    Record("RequestRecalculation", route);
    // Only kept here; nothing in this class reports a result to it, so a test that needs one has
    // to call the requester itself.
    this->requester = requester;
    return answer;
  }
  void LoadSegmentNames(Route* route, int segmentIndex, std::uint32_t) override {
    Record("LoadSegmentNames", route);
    nameRequests.push_back(segmentIndex);
    // Runs after the call is recorded, so the hook already finds this request in calls and
    // nameRequests, and it runs before the follower's call returns.
    if (onLoadNames) onLoadNames(route, segmentIndex);
  }
  void OnLegFinished(Route* route) override { Record("OnLegFinished", route); }
  void ContinueAhead(Route* route) override { Record("ContinueAhead", route); }
  void OnManoeuvrePassed(Route* route) override { Record("OnManoeuvrePassed", route); }
  void OnPositionAdvanced(Route* route) override { Record("OnPositionAdvanced", route); }

  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& c : calls) n += c == name ? 1 : 0;
    return n;
  }
  // Empties the two logs only; callsUnderRouteLock, requester, answer and the hook keep their
  // values.
  void Clear() {
    calls.clear();
    nameRequests.clear();
  }

  int answer = RouteListener::kAccepted;
  RerouteResultListener* requester = nullptr;
  std::vector<std::string> calls;
  std::vector<int> nameRequests;
  int callsUnderRouteLock = 0;  // calls made while a route lock was held
  std::function<void(Route*, int)> onLoadNames;

 private:
  void Record(const char* name, Route* route) {
    calls.push_back(name);
    // The cast is unchecked, so routes given to this leg must carry a CountingRwLock, as those of
    // MakeFollowRoute do. A null route is recorded without a look at locks.
    auto* l = route != nullptr ? static_cast<CountingRwLock*>(route->GetLock()) : nullptr;
    // Adds one per call, however many holds there are: two shared holds and an exclusive one still
    // count as 1.
    if (l != nullptr && (l->shared != 0 || l->exclusive != 0)) ++callsUnderRouteLock;
  }
};

// A route job of legs with one route each; a leg's route may be missing (not ready).
class FakeJob : public RouteJobApi {
 public:
  // The index is capped at the last end: with two ends and currentLeg 2, the end at index 1 is
  // returned. Without any ends it is a default point.
  MapPoint GetCurrentLegEnd() override { return legEnds.empty() ? MapPoint() : legEnds[std::min<size_t>(currentLeg, legEnds.size() - 1)]; }
  MapPoint GetFinalDestination() override { return legEnds.empty() ? MapPoint() : legEnds.back(); }
  int GetLegCount() override { return static_cast<int>(routes.size()); }
  bool TakeCurrentRoute(Route** route, RouteHolder* holder, int) override {
    return TakeLegRoute(currentLeg, route, holder);
  }
  void ReleaseRoute(Route* route, RouteHolder* holder) override {
    // Counts every call, including one for a route that is not held, while the hold count below
    // stops at zero.
    ++releases;
    auto it = holds.find(route);
    if (it != holds.end() && it->second > 0) --it->second;
    lastHolder = holder;
  }
  bool TakeLegRoute(int index, Route** route, RouteHolder* holder) override {
    // A refused take leaves the output pointer, the holds and lastHolder as they were.
    if (index < 0 || index >= GetLegCount() || routes[index] == nullptr) return false;
    *route = routes[index];
    ++holds[*route];
    lastHolder = holder;
    return true;
  }
  void GetLegEnds(std::vector<MapPoint>& ends) override { ends = legEnds; }
  // Compares pointers and returns the first match, so a route entered for two legs is found at the
  // lower index.
  int FindLegOfRoute(const Route* route) override {
    for (int i = 0; i < GetLegCount(); ++i) {
      if (routes[i] == route) return i;
    }
    return -1;
  }
  int GetCurrentLegIndex() override { return currentLeg; }
  void RequestRecalculation(std::int32_t) override {}
  bool IsLastLegReached() override { return false; }
  bool RequestRestart() override { return false; }

  int Holds(Route* route) const {
    auto it = holds.find(route);
    return it == holds.end() ? 0 : it->second;
  }

  std::vector<Route*> routes;  // per leg, not owned
  std::vector<MapPoint> legEnds;
  int currentLeg = 0;
  int releases = 0;
  RouteHolder* lastHolder = nullptr;
  std::map<Route*, int> holds;
};

class FakeJobAccess : public RouteJobAccess {
 public:
  bool GetCurrentJob(RouteJobApi** out) override {
    if (job == nullptr) return false;
    // Raised only when a job is really lent, so after matching ReleaseJob calls the count is back
    // at 0.
    ++lent;
    *out = job;
    return true;
  }
  bool GetJob(std::int32_t number, RouteJobApi** out) override {
    if (job == nullptr || job->jobNumber != number) return false;
    ++lent;
    *out = job;
    return true;
  }
  void ReleaseJob(RouteJobApi** out) override {
    --lent;
    *out = nullptr;
  }
  bool AddAccessListener(RouteJobAccessListener* l) override {
    if (l == nullptr) return false;
    // Duplicates are kept: a listener added twice is listed twice, and each removal takes out one
    // entry.
    listeners.push_back(l);
    return true;
  }
  void RemoveAccessListener(RouteJobAccessListener* l) override {
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
      if (*it == l) {
        listeners.erase(it);
        // Leaves at once, because erase has invalidated the iterator the loop would advance.
        return;
      }
    }
  }
  bool RestartRoute() override { return false; }

  RouteJobApi* job = nullptr;
  int lent = 0;  // jobs lent and not given back
  std::vector<RouteJobAccessListener*> listeners;
};

class FakeManager : public EngineComponent {
 public:
  explicit FakeManager(RouteJobAccess* access) : access_(access) {}
  int GetState() override { return 1; }
  void Shutdown() override {}
  bool GetPositionSample(PositionSample& s) override {
    if (!hasSample) return false;
    s = sample;
    return true;
  }
  void Activate() override { ++activations; }
  void Deactivate() override { ++deactivations; }
  void Stop() override {}
  int GetKind() override { return kRoutingManager; }
  RouteJobAccess* GetJobAccess() override { return access_; }
  // Compares totals, so activations nest: after two Activate calls and one Deactivate it is still
  // active, after the second Deactivate it is not.
  bool IsActive() override { return activations > deactivations; }
  RouteFollower* GetRouteFollower() override { return nullptr; }
  void SetRouteFollower(RouteFollower*) override {}

  int activations = 0;
  int deactivations = 0;
  bool hasSample = false;
  PositionSample sample;

 private:
  RouteJobAccess* access_;
};

// Logs each call as text with its argument, such as "ClearMarks 7", so a test can compare order
// and values in one list.
class FakeWatcher : public TrafficRouteWatcherApi {
 public:
  void ClearAllMarks() override { calls.push_back("ClearAllMarks"); }
  bool ClearMarks(std::int32_t id) override {
    calls.push_back("ClearMarks " + std::to_string(id));
    return true;
  }
  void EvaluateAll() override { calls.push_back("EvaluateAll"); }
  void Notify(int deferred) override { calls.push_back("Notify " + std::to_string(deferred)); }
  std::vector<std::string> calls;
};
