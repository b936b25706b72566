/*
 * Keeps the last-error code per thread, so threads do not overwrite each other's.
 */
#include "platform/Errors.h"

namespace ce {

namespace {
thread_local DWORD tLastError = 0;
}

DWORD GetLastError() { return tLastError; }

void SetLastError(DWORD error) { tLastError = error; }

}  // namespace ce
