// A leaf record of a name index: the entries of the names that end at its terminal.
#pragma once

#include "search/SpellerSource.h"

class IndexTreeNode : public SpellerSource {
 public:
  IndexTreeNode(SpellerSource* parent, NameIndex* index, std::uint32_t offset);

  // A leaf offers no characters: the names it holds end here.
  int Start(std::vector<std::uint8_t>&) override { return kDone; }
  int AdvanceChar(std::uint8_t, SpellerSource** child) override;
  int AdvanceWord(std::uint8_t, SpellerSource** child) override;
  std::uint32_t CountMatches(int depth = 0) override;
  void CollectHits(std::vector<SpellerHit>& hits) override;

  bool IsValid() const { return valid_; }
  const std::vector<LeafEntry>& GetEntries() const { return entries_; }

 private:
  std::vector<LeafEntry> entries_;
  bool valid_ = false;
};
