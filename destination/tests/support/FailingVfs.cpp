/*
 * Wraps SQLite's default file layer: opened files get a method table that hands each call on to
 * the base layer's file, with writes and syncs first passing through one shared counter. That
 * counter decides whether the call goes through, returns an error or ends the process. Counter,
 * thresholds and call names are globals of this file, so all connections opened through the layer
 * share one numbering, and arming a fault restarts it.
 */
#include "support/FailingVfs.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace destination_testing {

namespace {

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;
std::atomic<int> g_count{0};
std::atomic<int> g_failAt{0};
std::atomic<bool> g_failed{false};
std::atomic<bool> g_once{true};
std::atomic<int> g_killAt{0};
std::atomic<bool> g_killMidway{false};
std::mutex g_namesMutex;
std::vector<std::string> g_names;

// SQLite sees only base, which has to stay the first member because the sqlite3_file pointers it
// passes back are cast to File.
struct File {
  sqlite3_file base;
  sqlite3_file* real;  // follows this struct in the same allocation
  const char* kind;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// The loop keeps the promise of noreturn should kill come back before the signal takes effect.
[[noreturn]] void KillNow() {
  for (;;) kill(getpid(), SIGKILL);
}

// Counts a write or sync; kills the process here when asked, or tells a write to die midway.
bool FailThisOne(sqlite3_file* f, const char* what, bool* killMidway = nullptr) {
  // Numbers start at 1, so a threshold of 0 matches no call. The name is recorded before any fault
  // is applied, so failed calls appear in the list and in the count too.
  const int n = ++g_count;
  {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    g_names.push_back(std::string(what) + " " + reinterpret_cast<File*>(f)->kind);
  }
  if (n == g_killAt.load()) {
    // A sync passes no killMidway pointer, so it dies here even when a midway kill was asked for.
    if (!killMidway || !g_killMidway.load()) KillNow();
    *killMidway = true;
    return false;
  }
  const int at = g_failAt.load();
  // With a threshold of 3, calls 1 and 2 pass and 3 fails; call 4 passes again if once is set, and
  // otherwise fails like all after it.
  if (n == at || (at > 0 && n > at && !g_once.load())) {
    g_failed = true;
    return true;
  }
  return false;
}

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  bool killMidway = false;
  // An injected failure leaves the file untouched, as the base layer is not called.
  if (FailThisOne(f, "write", &killMidway)) return g_once.load() ? SQLITE_IOERR_WRITE : SQLITE_FULL;
  if (killMidway) {
    // Of a 4096-byte write, the first 2048 bytes reach the base file before the process dies.
    Real(f)->pMethods->xWrite(Real(f), b, n / 2, o);
    KillNow();
  }
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
  if (FailThisOne(f, "sync")) return SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

const sqlite3_io_methods kMethods = {
    3,        Close,     Read,       Write,      Truncate,          Sync,        FileSize,
    Lock,     Unlock,    CheckReservedLock,      FileControl,       SectorSize,  DeviceCharacteristics,
    ShmMap,   ShmLock,   ShmBarrier, ShmUnmap,   Fetch,             Unfetch,
};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  // The base layer's file sits directly behind this struct, in the extra room that szOsFile
  // requests.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->kind = (flags & SQLITE_OPEN_MAIN_DB)        ? "main"
               : (flags & SQLITE_OPEN_MAIN_JOURNAL) ? "journal"
               : (flags & SQLITE_OPEN_WAL)          ? "wal"
                                                    : "other";
  const int rc = g_base->xOpen(g_base, name, file->real, flags, outFlags);
  // SQLite closes a file whose pMethods is set, even after a failed open, so the table is
  // installed only when the base file can take the forwarded calls.
  file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &kMethods : nullptr;
  return rc;
}

void ClearNames() {
  std::lock_guard<std::mutex> lock(g_namesMutex);
  g_names.clear();
}

}  // namespace

FailingVfs::FailingVfs() {
  g_base = sqlite3_vfs_find(nullptr);
  // Copying the base keeps its other entries, such as deleting files and checking access, working
  // unchanged; only opening is replaced.
  g_vfs = *g_base;
  g_vfs.zName = "failing";
  g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_base->szOsFile;
  g_vfs.xOpen = Open;
  g_vfs.pNext = nullptr;
  g_count = 0;
  g_failAt = 0;
  g_killAt = 0;
  ClearNames();
  g_failed = false;
  sqlite3_vfs_register(&g_vfs, 1);
}

FailingVfs::~FailingVfs() {
  sqlite3_vfs_unregister(&g_vfs);
  sqlite3_vfs_register(g_base, 1);
}

void FailingVfs::FailAt(int n, bool once) {
  // Both thresholds are disarmed before the count restarts, and the new one is stored last, so a
  // write on another thread meanwhile can't match an old threshold against the new count.
  g_failAt = 0;
  g_killAt = 0;
  g_count = 0;
  ClearNames();
  g_failed = false;
  g_once = once;
  g_failAt = n;
}

void FailingVfs::KillAt(int n, bool midway) {
  g_failAt = 0;
  g_killAt = 0;
  g_count = 0;
  ClearNames();
  // Set before the threshold, so the call that reaches it finds the right mode.
  g_killMidway = midway;
  g_killAt = n;
}

int FailingVfs::Count() const { return g_count; }

std::string FailingVfs::CallName(int n) const {
  std::lock_guard<std::mutex> lock(g_namesMutex);
  // Call n is stored at index n - 1; a number outside the recorded calls gives an empty string.
  return n >= 1 && n <= static_cast<int>(g_names.size()) ? g_names[n - 1] : std::string();
}
bool FailingVfs::Failed() const { return g_failed; }

}  // namespace destination_testing
