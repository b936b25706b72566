// A character record of a name index, or a node of an in-memory trie (no index behind it): its
// children by character, in record order, and its terminals (the leaves of names that end here).
#pragma once

#include <memory>
#include <vector>

#include "search/SpellerSource.h"

class CharTrieNode : public SpellerSource {
 public:
  // Over the character record at offset of the index's area.
  CharTrieNode(SpellerSource* parent, std::uint8_t character, NameIndex* index, std::uint32_t offset);
  // A root of an in-memory trie.
  CharTrieNode();
  ~CharTrieNode() override;

  int Start(std::vector<std::uint8_t>& chars) override;
  int AdvanceChar(std::uint8_t ch, SpellerSource** child) override;
  int AdvanceWord(std::uint8_t ch, SpellerSource** child) override;
  std::uint32_t CountMatches(int depth = 0) override;
  void CollectHits(std::vector<SpellerHit>& hits) override;
  void AppendForcedChars(std::vector<std::uint8_t>& chars, bool includeSelf) override;
  bool IsInMemory() const override { return index_ == nullptr; }
  bool IsWordComplete() const override { return wordComplete_; }
  void AppendChildren(std::vector<SpellerSource*>& children) override;

  // In-memory tries: the child for ch, made when missing.
  CharTrieNode* GetOrAddChild(std::uint8_t ch);
  // In-memory tries: marks the node that the final blank of a word reaches.
  void SetWordComplete(bool complete) { wordComplete_ = complete && index_ == nullptr; }
  bool IsDamaged() { return !Load(); }

 private:
  // Reads the record's entries and makes the children once; false for a damaged record.
  bool Load();
  SpellerSource* Child(std::uint8_t ch);

  std::uint32_t offset_ = 0;
  bool loaded_ = false;
  bool damaged_ = false;
  bool wordComplete_ = false;
  std::vector<std::unique_ptr<SpellerSource>> children_;
  std::vector<std::unique_ptr<SpellerSource>> terminals_;
};

// The node over the record at offset of the index's area, by its kind; null for a damaged one.
std::unique_ptr<SpellerSource> MakeIndexNode(SpellerSource* parent, std::uint8_t character, NameIndex* index,
                                             std::uint32_t offset);
