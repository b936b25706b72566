// A list record of a name index: the proxy of a sub-block. It answers the stored count of names
// until the sub-block is needed, then reads it through the block cache and hands every operation
// to the node over the sub-block's first record (the delegate). While the read is pending the
// operations answer kPending; a block that cannot be read leaves the node without names.
#pragma once

#include <memory>

#include "search/BlockRequest.h"
#include "search/SpellerSource.h"

class IndexListNode : public SpellerSource {
 public:
  IndexListNode(SpellerSource* parent, std::uint8_t character, NameIndex* index, std::uint32_t offset);
  ~IndexListNode() override;

  int Start(std::vector<std::uint8_t>& chars) override;
  int AdvanceChar(std::uint8_t ch, SpellerSource** child) override;
  int AdvanceWord(std::uint8_t ch, SpellerSource** child) override;
  std::uint32_t CountMatches(int depth = 0) override;
  void CollectHits(std::vector<SpellerHit>& hits) override;
  // A sub-block is not read for a suggestion.
  void AppendForcedChars(std::vector<std::uint8_t>&, bool) override {}

  bool IsValid() const { return valid_; }
  // kDone once the delegate exists (or the sub-block cannot be had), kPending while it loads.
  int EnsureLoaded() override;
  void AppendChildren(std::vector<SpellerSource*>& children) override {
    if (delegate_) delegate_->AppendChildren(children);
  }
  bool HasNoOwnChar() const override { return true; }
  SpellerSource* GetDelegate() const { return delegate_.get(); }

 private:
  bool valid_ = false;
  bool failed_ = false;
  ListRecord list_;
  BlockRequest request_;
  std::unique_ptr<NameIndex> subIndex_;
  std::unique_ptr<SpellerSource> delegate_;
};
