// What the block index answered to queries of a calculation's set-up, kept for the next
// calculation, which mostly asks the same (a recalculation, the same start again). A query first
// looks for its answer (Recall); when there is none, the query is marked and its answer is kept
// once it has come (Keep), unless the query ended without one worth keeping (Drop). The owner
// forgets the answers (Clear) when the map files or the block cache change, or when too many are
// kept.
#pragma once

#include <cstddef>
#include <map>
#include <utility>

template <class Key, class Answer>
class RememberedQueryAnswers {
 public:
  // The answer kept for the key, or null: the query then is the one Keep keeps the answer of.
  const Answer* Recall(const Key& key) {
    const auto known = answers_.find(key);
    if (known != answers_.end()) return &known->second;
    pending_ = key;
    marked_ = true;
    return nullptr;
  }
  // Keeps the answer of the query Recall marked, if any, built from the arguments.
  template <class... Args>
  void Keep(Args&&... answer) {
    if (marked_) answers_.try_emplace(pending_, std::forward<Args>(answer)...);
    marked_ = false;
  }
  void Drop() { marked_ = false; }
  void Clear() { answers_.clear(); }
  std::size_t Size() const { return answers_.size(); }

 private:
  std::map<Key, Answer> answers_;
  Key pending_{};
  bool marked_ = false;
};
