/*
 * Runs a NameIndexSearch over one index and supplies the pages at which it suspends. Step
 * alternates between running the search (step 2) and reading the page it asked for (step 3), until
 * the search ends or has to wait. The search gets the addresses of page_ and hits_, so both have
 * to outlive it.
 */
#include "search/StreetNameIndexTask.h"

void StreetNameIndexTask::Start(const char* text, int limit, const std::uint8_t* block, std::uint32_t blockSize,
                                const BlockKey& indexKey, bool exactOnly, bool bigBudget,
                                LeafEntrySizeFunction entrySize, MapDataServer* server, bool collectNames) {
  Restart();
  NavJob::Start(server);
  text_ = text != nullptr ? text : "";
  locator_ = IndexPageLocator(block, blockSize, indexKey);
  if (!locator_.IsValid()) {
    SetDone();
    return;
  }
  // The root lies in the index block: the walk begins at once and reads pages as it meets them.
  search_ = std::make_unique<NameIndexSearch>(entrySize);
  search_->Start(text_.c_str(), limit, exactOnly, bigBudget, locator_.GetRoot(), &page_, &hits_, collectNames);
  SetStep2();
}

void StreetNameIndexTask::Step() {
  for (;;) {
    if (IsStep3()) {
      BlockReadJob& read = *reads_.back();
      read.Step();
      if (!read.IsDone()) return;
      // A page that cannot be read skips its part of the index.
      search_->SetSubBlock(NameIndexArea{read.GetData(), read.GetData() != nullptr ? read.GetSize() : 0});
      SetStep2();
    }
    if (!IsStep2()) return;
    search_->Step();
    if (search_->IsDone()) {
      reads_.clear();
      SetDone();
      return;
    }
    // Neither done nor suspended: the search goes on in the next Step.
    if (!search_->IsSuspended()) return;
    BlockKey key;
    if (!locator_.PageKey(page_, key)) {
      // A page number without a key is answered with an empty area, just like a failed read, so
      // the search is not left suspended.
      search_->SetSubBlock({});
      continue;
    }
    reads_.push_back(std::make_unique<BlockReadJob>());
    reads_.back()->Start(key, GetBoundServer());
    ++pagesRead_;
    SetStep3();
  }
}

void StreetNameIndexTask::Restart() {
  for (auto& read : reads_) read->Restart();
  reads_.clear();
  search_.reset();
  hits_.Clear();
  pagesRead_ = 0;
  SetStarted();
}

const std::vector<std::string>& StreetNameIndexTask::GetNames() const {
  static const std::vector<std::string> kNone;
  return search_ ? search_->GetNames() : kNone;
}
