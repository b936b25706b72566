// Observables and their observers: call order, the changed state, changes to the list during a
// notification, the scoped lock, and threads that attach and detach while another notifies.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CriticalSection.h"
#include "foundation/Observable.h"

namespace {

class RecordingObserver : public AttachableObserver {
 public:
  RecordingObserver(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void Update() override {
    log_.push_back(name_);
    if (onUpdate) onUpdate();
  }
  std::function<void()> onUpdate;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

struct Fixture {
  Observable subject;
  Log log;
  RecordingObserver a{"A", log};
  RecordingObserver b{"B", log};
  RecordingObserver c{"C", log};
  RecordingObserver d{"D", log};

  // Changed, notified; returns who was called.
  Log Pass() {
    log.clear();
    subject.SetChanged(true);
    subject.NotifyObservers();
    return log;
  }
  ~Fixture() {
    for (AttachableObserver* o : {&a, &b, &c, &d}) subject.Detach(o);
  }
};

TEST(ObservableRules, NotificationPasses) {
  struct Case {
    const char* what;
    std::function<Log(Fixture&)> run;
    Log expected;
  };
  const Case cases[] = {
      {"newest first",
       [](Fixture& f) {
         f.subject.Attach(&f.a);
         f.subject.Attach(&f.b);
         f.subject.Attach(&f.c);
         return f.Pass();
       },
       {"C", "B", "A"}},
      {"added twice, removed once: gone",
       [](Fixture& f) {
         f.subject.Attach(&f.a);
         f.subject.Attach(&f.b);
         f.subject.Attach(&f.a);
         EXPECT_EQ(f.subject.GetObserverCount(), 2);
         f.subject.Detach(&f.a);
         EXPECT_EQ(f.a.GetSource(), nullptr);
         EXPECT_EQ(f.b.GetSource(), &f.subject);
         return f.Pass();
       },
       {"B"}},
      {"unchanged: nobody is called and the state stays clear",
       [](Fixture& f) {
         f.subject.Attach(&f.a);
         f.subject.NotifyObservers();
         EXPECT_FALSE(f.subject.HasChanged());
         return f.log;
       },
       {}},
      {"removed during the pass: still called in it, not in the next",
       [](Fixture& f) {
         f.subject.Attach(&f.a);
         f.subject.Attach(&f.b);
         f.subject.Attach(&f.c);  // order C, B, A
         f.c.onUpdate = [&f] { f.subject.Detach(&f.b); };
         Log first = f.Pass();
         f.c.onUpdate = nullptr;
         Log second = f.Pass();
         first.insert(first.end(), second.begin(), second.end());
         return first;
       },
       {"C", "B", "A", "C", "A"}},
      {"added during the pass: first called by the next",
       [](Fixture& f) {
         f.subject.Attach(&f.a);
         f.a.onUpdate = [&f] { f.subject.Attach(&f.d); };
         Log first = f.Pass();
         f.a.onUpdate = nullptr;
         Log second = f.Pass();
         first.insert(first.end(), second.begin(), second.end());
         return first;
       },
       {"A", "D", "A"}},
      {"an observer detaching itself",
       [](Fixture& f) {
         f.subject.Attach(&f.a);
         f.subject.Attach(&f.b);
         f.b.onUpdate = [&f] { f.subject.Detach(&f.b); };
         Log first = f.Pass();
         Log second = f.Pass();
         first.insert(first.end(), second.begin(), second.end());
         return first;
       },
       {"B", "A", "A"}},
      {"changed during the pass: clear afterwards",
       [](Fixture& f) {
         f.subject.Attach(&f.a);
         f.a.onUpdate = [&f] { f.subject.SetChanged(true); };
         Log first = f.Pass();
         EXPECT_FALSE(f.subject.HasChanged());
         f.a.onUpdate = nullptr;
         f.subject.NotifyObservers();  // nothing pending
         return f.log;
       },
       {"A"}},
      {"null attach and detach do nothing",
       [](Fixture& f) {
         f.subject.Attach(nullptr);
         f.subject.Detach(nullptr);
         f.subject.Detach(&f.c);  // never attached
         EXPECT_EQ(f.subject.GetObserverCount(), 0);
         return f.Pass();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    EXPECT_EQ(c.run(f), c.expected);
  }
}

TEST(ObservableRules, SetLockKeepsTheOwnLock) {
  Observable subject;
  CriticalSection other;
  CriticalSection* own = subject.GetLock();
  ASSERT_NE(own, nullptr);
  subject.SetLock(&other);
  EXPECT_EQ(subject.GetLock(), own);
}

// Whether another thread can take the lock (it gives it back at once). The wait is for that thread
// to get through, as long as a busy machine may need to run it; a lock still held keeps it.
bool FreeForOthers(CriticalSection& lock) {
  auto taken = std::async(std::launch::async, [&lock] {
    lock.Enter();
    lock.Leave();
  });
  return taken.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
}

TEST(LockGuardRules, ReleaseTwiceLeavesOnce) {
  CriticalSection lock;
  lock.Enter();
  {
    LockGuard guard(&lock);
    guard.Release();
    guard.Release();
  }  // and the end of scope leaves nothing more
  // The outer hold is still there: a second leave would have freed the lock too early.
  auto waiter = std::async(std::launch::async, [&lock] {
    lock.Enter();
    lock.Leave();
  });
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  lock.Leave();
  waiter.get();
  EXPECT_TRUE(FreeForOthers(lock));

  LockGuard none(nullptr);  // a guard on no lock does nothing
  none.Release();
}

// One thread notifies without pause while others attach and detach their observers. After Detach
// returns, the observer is never called again (it could be destroyed at once), and an observer is
// only called while attached.
TEST(ObservableRules, AttachAndDetachWhileAnotherThreadNotifies) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  struct Counted : AttachableObserver {
    std::atomic<bool> attached{false};
    std::atomic<int> calls{0};
    std::atomic<int> callsWhileDetached{0};
    void Update() override {
      ++calls;
      if (!attached.load() || GetSource() == nullptr) ++callsWhileDetached;
    }
  };
  Observable subject;
  std::atomic<bool> stop{false};
  std::thread notifier([&] {
    while (!stop.load()) {
      LockGuard guard(subject.GetLock());
      subject.SetChanged(true);
      subject.NotifyObservers();
    }
  });
  std::vector<Counted> observers(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&subject, &o = observers[t]] {
      for (int round = 0; round < kRounds; ++round) {
        o.attached = true;
        subject.Attach(&o);
        if (round % 3 == 0) std::this_thread::yield();
        subject.Detach(&o);
        o.attached = false;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  stop = true;
  notifier.join();
  EXPECT_EQ(subject.GetObserverCount(), 0);
  int total = 0;
  for (Counted& o : observers) {
    EXPECT_EQ(o.callsWhileDetached.load(), 0);
    EXPECT_EQ(o.GetSource(), nullptr);
    total += o.calls.load();
  }
  EXPECT_GT(total, 0) << "the notifier never met an attached observer";
}

}  // namespace
