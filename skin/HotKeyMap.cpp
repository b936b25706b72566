/*
 * Find searches without inserting, whereas Lookup adds an empty record.
 */
#include "skin/HotKeyMap.h"

bool HotKeyMap::Find(int keyCode, HotKeyRecord& out) const {
  const auto found = map_.find(keyCode);
  if (found == map_.end()) return false;
  out = found->second;
  return true;
}
