/*
 * Follows typed characters through a set of name sources, as a tree of nodes. A request lays out
 * slots, asks the pending ones and either finishes at once or returns 1 and leaves the waiting
 * ones to Step; both paths end in Finish, which turns the slots into next characters or a child. A
 * node has one request in work at a time, and the caller's output pointers must stay valid until
 * it is done.
 */
#include "search/SpellerNode.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace {
constexpr std::uint8_t kBlank = ' ';
}  // namespace

SpellerNode::SpellerNode(SpellerNode* parent) : parent_(parent) {}

SpellerNode::~SpellerNode() = default;

void SpellerNode::ReleaseSources() {
  for (SpellerSource* source : sources_) {
    // Nodes below a root belong to its tree.
    if (source->GetParent() == nullptr) delete source;
  }
  // Child nodes can list the same sources, so they must not be asked after this.
  sources_.clear();
}

int SpellerNode::Start(std::vector<std::uint8_t>* chars, NavJobCallback* listener, std::uintptr_t tag) {
  mode_ = kStarting;
  chars_ = chars;
  listener_ = listener;
  tag_ = tag;
  // Each slot starts pending, so every source is asked at least once. Without sources there are no
  // slots and the request finishes with no characters.
  slots_.assign(sources_.size(), Slot{true, nullptr, {}});
  if (!AskPending()) {
    SetStarted();
    return 1;
  }
  // When all sources answer at once, the return value tells the caller and the listener is not
  // called.
  Finish();
  return 0;
}

int SpellerNode::Advance(std::uint8_t ch, SpellerNode** child, NavJobCallback* listener, std::uintptr_t tag) {
  const auto cached = children_.find(ch);
  if (cached != children_.end()) {
    *child = cached->second.get();
    return 0;
  }
  *child = nullptr;
  mode_ = kAdvancing;
  ch_ = ch;
  child_ = child;
  listener_ = listener;
  tag_ = tag;
  const std::size_t n = sources_.size();
  // The first half holds the direct steps, the second half the steps to the next word's start.
  // With 3 sources, slot 4 is the word step of source 4 % 3 = 1.
  slots_.assign(2 * n, Slot{});
  for (std::size_t i = 0; i < n; ++i) {
    // A typed blank is taken by the in-memory tries only; the index tries skip blanks themselves.
    slots_[i].pending = ch != kBlank || sources_[i]->IsInMemory();
    slots_[n + i].pending = ch != kBlank;
  }
  if (!AskPending()) {
    SetStarted();
    return 1;
  }
  Finish();
  return 0;
}

bool SpellerNode::AskPending() {
  const std::size_t n = sources_.size();
  bool done = true;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (!slot.pending) continue;
    SpellerSource* source = sources_[i % std::max<std::size_t>(n, 1)];
    int r = SpellerSource::kDone;
    if (mode_ == kStarting) {
      slot.chars.clear();
      r = source->Start(slot.chars);
    } else if (i < n) {
      r = source->AdvanceChar(ch_, &slot.out);
    } else {
      r = source->AdvanceWord(ch_, &slot.out);
    }
    // Only a pending answer is asked again; a failure ends the slot with nothing.
    slot.pending = r == SpellerSource::kPending;
    // The loop goes on past a waiting source, so the others are still asked in the same step.
    if (slot.pending) done = false;
  }
  return done;
}

void SpellerNode::Step() {
  if (mode_ == kNone || IsDone()) return;
  if (AskPending()) {
    // Finish comes first so that the results are in place when the listener is told. Nothing is
    // touched after that call, so the listener may begin a new request.
    Finish();
    if (listener_ != nullptr) listener_->OnDataReady(0, tag_, 0);
  }
}

void SpellerNode::Restart() {
  mode_ = kNone;
  slots_.clear();
  SetStarted();
}

void SpellerNode::Finish() {
  if (mode_ == kStarting) {
    CollectNextChars();
  } else if (mode_ == kAdvancing) {
    CreateChild();
  }
  mode_ = kNone;
  slots_.clear();
  SetDone();
}

void SpellerNode::CollectNextChars() {
  nextChars_.clear();
  std::array<bool, 256> seen{};
  for (const Slot& slot : slots_) {
    for (const std::uint8_t c : slot.chars) {
      // Zero bytes are dropped and the first occurrence fixes the order: sources giving A, B and
      // B, C yield A, B, C.
      if (c == 0 || seen[c]) continue;
      seen[c] = true;
      nextChars_.push_back(c);
    }
  }
  // The caller's list is appended to; what it held before stays and is not checked for repeats.
  if (chars_ != nullptr) chars_->insert(chars_->end(), nextChars_.begin(), nextChars_.end());
}

void SpellerNode::CreateChild() {
  std::unique_ptr<SpellerNode> child;
  std::vector<SpellerSource*> reached;
  for (const Slot& slot : slots_) {
    // A source reached both directly and at the next word's start (BURGS towards BURG STARGARD)
    // joins the child once.
    if (slot.out != nullptr && std::find(reached.begin(), reached.end(), slot.out) == reached.end()) {
      reached.push_back(slot.out);
    }
  }
  if (!reached.empty()) {
    child = CreateChildNode();
    for (SpellerSource* s : reached) child->AddSource(s);
  } else if (ch_ == kBlank) {
    // A blank that no source takes is passed over.
    child = CreateChildNode();
    for (SpellerSource* s : sources_) child->AddSource(s);
  } else {
    child = std::make_unique<DeadEndNode>(this);
  }
  // Taken before the move empties child. The map owns the node, so the caller must not delete it.
  SpellerNode* raw = child.get();
  children_[ch_] = std::move(child);
  if (child_ != nullptr) *child_ = raw;
}

std::unique_ptr<SpellerNode> SpellerNode::CreateChildNode() { return std::make_unique<SpellerNode>(this); }

std::uint32_t SpellerNode::CountMatches() {
  std::uint32_t count = 0;
  for (SpellerSource* s : sources_) {
    count = AddCounts(count, s->CountMatches());
    if (count >= SpellerSource::kTooMany) break;
  }
  return count;
}

SpellerNode* SpellerNode::Back(bool) { return parent_; }

void SpellerNode::ListForcedChars(std::vector<std::uint8_t>& chars) const {
  // With several sources, a character forced in one need not be forced in another, so nothing is
  // listed.
  if (sources_.size() == 1) sources_.front()->AppendForcedChars(chars, false);
}

void SpellerNode::CollectHits(std::vector<SpellerHit>& hits) const {
  std::set<std::pair<const SpellerSource*, std::uint32_t>> seen;
  std::vector<SpellerHit> found;
  for (SpellerSource* s : sources_) s->CollectHits(found);
  for (const SpellerHit& hit : found) {
    if (seen.insert({hit.root, hit.key}).second) hits.push_back(hit);
  }
}

int DeadEndNode::Start(std::vector<std::uint8_t>*, NavJobCallback*, std::uintptr_t) {
  SetDone();
  return 0;
}

int DeadEndNode::Advance(std::uint8_t, SpellerNode** child, NavJobCallback*, std::uintptr_t) {
  ++extra_;
  *child = this;
  return 0;
}

// The character that led here is not counted, only those typed after it. With two more typed, two
// popping calls return this node and the third returns the parent.
SpellerNode* DeadEndNode::Back(bool pop) {
  if (extra_ == 0) return GetParent();
  if (pop) --extra_;
  return this;
}
