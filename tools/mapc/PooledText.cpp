#include "tools/mapc/PooledText.h"

#include <mutex>
#include <ostream>
#include <unordered_set>

namespace {

struct TextPool {
  std::mutex lock;
  std::unordered_set<std::string> texts;  // a set's elements stay where they are
};

// Never destroyed: records that point into it may live until the process ends.
TextPool& Pool() {
  static TextPool* const pool = new TextPool;
  return *pool;
}

}  // namespace

const std::string& PooledText::Empty() {
  static const std::string empty;
  return empty;
}

PooledText::PooledText(std::string_view text) {
  if (text.empty()) return;
  TextPool& pool = Pool();
  const std::lock_guard<std::mutex> hold(pool.lock);
  text_ = &*pool.texts.emplace(text).first;
}

std::ostream& operator<<(std::ostream& os, const PooledText& text) { return os << text.str(); }
