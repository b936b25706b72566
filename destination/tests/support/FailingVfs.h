// Test helper: a SQLite file layer that fails a chosen write or sync (and, if asked, every one
// after it), as a full disk or a dying card would, or kills the process there. Installed as the default layer while it exists, so connections opened meanwhile use it.
#pragma once

#include <string>

namespace destination_testing {

class FailingVfs {
 public:
  FailingVfs();
  ~FailingVfs();
  FailingVfs(const FailingVfs&) = delete;
  FailingVfs& operator=(const FailingVfs&) = delete;

  // Counts writes and syncs from now on and fails the n-th (1 is the next); 0 fails none. Unless
  // once, every later one fails as well, the writes as on a full disk.
  void FailAt(int n, bool once = true);
  // Counts writes and syncs from now on and kills the process (SIGKILL, as from outside) at the
  // n-th: before it does anything, or with `midway` a write first puts half its bytes on the disk.
  // Ends the faults of FailAt, and FailAt ends the kill.
  void KillAt(int n, bool midway);
  // Writes and syncs counted since the last FailAt or KillAt.
  int Count() const;
  // What the n-th counted call (1: the first) did: "write" or "sync" and the file's kind ("main",
  // "journal", "wal" or "other"), as "write wal".
  std::string CallName(int n) const;
  bool Failed() const;
};

}  // namespace destination_testing
