/*
 * Grows a trie of names character by character and reads it back by recursion. A parent owns its
 * children, while a child holds only a plain pointer upwards, so dropping the root frees the whole
 * tree.
 */
#include "search/CountryTrieNode.h"

CountryTrieNode* CountryTrieNode::Find(std::uint8_t c) const {
  for (const auto& [ch, child] : children_) {
    if (ch == c) return child.get();
  }
  return nullptr;
}

CountryTrieNode* CountryTrieNode::Add(std::uint8_t c) {
  if (CountryTrieNode* existing = Find(c)) return existing;
  // The vector may move its entries as it grows, but node addresses stay valid because each node
  // is allocated on its own.
  children_.emplace_back(c, std::make_unique<CountryTrieNode>(this));
  return children_.back().second.get();
}

std::vector<std::pair<std::uint8_t, CountryTrieNode*>> CountryTrieNode::Children() const {
  std::vector<std::pair<std::uint8_t, CountryTrieNode*>> out;
  // With A (0x41), P (0x50) and O (0x4F) added in that order, the listing is O, A, P.
  for (unsigned group = 0; group < 16; ++group) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      if (((it->first >> 4) & 15u) == group) out.emplace_back(it->first, it->second.get());
    }
  }
  return out;
}

void CountryTrieNode::MakeTerminal(const char* name, std::int16_t code) {
  terminal_ = true;
  record_.SetCountry(name);
  record_.countryCode = code;
}

int CountryTrieNode::CountTerminals() const {
  int count = terminal_ ? 1 : 0;
  for (const auto& entry : children_) count += entry.second->CountTerminals();
  return count;
}

void CountryTrieNode::CollectRecords(std::vector<const DestinationRecord*>& records) const {
  if (terminal_) records.push_back(&record_);
  for (const auto& [c, child] : Children()) child->CollectRecords(records);
}
