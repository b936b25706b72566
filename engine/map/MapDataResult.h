// Outcome of a map file read and of a block load, shared by the map file set, the block cache and
// every reader built on them.
//
// 0 and 1 are the answers "done" and "pending" that callers have always tested for. A failure is
// never reported as done: a read or block that failed answers one of the codes from 2 up, its data
// pointer is null and the caller holds no reference for it. A waiter told of a failed block gets a
// null data pointer and can ask BlockCache::GetStatus for the code.
#pragma once

#include <iosfwd>

enum MapDataResult : int {
  kMapDataReady = 0,       // the bytes are there
  kMapDataPending = 1,     // a read is under way; the listener or waiter is called when it ends
  kMapDataReadFailed = 2,  // the file could not be read (failed ten times, closed, or not part of the set)
  kMapDataDamaged = 3,     // the file's bytes are inconsistent: block beyond the end, bad size, bad stream
  kMapDataNoMemory = 4,    // the memory pool could not supply the block's buffer
};

inline bool IsMapDataFailure(int result) { return result >= kMapDataReadFailed; }

const char* MapDataResultName(int result);
std::ostream& operator<<(std::ostream& os, MapDataResult result);
