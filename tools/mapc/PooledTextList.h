// A short list of texts that repeats over millions of records (the road numbers of a road: most
// roads have none, the roads of one route share theirs), kept once for the whole process like a
// PooledText: a record holds the address of the one copy (8 bytes where a vector of strings takes
// 24 and its own copies). The copies stay until the process ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class PooledTextList {
 public:
  using const_iterator = std::vector<std::string>::const_iterator;

  PooledTextList() = default;
  // The process's copy of texts, made on first use (safe from any thread); the empty list needs none.
  explicit PooledTextList(const std::vector<std::string>& texts);

  const std::vector<std::string>& list() const { return list_ != nullptr ? *list_ : Empty(); }
  const_iterator begin() const { return list().begin(); }
  const_iterator end() const { return list().end(); }
  bool empty() const { return list_ == nullptr; }
  std::size_t size() const { return list().size(); }
  const std::string& front() const { return list().front(); }
  const std::string& operator[](std::size_t i) const { return list()[i]; }

  friend bool operator==(const PooledTextList& a, const PooledTextList& b) { return a.list_ == b.list_; }

 private:
  static const std::vector<std::string>& Empty();

  const std::vector<std::string>* list_ = nullptr;
};
