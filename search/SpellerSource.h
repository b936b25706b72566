// A source of the speller: a node of a name index (or of an in-memory trie of words) that stands
// for a typed prefix. It tells which characters can follow, advances by a character (directly, or
// at the start of the next word), counts the names below it and collects their hits.
//
// Operations answer kDone (outputs set) or kPending: a sub-block is being read, and the caller
// asks again once it has come (SpellerNode does so from its steps, on the thread that steps it;
// the thread that delivers the block only records it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/NameIndexRecord.h"

class NameIndex;
class SpellerSource;

// One name found below a typed prefix: the source tree it came from (its root), the leaf entry
// and its key.
struct SpellerHit {
  const SpellerSource* root = nullptr;
  std::uint32_t key = 0;
  LeafEntry entry;
};

class SpellerSource {
 public:
  enum Result : int { kDone = 0, kPending = 1, kFailed = 2 };
  static constexpr std::uint32_t kTooMany = 0xFFFF;
  // Names are at most this deep; a walk that goes deeper follows a damaged (cyclic) index.
  static constexpr int kMaxDepth = 256;

  SpellerSource(SpellerSource* parent, std::uint8_t character, NameIndex* index)
      : parent_(parent), character_(character), depth_(parent != nullptr ? parent->depth_ + 1 : 0), index_(index) {}
  virtual ~SpellerSource() = default;
  SpellerSource(const SpellerSource&) = delete;
  SpellerSource& operator=(const SpellerSource&) = delete;

  // Appends the characters that can follow (after a blank child its followers too).
  virtual int Start(std::vector<std::uint8_t>& chars) = 0;
  // The child for ch (one blank is skipped implicitly); null when none.
  virtual int AdvanceChar(std::uint8_t ch, SpellerSource** child) = 0;
  // ch at the start of the next word (after the blank child); null when none.
  virtual int AdvanceWord(std::uint8_t ch, SpellerSource** child) = 0;
  // The names below, kTooMany when too many to count; 0 for a damaged index.
  virtual std::uint32_t CountMatches(int depth = 0) = 0;
  // Appends the hits of the names that end here (terminals), keyed by (root, key) in seen.
  virtual void CollectHits(std::vector<SpellerHit>& hits) = 0;
  // Appends the characters that must follow (the own one first when includeSelf): those of the
  // single child, as long as there is one and no name ends on the way.
  virtual void AppendForcedChars(std::vector<std::uint8_t>& chars, bool includeSelf);
  // Only in-memory tries take a typed blank.
  virtual bool IsInMemory() const { return false; }
  // Set on the node of an in-memory trie that the final blank of one of its words reaches (a
  // word typed whole, after which a new word may start); never on index nodes.
  virtual bool IsWordComplete() const { return false; }

  // What walks of the names below need: kPending while the node's data are being read (a
  // sub-block), kDone when the children can be listed.
  virtual int EnsureLoaded() { return kDone; }
  // Appends the child sources (in record order); nothing while not loaded.
  virtual void AppendChildren(std::vector<SpellerSource*>&) {}
  // A proxy of a sub-block shares its character with the sub-block's root.
  virtual bool HasNoOwnChar() const { return false; }
  // The characters from the root down to this node (the name it stands for).
  std::string GetText() const;

  SpellerSource* GetParent() const { return parent_; }
  const SpellerSource* GetRoot() const;
  std::uint8_t GetChar() const { return character_; }
  void SetChar(std::uint8_t c) { character_ = c; }
  NameIndex* GetIndex() const { return index_; }

 protected:
  SpellerSource* parent_;
  std::uint8_t character_;
  int depth_;
  NameIndex* index_;
};

// Adds counts of names, holding at kTooMany.
std::uint32_t AddCounts(std::uint32_t a, std::uint32_t b);
