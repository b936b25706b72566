// A skip list from wide-text keys to values, sized for an expected number of entries. Keys
// compare by UTF-16 code units; inserting a present key replaces its value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Process-wide level generator: x = x * 214013 + 2531011, value = (x >> 16) & 0x7FFF.
std::uint32_t UtSkipListRandom();
// Levels for an expected size: the smallest L with 2^L >= size (sizes below 32 count as 32).
int UtSkipListLevelsFor(std::size_t expectedSize);

template <class Value>
class UtSkipList {
 public:
  explicit UtSkipList(std::size_t expectedSize) : levels_(UtSkipListLevelsFor(expectedSize)) {
    head_.next.assign(static_cast<std::size_t>(levels_), nullptr);
  }
  ~UtSkipList() { Clear(); }
  UtSkipList(const UtSkipList&) = delete;
  UtSkipList& operator=(const UtSkipList&) = delete;

  void Insert(std::u16string_view key, Value value) {
    std::vector<Node*> update(static_cast<std::size_t>(levels_), &head_);
    Node* node = &head_;
    for (int level = levels_ - 1; level >= 0; --level) {
      while (node->next[level] && node->next[level]->key < key) node = node->next[level];
      update[level] = node;
    }
    Node* found = node->next[0];
    if (found && found->key == key) {
      found->value = value;
      return;
    }
    int level = 1;
    while (UtSkipListRandom() < 0x1FFF && level < levels_) ++level;
    auto* created = new Node{std::u16string(key), value, std::vector<Node*>(static_cast<std::size_t>(level), nullptr)};
    for (int i = 0; i < level; ++i) {
      created->next[i] = update[i]->next[i];
      update[i]->next[i] = created;
    }
    ++size_;
  }

  const Value* Find(std::u16string_view key) const {
    const Node* node = &head_;
    for (int level = levels_ - 1; level >= 0; --level) {
      while (node->next[level] && node->next[level]->key < key) node = node->next[level];
    }
    node = node->next[0];
    return node && node->key == key ? &node->value : nullptr;
  }

  void Clear() {
    Node* node = head_.next.empty() ? nullptr : head_.next[0];
    while (node) {
      Node* next = node->next[0];
      delete node;
      node = next;
    }
    head_.next.assign(static_cast<std::size_t>(levels_), nullptr);
    size_ = 0;
  }

  std::size_t Size() const { return size_; }
  int Levels() const { return levels_; }

  // Keys in order (for diagnostics and tests).
  std::vector<std::u16string> Keys() const {
    std::vector<std::u16string> keys;
    for (const Node* node = head_.next[0]; node; node = node->next[0]) keys.push_back(node->key);
    return keys;
  }

 private:
  struct Node {
    std::u16string key;
    Value value{};
    std::vector<Node*> next;
  };

  int levels_;
  Node head_;
  std::size_t size_ = 0;
};
