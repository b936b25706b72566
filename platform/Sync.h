// Synchronisation services: events, mutexes, waits on one or several objects, handles,
// critical sections and interlocked operations. Time-outs run on the platform clock (Clock.h).
#pragma once

#include <pthread.h>

#include "platform/Types.h"

namespace ce {

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;
constexpr DWORD SYNCHRONIZE = 0x00100000;

// Events. A name makes the event shared by everyone who creates or opens that name; creating an
// existing name returns it and sets the last error to ERROR_ALREADY_EXISTS (its flags unchanged).
HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, const WCHAR* name);
HANDLE OpenEvent(DWORD access, BOOL inherit, const WCHAR* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the threads waiting right now (a manual-reset event) or one of them (auto-reset), then
// leaves the event reset.
BOOL PulseEvent(HANDLE event);

// Mutexes, recursive for their owner.
HANDLE CreateMutex(void* attributes, BOOL initialOwner, const WCHAR* name);
BOOL ReleaseMutex(HANDLE mutex);

// Waits: WAIT_OBJECT_0 + index, WAIT_TIMEOUT, or WAIT_FAILED (bad handle, object that cannot be
// waited on, no or too many handles, the same object twice in a wait for all).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

BOOL CloseHandle(HANDLE handle);

// Critical sections: recursive on one thread.
struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
  DWORD ownerThread;     // 0 when free
  DWORD recursionCount;  // entries of the owner
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// Interlocked operations: full barriers; each returns what the device's call returns.
inline LONG InterlockedIncrement(LONG volatile* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }
// Returns the old value.
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
// Returns the old value.
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
// Stores `exchange` when *target equals `comparand`; returns the old value.
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline void* InterlockedExchangePointer(void* volatile* target, void* value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline void* InterlockedCompareExchangePointer(void* volatile* target, void* exchange, void* comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

}  // namespace ce
