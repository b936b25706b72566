// One node of the country level's trie of country names: a country whose name ends here (its
// record carries the name and the map country code), and the children by character. Children are
// listed by the high four bits of their character, each group newest first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "routing/DestinationRecord.h"

class CountryTrieNode {
 public:
  explicit CountryTrieNode(CountryTrieNode* parent = nullptr) : parent_(parent) {}

  CountryTrieNode* GetParent() const { return parent_; }
  // The child for c, null when none (never adds one).
  CountryTrieNode* Find(std::uint8_t c) const;
  CountryTrieNode* Add(std::uint8_t c);
  // The children in listing order.
  std::vector<std::pair<std::uint8_t, CountryTrieNode*>> Children() const;

  bool IsTerminal() const { return terminal_; }
  void MakeTerminal(const char* name, std::int16_t code);
  const DestinationRecord& GetRecord() const { return record_; }
  // Countries in this subtree, this node's own included.
  int CountTerminals() const;
  // The countries of the subtree, depth first, a node's own before those below it.
  void CollectRecords(std::vector<const DestinationRecord*>& records) const;

 private:
  CountryTrieNode* parent_;
  bool terminal_ = false;
  DestinationRecord record_;
  std::vector<std::pair<std::uint8_t, std::unique_ptr<CountryTrieNode>>> children_;  // in adding order
};
