/*
 * Wraps a robust, recursive pthread mutex that lives in a shared segment. The creating process
 * initialises it through InitMutex; later openers use it as they find it. Lock picks the blocking,
 * trying or timed call by the length of the wait and turns the pthread code into a
 * NamedWaitResult. Signalled and Abandoned both mean that the caller now owns the mutex, and each
 * needs its own Unlock.
 */
#include "platform/NamedMutex.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <ostream>

namespace ce {
namespace {

void InitMutex(void* payload, void*) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(static_cast<pthread_mutex_t*>(payload), &attr);
  pthread_mutexattr_destroy(&attr);
}

// Nanoseconds beyond a full second carry into the seconds: 2500 ms after 10 s 700000000 ns sums to
// 1200000000 ns, which gives 13 s 200000000 ns.
timespec DeadlineAfter(DWORD ms) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long nanos = now.tv_nsec + static_cast<long long>(ms % 1000) * 1000000;
  now.tv_sec += static_cast<time_t>(ms / 1000 + nanos / 1000000000);
  now.tv_nsec = static_cast<long>(nanos % 1000000000);
  return now;
}

}  // namespace

const char* NamedWaitResultName(NamedWaitResult result) {
  switch (result) {
    case NamedWaitResult::kSignalled: return "Signalled";
    case NamedWaitResult::kAbandoned: return "Abandoned";
    case NamedWaitResult::kTimeout: return "Timeout";
    case NamedWaitResult::kFailed: return "Failed";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& os, NamedWaitResult result) { return os << NamedWaitResultName(result); }

std::unique_ptr<NamedMutex> NamedMutex::CreateOrOpen(std::u16string_view name, bool* alreadyExisted) {
  std::unique_ptr<NamedMutex> mutex(new NamedMutex);
  if (!mutex->segment_.CreateOrOpen('m', name, sizeof(pthread_mutex_t), InitMutex, nullptr, alreadyExisted)) {
    return nullptr;
  }
  mutex->segment_.KeepMappedForProcessLifetime();
  return mutex;
}

NamedWaitResult NamedMutex::Lock(DWORD ms) {
  auto* mutex = static_cast<pthread_mutex_t*>(segment_.Payload());
  int rc;
  if (ms == INFINITE) {
    rc = pthread_mutex_lock(mutex);
  } else if (ms == 0) {
    rc = pthread_mutex_trylock(mutex);
    // A busy mutex is reported as a time-out, as in the timed branch.
    if (rc == EBUSY) rc = ETIMEDOUT;
  } else {
    const timespec deadline = DeadlineAfter(ms);
    // The clock must be the one that DeadlineAfter read.
    rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
  }
  switch (rc) {
    case 0: return NamedWaitResult::kSignalled;
    case EOWNERDEAD:
      // The previous owner died holding it; we own it now and the protected data may be
      // half-written, which the caller learns from the result.
      pthread_mutex_consistent(mutex);
      // Without the consistent call, the next unlock would make the mutex unusable for every
      // process.
      return NamedWaitResult::kAbandoned;
    case ETIMEDOUT: return NamedWaitResult::kTimeout;
    default: return NamedWaitResult::kFailed;
  }
}

bool NamedMutex::Unlock() {
  return pthread_mutex_unlock(static_cast<pthread_mutex_t*>(segment_.Payload())) == 0;
}

}  // namespace ce
