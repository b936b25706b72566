/*
 * Interns texts so that equal ones share one address.
 */
#include "tools/mapc/PooledText.h"

#include <ostream>
#include <unordered_set>

#include "tools/mapc/InternPool.h"

const std::string& PooledText::Empty() {
  static const std::string empty;
  return empty;
}

PooledText::PooledText(std::string_view text) {
  // Empty stays null: operator== compares addresses, and a default-constructed text must equal it.
  if (!text.empty()) text_ = InternPool<std::unordered_set<std::string>>::Intern(text);
}

std::ostream& operator<<(std::ostream& os, const PooledText& text) { return os << text.str(); }
