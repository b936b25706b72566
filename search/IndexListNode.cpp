#include "search/IndexListNode.h"

#include "engine/map/MapDataResult.h"
#include "search/CharTrieNode.h"
#include "search/NameIndex.h"

namespace {
// Sub-blocks are read with the order and priority of the record reads.
constexpr BlockLoadTag kSubBlockTag{0, 3};
}  // namespace

IndexListNode::IndexListNode(SpellerSource* parent, std::uint8_t character, NameIndex* index, std::uint32_t offset)
    : SpellerSource(parent, character, index) {
  valid_ = index != nullptr && NameIndexRecord::ReadList(index->GetArea(), offset, list_);
}

IndexListNode::~IndexListNode() {
  // The delegate and its sub-block index go before the block they read from is given back.
  delegate_.reset();
  subIndex_.reset();
  request_.Reset();
}

int IndexListNode::EnsureLoaded() {
  // A sub-block whose root is a list record of its own loads that one too.
  if (delegate_) return delegate_->EnsureLoaded();
  if (failed_) return kDone;
  if (!request_.IsPending()) {
    BlockKey key;
    // A proxy deeper than any name follows a cycle of sub-blocks.
    if (depth_ > kMaxDepth || !index_->GetSubBlockKey(list_.subBlock, key)) {
      failed_ = true;
      return kDone;
    }
    request_.SetListener(index_->GetWakeListener(), index_->GetWakeValue());
    const int answer = request_.Ask(index_->GetCache(), key, kSubBlockTag);
    if (answer == kMapDataPending) return kPending;
    if (answer != kMapDataReady) {
      failed_ = true;
      return kDone;
    }
  } else if (!request_.Arrived()) {
    return kPending;
  }
  if (request_.Data() == nullptr) {
    failed_ = true;
    return kDone;
  }
  BlockKey key;
  index_->GetSubBlockKey(list_.subBlock, key);
  subIndex_ = std::make_unique<NameIndex>(*index_, key, request_.Data(), request_.Size());
  delegate_ = MakeIndexNode(this, character_, subIndex_.get(), 0);
  if (!delegate_) {
    failed_ = true;
    return kDone;
  }
  return delegate_->EnsureLoaded();
}

int IndexListNode::Start(std::vector<std::uint8_t>& chars) {
  const int r = EnsureLoaded();
  return r != kDone || !delegate_ ? r : delegate_->Start(chars);
}

int IndexListNode::AdvanceChar(std::uint8_t ch, SpellerSource** child) {
  *child = nullptr;
  const int r = EnsureLoaded();
  return r != kDone || !delegate_ ? r : delegate_->AdvanceChar(ch, child);
}

int IndexListNode::AdvanceWord(std::uint8_t ch, SpellerSource** child) {
  *child = nullptr;
  const int r = EnsureLoaded();
  return r != kDone || !delegate_ ? r : delegate_->AdvanceWord(ch, child);
}

std::uint32_t IndexListNode::CountMatches(int depth) {
  if (delegate_) return depth > kMaxDepth ? 0 : delegate_->CountMatches(depth + 1);
  return failed_ ? 0 : list_.count;
}

void IndexListNode::CollectHits(std::vector<SpellerHit>& hits) {
  if (delegate_) delegate_->CollectHits(hits);
}
