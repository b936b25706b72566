#include "search/IndexTreeNode.h"

#include "search/NameIndex.h"

IndexTreeNode::IndexTreeNode(SpellerSource* parent, NameIndex* index, std::uint32_t offset)
    : SpellerSource(parent, 0, index) {
  valid_ = index != nullptr && NameIndexRecord::ReadLeaf(index->GetKind(), index->GetArea(), offset, entries_);
}

int IndexTreeNode::AdvanceChar(std::uint8_t, SpellerSource** child) {
  *child = nullptr;
  return kDone;
}

int IndexTreeNode::AdvanceWord(std::uint8_t, SpellerSource** child) {
  *child = nullptr;
  return kDone;
}

std::uint32_t IndexTreeNode::CountMatches(int) {
  if (!valid_) return 0;
  // Kinds 0 and 2 count each entry as a name; the other kinds' entries are the places one name
  // lies in.
  const int kind = index_->GetKind();
  return kind == 0 || kind == 2 ? static_cast<std::uint32_t>(entries_.size()) : 1u;
}

void IndexTreeNode::CollectHits(std::vector<SpellerHit>& hits) {
  if (!valid_) return;
  for (const LeafEntry& e : entries_) hits.push_back({GetRoot(), e.Key(index_->GetKind()), e});
}
