/*
 * Checks that named shared memory, mutexes and events work between processes as well as within
 * one. A test creates an object, then forks a child that opens the same name for itself and
 * reports through its exit code, where 0 means success and other values tell which step failed.
 * The fixture chooses a fresh namespace before each test, which the child inherits through the
 * fork, and removes the objects afterwards. Since running a child blocks the calling thread until
 * the child ends, a test that must act meanwhile needs a second thread.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/NamedEvent.h"
#include "platform/NamedMutex.h"
#include "platform/NamedObject.h"
#include "platform/SharedMemory.h"

namespace {

// ThreadSanitizer follows neither a process-shared mutex taken in another process nor an
// error-checking mutex that refuses to unlock for a thread that does not own it: it reports both
// as errors, and a child process it watches ends with its error code.
#if defined(__SANITIZE_THREAD__)
#define SKIP_SHARED_MUTEX_UNDER_TSAN() GTEST_SKIP() << "process-shared mutexes are not followed by ThreadSanitizer"
#else
// An expression without effect, so that the macro followed by a semicolon is a valid statement in
// both variants.
#define SKIP_SHARED_MUTEX_UNDER_TSAN() static_cast<void>(0)
#endif

using ce::NamedWaitResult;

// Every test gets its own namespace, so parallel test runs never share objects, and removes its
// objects afterwards.
class NamedObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id separates parallel runs and the counter separates tests within one process,
    // as in "vtest-4711-1" and "vtest-4711-2".
    ce::SetNamedObjectNamespace("vtest-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
  }
  void TearDown() override { ce::RemoveNamedObjects(); }

  // Runs `body` in a child process and returns its exit code (-1 when it did not exit normally).
  template <typename Body>
  static int RunChild(Body body) {
    const pid_t pid = fork();
    // _exit skips the exit handlers and static destructors copied from the parent, so the child
    // never goes on into the test framework. Only the low eight bits of the result reach the
    // parent, so bodies should return small non-negative codes.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// A path is the namespace, a letter for the kind and the escaped name. The percent sign is escaped
// too, so a literal "%2F" in a name cannot be mistaken for an escaped slash. Non-ASCII letters
// stay as UTF-8 bytes.
TEST_F(NamedObjectsTest, PathEscapesAndBoundsNames) {
  const std::string ns = ce::NamedObjectNamespace();
  EXPECT_EQ(ce::NamedObjectPath('e', u"Navigation"), "/" + ns + ".e.Navigation");
  EXPECT_EQ(ce::NamedObjectPath('m', u"a/b c%"), "/" + ns + ".m.a%2Fb%20c%25");
  EXPECT_EQ(ce::NamedObjectPath('f', u"\u00e4"), "/" + ns + ".f.\xc3\xa4");
  const std::u16string longName(256, u'x');
  const std::string path = ce::NamedObjectPath('e', longName);
  EXPECT_LT(path.size(), 255u);
  // Names of 256 and 255 letters x must still give different paths, so shortening cannot simply
  // cut off the end.
  EXPECT_NE(path, ce::NamedObjectPath('e', longName.substr(1)));
}

TEST_F(NamedObjectsTest, SharedMemoryIsZeroWhenNewAndSharedWhenOpened) {
  // Starts with the opposite of the expected value, so the check below proves that the call wrote
  // it.
  bool existed = true;
  auto first = ce::SharedMemory::CreateOrOpen(u"Area", 0x4000, &existed);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(existed);
  ASSERT_EQ(first->Size(), 0x4000u);
  for (std::size_t i = 0; i < first->Size(); ++i) ASSERT_EQ(first->View()[i], 0) << i;
  first->View()[100] = 0x5A;

  auto second = ce::SharedMemory::CreateOrOpen(u"Area", 0x4000, &existed);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(existed);
  EXPECT_EQ(second->View()[100], 0x5A);

  // Another process sees and changes the same bytes.
  EXPECT_EQ(RunChild([] {
              // Opens the area by name instead of using the mapping inherited from the parent,
              // which would prove nothing about the name.
              bool childExisted = false;
              auto memory = ce::SharedMemory::CreateOrOpen(u"Area", 0x4000, &childExisted);
              if (!memory || !childExisted || memory->View()[100] != 0x5A) return 1;
              memory->View()[101] = 0x33;
              return 0;
            }),
            0);
  EXPECT_EQ(first->View()[101], 0x33);

  // An existing mapping smaller than asked for cannot be opened.
  EXPECT_EQ(ce::SharedMemory::CreateOrOpen(u"Area", 0x8000, &existed), nullptr);
}

TEST_F(NamedObjectsTest, NamespacesKeepObjectsApart) {
  bool existed = true;
  auto memory = ce::SharedMemory::CreateOrOpen(u"Area", 16, &existed);
  ASSERT_NE(memory, nullptr);
  const std::string own = ce::NamedObjectNamespace();
  ce::SetNamedObjectNamespace(own + "-other");
  auto other = ce::SharedMemory::CreateOrOpen(u"Area", 16, &existed);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(existed);
  // Has to run while the other namespace is current; TearDown runs with the test's own namespace
  // again.
  ce::RemoveNamedObjects();
  ce::SetNamedObjectNamespace(own);
}

TEST_F(NamedObjectsTest, MutexIsRecursiveForItsOwnerAndExcludesOtherProcesses) {
  SKIP_SHARED_MUTEX_UNDER_TSAN();
  bool existed = true;
  auto mutex = ce::NamedMutex::CreateOrOpen(u"SharedMemory_mtx", &existed);
  ASSERT_NE(mutex, nullptr);
  EXPECT_FALSE(existed);
  EXPECT_EQ(mutex->Lock(), NamedWaitResult::kSignalled);
  // The owner gets the mutex again without waiting, which makes two levels: two unlocks succeed
  // and the third is refused.
  EXPECT_EQ(mutex->Lock(0), NamedWaitResult::kSignalled);
  EXPECT_EQ(RunChild([] {
              auto other = ce::NamedMutex::CreateOrOpen(u"SharedMemory_mtx", nullptr);
              if (!other) return 1;
              return other->Lock(50) == NamedWaitResult::kTimeout ? 0 : 2;
            }),
            0);
  EXPECT_TRUE(mutex->Unlock());
  EXPECT_TRUE(mutex->Unlock());
  EXPECT_FALSE(mutex->Unlock());  // not owned any more
  EXPECT_EQ(RunChild([] {
              auto other = ce::NamedMutex::CreateOrOpen(u"SharedMemory_mtx", nullptr);
              if (!other) return 1;
              // Had one unlock released both levels too few, this lock would time out and the
              // child would return 2.
              if (other->Lock(1000) != NamedWaitResult::kSignalled) return 2;
              return other->Unlock() ? 0 : 3;
            }),
            0);
}

TEST_F(NamedObjectsTest, MutexSurvivesAHolderThatDied) {
  SKIP_SHARED_MUTEX_UNDER_TSAN();
  auto mutex = ce::NamedMutex::CreateOrOpen(u"SharedMemory_mtx", nullptr);
  ASSERT_NE(mutex, nullptr);
  // The child takes the mutex and ends without releasing it.
  EXPECT_EQ(RunChild([] {
              auto other = ce::NamedMutex::CreateOrOpen(u"SharedMemory_mtx", nullptr);
              return other && other->Lock() == NamedWaitResult::kSignalled ? 0 : 1;
            }),
            0);
  // kAbandoned still hands over the mutex, so it must be unlocked like any other lock. The state
  // is reported once: the next lock gives kSignalled.
  EXPECT_EQ(mutex->Lock(1000), NamedWaitResult::kAbandoned);
  EXPECT_TRUE(mutex->Unlock());
  EXPECT_EQ(mutex->Lock(1000), NamedWaitResult::kSignalled);
  EXPECT_TRUE(mutex->Unlock());
}

TEST_F(NamedObjectsTest, EventIsManualResetAndKeepsItsState) {
  bool existed = true;
  auto event = ce::NamedEvent::CreateOrOpen(u"Navigation", false, &existed);
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(existed);
  EXPECT_EQ(event->Wait(0), NamedWaitResult::kTimeout);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(event->Wait(30), NamedWaitResult::kTimeout);
  // Guards against a wait that reports a timeout too early; the steady clock is not affected by
  // changes of the system time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

  EXPECT_TRUE(event->Set());
  EXPECT_EQ(event->Wait(0), NamedWaitResult::kSignalled);
  EXPECT_EQ(event->Wait(0), NamedWaitResult::kSignalled);  // manual reset: stays set

  // Opening keeps the current state, whatever initial state the opener asks for.
  auto again = ce::NamedEvent::CreateOrOpen(u"Navigation", false, &existed);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(existed);
  EXPECT_EQ(again->Wait(0), NamedWaitResult::kSignalled);
  // Resetting through the second object clears the event for the first, since both share one
  // state.
  EXPECT_TRUE(again->Reset());
  EXPECT_EQ(event->Wait(0), NamedWaitResult::kTimeout);

  auto initiallySet = ce::NamedEvent::CreateOrOpen(u"Other", true, &existed);
  ASSERT_NE(initiallySet, nullptr);
  EXPECT_EQ(initiallySet->Wait(0), NamedWaitResult::kSignalled);
}

TEST_F(NamedObjectsTest, EventWakesAWaiterInAnotherProcess) {
  auto event = ce::NamedEvent::CreateOrOpen(u"Navigation", false, nullptr);
  ASSERT_NE(event, nullptr);
  auto ready = ce::NamedEvent::CreateOrOpen(u"ChildWaiting", false, nullptr);
  ASSERT_NE(ready, nullptr);
  // Must be started before RunChild, which blocks until the child has ended. The short sleep gives
  // the child time to enter its wait; should it be slower, the event stays set and the wait still
  // succeeds.
  std::thread setter([&] {
    ready->Wait(ce::INFINITE);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event->Set();
  });
  EXPECT_EQ(RunChild([] {
              auto childEvent = ce::NamedEvent::CreateOrOpen(u"Navigation", false, nullptr);
              auto childReady = ce::NamedEvent::CreateOrOpen(u"ChildWaiting", false, nullptr);
              if (!childEvent || !childReady) return 1;
              childReady->Set();
              // The limit turns a lost wake-up into exit code 2 instead of a child that never
              // ends.
              return childEvent->Wait(10000) == NamedWaitResult::kSignalled ? 0 : 2;
            }),
            0);
  setter.join();
}

}  // namespace
