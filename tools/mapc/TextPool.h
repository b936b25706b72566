// Texts that repeat over millions of records of a country's extract (street names, postcodes,
// cities, house numbers, road names, lane lists) kept once each: a record holds a PooledText, the
// address of the pool's copy (8 bytes where a string takes 32 and its own copy of a long text).
// The pool keeps its texts where they are for its whole life; a copy of a pool (as a copy of the
// network makes) shares them, so that the copied records stay valid.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

class PooledText {
 public:
  PooledText() = default;

  const std::string& str() const { return text_ != nullptr ? *text_ : Empty(); }
  operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
  bool empty() const { return text_ == nullptr; }
  std::size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }

  friend bool operator==(const PooledText& a, const PooledText& b) { return a.str() == b.str(); }
  friend bool operator==(const PooledText& a, std::string_view b) { return a.str() == b; }

 private:
  friend class TextPool;
  explicit PooledText(const std::string* text) : text_(text) {}
  static const std::string& Empty();

  const std::string* text_ = nullptr;
};

std::ostream& operator<<(std::ostream& os, const PooledText& text);

class TextPool {
 public:
  // The pooled copy of text; the empty text needs none.
  PooledText Add(std::string_view text);

 private:
  std::shared_ptr<std::unordered_set<std::string>> texts_ = std::make_shared<std::unordered_set<std::string>>();
};
