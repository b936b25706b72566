/*
 * Stores each distinct text once and hands out its address.
 */
#include "tools/mapc/TextPool.h"

#include <ostream>

const std::string& PooledText::Empty() {
  static const std::string empty;
  return empty;
}

PooledText TextPool::Add(std::string_view text) {
  if (text.empty()) return PooledText();
  // Rehashing an unordered_set moves no element, so addresses given out earlier stay valid.
  return PooledText(&*texts_->emplace(text).first);
}

std::ostream& operator<<(std::ostream& os, const PooledText& text) { return os << text.str(); }
