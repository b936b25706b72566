/*
 * Keeps a manual-reset event in one 32-bit word of a shared segment: 1 is set, 0 is not. Set
 * stores 1 and then wakes the sleepers, Reset stores 0, and Wait loops between reading the word
 * and sleeping on it. The word alone decides the outcome; a wake-up only makes Wait read it again.
 */
#include "platform/NamedEvent.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>

namespace ce {
namespace {

std::atomic_ref<std::uint32_t> StateWord(void* payload) {
  return std::atomic_ref<std::uint32_t>(*static_cast<std::uint32_t*>(payload));
}

// Runs only in the process that creates the segment, before the ready word is published, so a
// plain write is enough.
void InitEvent(void* payload, void* context) {
  *static_cast<std::uint32_t*>(payload) = *static_cast<bool*>(context) ? 1u : 0u;
}

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

std::unique_ptr<NamedEvent> NamedEvent::CreateOrOpen(std::u16string_view name, bool initialState,
                                                     bool* alreadyExisted) {
  std::unique_ptr<NamedEvent> event(new NamedEvent);
  if (!event->segment_.CreateOrOpen('e', name, sizeof(std::uint32_t), InitEvent, &initialState, alreadyExisted)) {
    return nullptr;
  }
  return event;
}

bool NamedEvent::Set() {
  auto* word = static_cast<std::uint32_t*>(segment_.Payload());
  // The store must come before the wake: a waiter woken first would read 0 and sleep again.
  StateWord(word).store(1, std::memory_order_release);
  // Not FUTEX_PRIVATE_FLAG: the waiters live in other processes.
  syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
  return true;
}

bool NamedEvent::Reset() {
  StateWord(segment_.Payload()).store(0, std::memory_order_release);
  return true;
}

NamedWaitResult NamedEvent::Wait(DWORD ms) {
  auto* word = static_cast<std::uint32_t*>(segment_.Payload());
  const long long deadline = ms == INFINITE ? 0 : NowMs() + ms;
  for (;;) {
    // Read before the time check, so a wait of 0 ms still reports an event that is set.
    if (StateWord(word).load(std::memory_order_acquire) != 0) return NamedWaitResult::kSignalled;
    timespec timeout{};
    timespec* timeoutPtr = nullptr;
    if (ms != INFINITE) {
      // The futex takes the time left, not a deadline, so each round works it out anew: 2500 ms
      // gives 2 s and 500000000 ns.
      const long long left = deadline - NowMs();
      if (left <= 0) return NamedWaitResult::kTimeout;
      timeout.tv_sec = static_cast<time_t>(left / 1000);
      timeout.tv_nsec = static_cast<long>((left % 1000) * 1000000);
      timeoutPtr = &timeout;
    }
    // Sleeps only while the word still reads 0, so a Set between the load and here is not lost.
    if (syscall(SYS_futex, word, FUTEX_WAIT, 0, timeoutPtr, nullptr, 0) != 0 && errno != EAGAIN &&
        errno != EINTR && errno != ETIMEDOUT) {
      return NamedWaitResult::kFailed;
    }
  }
}

}  // namespace ce
