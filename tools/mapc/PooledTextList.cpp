/*
 * Interns whole lists, so equal ones share one address.
 */
#include "tools/mapc/PooledTextList.h"

#include <set>

#include "tools/mapc/InternPool.h"

const std::vector<std::string>& PooledTextList::Empty() {
  // Static because list() passes this reference on to callers.
  static const std::vector<std::string> empty;
  return empty;
}

PooledTextList::PooledTextList(const std::vector<std::string>& texts) {
  if (!texts.empty()) list_ = InternPool<std::set<std::vector<std::string>>>::Intern(texts);
}
