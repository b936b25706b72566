// Test helper: a SQLite file layer that fails a chosen write or sync (and, if asked, every one
// after it), as a full disk or a dying card would. Installed as the default layer while it exists, so connections opened meanwhile use it.
#pragma once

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
  // Writes and syncs counted since the last FailAt.
  int Count() const;
  bool Failed() const;
};

}  // namespace destination_testing
