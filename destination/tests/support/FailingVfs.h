// Test helper: a SQLite file layer that fails one chosen write or sync, as a full disk or a dying
// card would. Installed as the default layer while it exists, so connections opened meanwhile use it.
#pragma once

namespace destination_testing {

class FailingVfs {
 public:
  FailingVfs();
  ~FailingVfs();
  FailingVfs(const FailingVfs&) = delete;
  FailingVfs& operator=(const FailingVfs&) = delete;

  // Counts writes and syncs from now on and fails the n-th (1 is the next); 0 fails none.
  void FailAt(int n);
  // Writes and syncs counted since the last FailAt.
  int Count() const;
  bool Failed() const;
};

}  // namespace destination_testing
