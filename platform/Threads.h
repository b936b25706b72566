// Threads of the device: creation, ids, priority levels (recorded, the host scheduler is left
// alone), exit codes and thread-local slots. A thread handle is signalled when the thread ends.
#pragma once

#include <cstddef>

#include "platform/Types.h"

namespace ce {

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

// The device's eight priority levels: 0 is the highest.
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 0;
constexpr int THREAD_PRIORITY_HIGHEST = 1;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 2;
constexpr int THREAD_PRIORITY_NORMAL = 3;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = 4;
constexpr int THREAD_PRIORITY_LOWEST = 5;
constexpr int THREAD_PRIORITY_ABOVE_IDLE = 6;
constexpr int THREAD_PRIORITY_IDLE = 7;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

constexpr DWORD STILL_ACTIVE = 259;

// Starts a thread at once (no creation flags are supported; pass 0). The id goes to *threadId
// when that is not null. The handle is closed with CloseHandle; the thread runs on regardless.
HANDLE CreateThread(void* attributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD flags, DWORD* threadId);

// The pseudo handle of the calling thread (valid for the priority calls; needs no closing).
HANDLE GetCurrentThread();
// A non-zero id, unique among the threads of this process.
DWORD GetCurrentThreadId();

BOOL SetThreadPriority(HANDLE thread, int priority);
// THREAD_PRIORITY_ERROR_RETURN for a bad handle.
int GetThreadPriority(HANDLE thread);
// STILL_ACTIVE while the thread runs, else the value its start routine returned.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// Thread-local slots: TLS_MINIMUM_AVAILABLE of them, each 0 until set on a thread.
constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFFu;
constexpr DWORD TLS_MINIMUM_AVAILABLE = 64;
DWORD TlsAlloc();
BOOL TlsFree(DWORD index);
void* TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, void* value);

}  // namespace ce
