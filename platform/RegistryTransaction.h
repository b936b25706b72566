// A transaction of the device registry: the registry writes of one thread, from the making of a
// RegistryTransaction to its Commit, are kept all together or (rolled back, or the object gone
// without Commit) not at all. Meanwhile the registry calls of the process's other threads wait,
// and other programs see the registry as it was before. A transaction inside another commits into
// the outer one; a write that fails inside a transaction leaves the transaction's other writes as
// they were.
#pragma once

#include "platform/Types.h"

namespace ce {

class RegistryTransaction {
 public:
  RegistryTransaction();
  ~RegistryTransaction();
  RegistryTransaction(const RegistryTransaction&) = delete;
  RegistryTransaction& operator=(const RegistryTransaction&) = delete;

  // false when the database could not begin a transaction (the writes then fail).
  bool IsActive() const { return active_; }
  // ERROR_SUCCESS when the writes are kept; ERROR_CANTWRITE (nothing of them kept) otherwise, and
  // for a second Commit.
  LONG Commit();
  void Rollback();

 private:
  // Ends the transaction once: commits or rolls back, and lets the other threads in again.
  bool Finish(bool commit);

  bool active_ = false;
  bool open_ = false;
};

}  // namespace ce
