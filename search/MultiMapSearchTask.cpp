/*
 * Merges the names below a node from several sources into one sorted list of matches. CollectItems
 * sets a cursor on each source and runs Pass, which takes the least name shown, hands its hits to
 * MatchWorkSpace::Add and repeats until the limit or the end. When a cursor must wait for data the
 * pass stops, and a later Step resumes it with the same cursors. The caller's match list and work
 * space are borrowed until EndCollection.
 */
#include "search/MultiMapSearchTask.h"

#include "search/NameIndex.h"

void MatchWorkSpace::Add(SearchMatch match, std::vector<SearchMatch>& matches) {
  const NameIndex* index = match.hit.root != nullptr ? match.hit.root->GetIndex() : nullptr;
  const int kind = index != nullptr ? index->GetKind() : -1;
  // The same key under another root counts as new, since the pair is what is remembered.
  const bool fresh = seen.insert({match.hit.root, match.hit.key}).second;
  if (kind == 2) {
    // A place under one more postcode: taken when the text is new and not shorter than the first.
    bool known = false;
    for (const std::string& t : texts) known = known || t == match.text;
    // For a repeated place with first text "1010", "1020" is added but "10" is dropped.
    const bool longEnough = texts.empty() || match.text.size() >= texts.front().size();
    if (!fresh && (known || !longEnough)) return;
    texts.push_back(match.text);
    matches.push_back(std::move(match));
    return;
  }
  if (!fresh) {
    // Repeats from the street kinds are kept apart; those of other kinds are dropped.
    if (kind == 1 || kind == 3 || kind == 4) further.push_back(std::move(match));
    return;
  }
  // Parts do not enter matches, so they do not count towards the limit in Pass.
  if (kind == 0 && match.hit.entry.number != 0) {
    parts.push_back(std::move(match));
  } else {
    matches.push_back(std::move(match));
  }
}

MultiMapSearchTask::MultiMapSearchTask(SpellerNode* parent, int nodeType, const std::vector<SearchSourceOrigin>* origins)
    : SpellerNode(parent), nodeType_(nodeType), origins_(origins) {}

MultiMapSearchTask::~MultiMapSearchTask() = default;

std::unique_ptr<SpellerNode> MultiMapSearchTask::CreateChildNode() {
  return std::make_unique<MultiMapSearchTask>(this, nodeType_, origins_);
}

int MultiMapSearchTask::CollectItems(std::vector<SearchMatch>& matches, MatchWorkSpace& space, std::size_t limit,
                                     NavJobCallback* listener, std::uintptr_t tag) {
  matches_ = &matches;
  space_ = &space;
  limit_ = limit;
  collectListener_ = nullptr;
  collectTag_ = tag;
  cursors_.clear();
  starts_.clear();
  for (SpellerSource* source : GetSources()) {
    cursors_.emplace_back(source);
    // Index i of starts_ belongs to cursor i; with start "BER" and rest "LIN" the match text is
    // "BERLIN".
    starts_.push_back(source->GetText());
  }
  collecting_ = true;
  if (Pass()) {
    EndCollection();
    return 0;
  }
  // Set only after the first pass, as a collection that ends within this call is reported by the
  // result 0.
  collectListener_ = listener;
  SetStarted();
  return 1;
}

bool MultiMapSearchTask::Pass() {
  for (;;) {
    // Tested between names only, so equal names stay together and may exceed the limit: 9 held of
    // 10, then one name with three hits, can give 12.
    if (matches_->size() >= limit_) return true;
    // Every cursor shows its next name; the least is taken from every cursor that shows it.
    for (SpellerNodeStack& cursor : cursors_) {
      // A waiting source might hold the least name, so nothing is taken until all have been
      // peeked.
      if (cursor.Peek() == SpellerSource::kPending) return false;
    }
    const std::string* least = nullptr;
    for (const SpellerNodeStack& cursor : cursors_) {
      if (!cursor.AtEnd() && (least == nullptr || cursor.GetRest() < *least)) least = &cursor.GetRest();
    }
    if (least == nullptr) return true;
    // A copy, because least points into a cursor that Take moves on.
    const std::string rest = *least;
    for (std::size_t i = 0; i < cursors_.size(); ++i) {
      SpellerNodeStack& cursor = cursors_[i];
      if (cursor.AtEnd() || cursor.GetRest() != rest) continue;
      for (const SpellerHit& hit : cursor.GetHits()) {
        SearchMatch match;
        match.hit = hit;
        match.text = starts_[i] + rest;
        if (const SearchSourceOrigin* origin = OriginOf(hit.root)) {
          match.fileIndex = origin->fileIndex;
          match.countryCode = origin->countryCode;
          match.countryRecord = origin->countryRecord;
        }
        space_->Add(std::move(match), *matches_);
      }
      cursor.Take();
    }
  }
}

const SearchSourceOrigin* MultiMapSearchTask::OriginOf(const SpellerSource* root) const {
  if (origins_ == nullptr) return nullptr;
  for (const SearchSourceOrigin& origin : *origins_) {
    if (origin.root == root) return &origin;
  }
  return nullptr;
}

void MultiMapSearchTask::EndCollection() {
  collecting_ = false;
  cursors_.clear();
  starts_.clear();
  matches_ = nullptr;
  space_ = nullptr;
  SetDone();
}

void MultiMapSearchTask::Step() {
  if (!collecting_) {
    SpellerNode::Step();
    return;
  }
  if (!Pass()) return;
  NavJobCallback* listener = collectListener_;
  const std::uintptr_t tag = collectTag_;
  // Ended before the listener is told, so that it may start the next collection from its callback.
  EndCollection();
  if (listener != nullptr) listener->OnDataReady(0, tag, 0);
}

void MultiMapSearchTask::Restart() {
  // The listener is not told; matches already added stay in the caller's list.
  if (collecting_) EndCollection();
  collectListener_ = nullptr;
  SpellerNode::Restart();
}
