// The base of the destination inputs: a job that the route point resolver steps on its worker,
// its listeners (under the input's base lock) and the busy and result-ready flags. A started
// operation makes the input busy until the job step after its notification; the notifications are
// made after the resolver's step, with the resolver's locks left, under the base lock over a copy
// of the listener list (a listener may read the results at once or start the resolver's work, but
// must not add or remove listeners, nor delete the input). The job's steps never take the base lock.
// Deleting an input withdraws it from the resolver first.
//
// Every started operation has a serial of its own (unique in the process, never 0). A screen that
// handles a notification later, on its own thread, may meanwhile have started the next operation,
// which may even have finished already: the results then are that operation's, and the
// notification is stale. So a listener passes on the serial of the operation it is told about
// (GetNoticedOperation, during its call), and the screen reads the results only while
// IsResultOf(that serial) holds.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Lockable.h"
#include "engine/NavJob.h"
#include "routing/resolver/ResolverSearchJob.h"

class LockFactory;
class RoutePointResolver;

class SearchInputListener {
 public:
  virtual ~SearchInputListener() = default;
  virtual void OnResultReady() = 0;
  virtual void OnItemsReady() = 0;
};

class SearchInput : public ResolverInputJob {
 public:
  SearchInput(RoutePointResolver* resolver, LockFactory* locks);
  ~SearchInput() override;
  SearchInput(const SearchInput&) = delete;
  SearchInput& operator=(const SearchInput&) = delete;

  void AddListener(SearchInputListener* listener);
  // Removes its first occurrence.
  void RemoveListener(SearchInputListener* listener);
  void ClearBusy();
  bool IsBusy() const;
  // The last started operation has delivered its result.
  bool IsResultReady() const;
  // The operation of the notification being made: valid inside a listener's call.
  std::uint32_t GetNoticedOperation() const { return noticed_; }
  // The results are those of the operation with this serial: it is the last one started and has
  // delivered them.
  bool IsResultOf(std::uint32_t operation) const;

  bool IsDone() override { return done_; }
  void AfterStep() override;

 protected:
  enum Notice : int { kNoNotice = 0, kResultNotice = 1, kItemsNotice = 2 };
  // A new operation is recorded (under the derived input's lock, with its pending work): from now
  // on the results are not ready. Its serial, which its notice carries.
  std::uint32_t NextOperation();
  // The job starts: busy, queued on the resolver.
  void BeginJob();
  // Takes the job off the resolver and waits for a step or notice of it in progress. The most
  // derived input calls it first in its destructor (its parts go before this base's); the base's
  // destructor calls it again. Not from a listener's notice.
  void WithdrawFromResolver();
  void SetJobDone(bool done) { done_ = done; }
  // Told on the worker after the step (AfterStep), for the operation with that serial.
  void QueueNotice(int notice, std::uint32_t operation);
  RoutePointResolver* GetResolver() const { return resolver_; }
  LockFactory* GetLockFactory() const { return locks_; }
  // Wakes the resolver's worker when map data a level waits for has come.
  NavJobCallback* GetWake() { return &wake_; }
  // True once after each wake: the job is stepped again to look at what came.
  bool TakeWake() { return wake_.woken.exchange(false); }

 private:
  class Wake : public NavJobCallback {
   public:
    explicit Wake(RoutePointResolver* resolver) : resolver_(resolver) {}
    void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override;
    std::atomic<bool> woken{false};

   private:
    RoutePointResolver* resolver_;
  };

  RoutePointResolver* resolver_;
  LockFactory* locks_;
  std::unique_ptr<Lockable> baseLock_;
  std::vector<SearchInputListener*> listeners_;
  std::atomic<bool> busy_{false};
  // The serial of the last operation started, and of the last one whose result was delivered.
  std::atomic<std::uint32_t> operation_{0};
  std::atomic<std::uint32_t> delivered_{0};
  // The queued notice and its operation's serial in one word: (serial << 8) | notice.
  std::atomic<std::uint64_t> notice_{kNoNotice};
  std::atomic<std::uint32_t> noticed_{0};
  std::atomic<bool> done_{true};
  Wake wake_;
};
