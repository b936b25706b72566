#include "tools/mapc/PooledTextList.h"

#include <mutex>
#include <set>

namespace {

struct ListPool {
  std::mutex lock;
  std::set<std::vector<std::string>> lists;  // a set's elements stay where they are
};

// Never destroyed: records that point into it may live until the process ends.
ListPool& Pool() {
  static ListPool* const pool = new ListPool;
  return *pool;
}

}  // namespace

const std::vector<std::string>& PooledTextList::Empty() {
  static const std::vector<std::string> empty;
  return empty;
}

PooledTextList::PooledTextList(const std::vector<std::string>& texts) {
  if (texts.empty()) return;
  ListPool& pool = Pool();
  const std::lock_guard<std::mutex> hold(pool.lock);
  list_ = &*pool.lists.insert(texts).first;
}
