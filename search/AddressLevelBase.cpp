/*
 * Takes a typed text through speller nodes, one stored operation at a time. An operation keeps its
 * arguments in members and goes to Dispatch, which builds a missing root and then runs it. When a
 * node answers 1, Wait remembers the node and the call returns; Step later steps it, OnDataReady
 * records the reported tag, and OnNodeResult finishes or continues the work. text_ and current_
 * must move together, so that the node stands for the characters typed since the last word
 * restart.
 */
#include "search/AddressLevelBase.h"

#include <algorithm>

#include "foundation/LetterFolding.h"
#include "search/MultiMapLevelRoot.h"
#include "search/SpellerNode.h"

namespace {
// Ends a word: mode 1 turns separators into it, and EndsCompleteWord looks for it among the
// characters that may follow.
constexpr std::uint8_t kBlank = ' ';
}  // namespace

AddressLevelBase::AddressLevelBase(int separatorMode, MapDataServer* server) : separatorMode_(separatorMode) {
  NavJob::Start(server);
  // State 0, as the root cannot be built yet: BuildRoot is pure virtual and must not be called
  // from this constructor.
  SetIdle();
}

AddressLevelBase::~AddressLevelBase() {
  // Nodes and their sources go before the matches that point into them.
  matches_.clear();
  space_.Clear();
  current_ = nullptr;
  root_.reset();
}

std::uint8_t AddressLevelBase::MapChar(std::uint8_t c) const {
  // In Latin-1 capitals lie 0x20 below their small letters: 0xE4 becomes 0xC4. 0xF7 is skipped
  // because it is the division sign, and 0xDF and 0xFF because they have no capital there.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE)) c = static_cast<std::uint8_t>(c - 0x20);
  if (separatorMode_ == 1 && GetLetterGroup(c, 0) == 0) c = kBlank;
  return c;
}

void AddressLevelBase::SetRoot(std::unique_ptr<SpellerNode> root) {
  root_ = std::move(root);
  current_ = root_.get();
}

int AddressLevelBase::StartLevelRoot(std::unique_ptr<MultiMapLevelRoot> root) {
  // The pointer is taken before the move, and the root is stored before it starts, so that
  // Dispatch can wait on root_ if the answer is 1.
  MultiMapLevelRoot* raw = root.get();
  SetRoot(std::move(root));
  return raw->StartSearch(context_, GetServer(), this, kRootReady, wake_, wakeValue_);
}

// ---- Operations: stored, then carried out once the root exists.

void AddressLevelBase::TypeChar(std::uint8_t c) {
  operation_ = kTypeChar;
  char_ = c;
  Dispatch();
}

void AddressLevelBase::DeleteChar() {
  operation_ = kDeleteChar;
  Dispatch();
}

void AddressLevelBase::SetText(const char* text) {
  operation_ = kSetText;
  feed_.clear();
  // Characters are mapped here, so Feed can type feed_ as it stands. With at most 99 of them and
  // an emptied text, Append has room for each.
  for (const char* p = text; p != nullptr && *p != 0 && feed_.size() < static_cast<std::size_t>(kMaxText); ++p) {
    feed_.push_back(static_cast<char>(MapChar(static_cast<std::uint8_t>(*p))));
  }
  Dispatch();
}

void AddressLevelBase::ListNextChars(std::vector<std::uint8_t>* list) {
  operation_ = kListNextChars;
  nextChars_ = list;
  Dispatch();
}

void AddressLevelBase::CountMatches(int* out) {
  operation_ = kCountMatches;
  countOut_ = out;
  Dispatch();
}

void AddressLevelBase::FetchItems(DestinationList* list, int first, int last) {
  operation_ = kFetchItems;
  items_ = list;
  first_ = first;
  // Kept as a start and a length: first 20 and last 30 give 10 items, 20 to 29.
  count_ = last - first;
  Dispatch();
}

// Runs twice for an operation that must wait for its root: the first call builds it and waits, and
// kRootReady calls again with the stored arguments still unchanged.
void AddressLevelBase::Dispatch() {
  if (!root_) {
    if (BuildRoot() == 1) {
      Wait(root_.get());
      return;
    }
  }
  SetStarted();
  switch (operation_) {
    case kTypeChar:
      DoTypeChar();
      break;
    case kDeleteChar:
      DoDeleteChar();
      break;
    case kSetText:
      current_ = root_.get();
      length_ = 0;
      text_[0] = 0;
      prefix_.clear();
      feedAt_ = 0;
      Feed();
      break;
    case kListNextChars:
      DoListNextChars();
      break;
    case kCountMatches: {
      // The same choice of node as in DoFetchItems, so the count and the pages refer to the same
      // matches.
      SpellerNode* node = HasCompleteMatch(current_) ? root_.get() : current_;
      if (countOut_ != nullptr) *countOut_ = static_cast<int>(node->CountMatches());
      FinishOperation();
      break;
    }
    case kFetchItems:
      DoFetchItems();
      break;
    default:
      FinishOperation();
      break;
  }
}

void AddressLevelBase::Wait(SpellerNode* node) {
  waitingFor_ = node;
  // Tags are never negative, so -1 means that nothing has been reported yet.
  report_ = -1;
  SetStep2();
}

void AddressLevelBase::OnDataReady(std::uintptr_t, std::uintptr_t tag, std::uintptr_t) {
  report_ = static_cast<int>(tag);
}

void AddressLevelBase::Step() {
  if (IsStep2()) {
    if (waitingFor_ == nullptr) return;
    waitingFor_->Step();
    if (report_ < 0) return;
    const int tag = report_;
    report_ = -1;
    // Cleared before OnNodeResult, which may start the next wait and set it again.
    waitingFor_ = nullptr;
    OnNodeResult(tag);
  } else if (IsStep3()) {
    SetStarted();
    BuildItems(matches_, items_, first_, count_);
    if (saved_ != nullptr) current_ = saved_;
    saved_ = nullptr;
    // BuildItems may have moved on to states 4 to 9; the level then calls FinishOperation itself
    // when its own steps are through.
    if (IsStarted()) FinishOperation();
  } else if (GetState() >= kStep4 && GetState() <= kStep9) {
    RunOwnSteps();
  }
}

void AddressLevelBase::OnNodeResult(int tag) {
  SetStarted();
  switch (tag) {
    case kRootReady:
      // The stored operation, as if the root had been there.
      Dispatch();
      break;
    case kTypeChar:
      current_ = advanced_;
      Append(char_);
      FinishOperation();
      break;
    case kSetText:
      current_ = advanced_;
      // Feed stopped with feedAt_ still on the character it was waiting for, so that one is
      // appended and passed before the rest is fed.
      Append(static_cast<std::uint8_t>(feed_[feedAt_++]));
      Feed();
      break;
    case kListNextChars:
      if (saved_ != nullptr) current_ = saved_;
      saved_ = nullptr;
      FinishOperation();
      break;
    case kCollected:
      SetStep3();
      break;
    default:
      FinishOperation();
      break;
  }
}

void AddressLevelBase::DoTypeChar() {
  // The text is full: the character is neither kept nor typed.
  if (length_ >= kMaxText) {
    FinishOperation();
    return;
  }
  // Stored back in char_, because after a wait OnNodeResult appends the character from there.
  char_ = MapChar(char_);
  ApplyWordRule();
  // A member and not a local, as the node may fill it only after this call has returned.
  advanced_ = nullptr;
  if (current_->Advance(char_, &advanced_, this, kTypeChar) == 1) {
    Wait(current_);
    return;
  }
  current_ = advanced_;
  Append(char_);
  FinishOperation();
}

void AddressLevelBase::DoDeleteChar() {
  // Without a parent node, both the node and the text stay as they are.
  if (SpellerNode* parent = current_->Back(true)) {
    current_ = parent;
    if (length_ > 0) text_[--length_] = 0;
  }
  if (current_ == root_.get() && root_->AllowsWordRestart() && !prefix_.empty()) {
    // Back over the first letter of a word: the words before it are typed again.
    feed_ = prefix_.substr(0, kMaxText);
    prefix_.clear();
    length_ = 0;
    text_[0] = 0;
    feedAt_ = 0;
    Feed();
    return;
  }
  FinishOperation();
}

void AddressLevelBase::Feed() {
  while (feedAt_ < feed_.size()) {
    ApplyWordRule();
    advanced_ = nullptr;
    if (current_->Advance(static_cast<std::uint8_t>(feed_[feedAt_]), &advanced_, this, kSetText) == 1) {
      Wait(current_);
      return;
    }
    current_ = advanced_;
    Append(static_cast<std::uint8_t>(feed_[feedAt_++]));
  }
  FinishOperation();
}

void AddressLevelBase::DoListNextChars() {
  // The move to the root lasts only for the listing. After a complete word the next character is
  // looked up from there, but the level itself still stands at the word's end.
  saved_ = current_;
  if (EndsCompleteWord(current_)) current_ = root_.get();
  if (current_->Start(nextChars_, this, kListNextChars) == 1) {
    Wait(current_);
    return;
  }
  current_ = saved_;
  saved_ = nullptr;
  FinishOperation();
}

void AddressLevelBase::DoFetchItems() {
  matches_.clear();
  space_.Clear();
  auto* task = dynamic_cast<MultiMapSearchTask*>(HasCompleteMatch(current_) ? root_.get() : current_);
  // A dead end, or a page that asks for nothing, has no matches.
  if (task != nullptr && count_ > 0 && first_ >= 0) {
    saved_ = current_;
    current_ = task;
    const std::size_t limit = static_cast<std::size_t>(first_) + static_cast<std::size_t>(count_);
    if (task->CollectItems(matches_, space_, limit, this, kCollected) == 1) {
      Wait(task);
      return;
    }
    current_ = saved_;
    saved_ = nullptr;
  }
  BuildItems(matches_, items_, first_, count_);
  if (IsStarted()) FinishOperation();
}

void AddressLevelBase::StoreText(const char* text) {
  length_ = 0;
  for (const char* p = text; p != nullptr && *p != 0 && length_ < kMaxText; ++p) text_[length_++] = *p;
  text_[length_] = 0;
}

void AddressLevelBase::Append(std::uint8_t c) {
  if (length_ >= kMaxText) return;
  text_[length_++] = static_cast<char>(c);
  text_[length_] = 0;
}

// Starts the next word at the root. With "BAD" typed and complete, prefix_ becomes "BAD" and text_
// is emptied, so prefix_ followed by text_ is still all that was typed. DoDeleteChar relies on
// this when it feeds the prefix again.
void AddressLevelBase::ApplyWordRule() {
  if (current_ == root_.get() || !root_->AllowsWordRestart() || root_->GetSources().empty()) return;
  if (!EndsCompleteWord(current_)) return;
  prefix_.append(text_, static_cast<std::size_t>(length_));
  length_ = 0;
  text_[0] = 0;
  current_ = root_.get();
}

// A complete source counts if nothing or a blank may follow; if only letters may, the word can
// still grow and the next source is tried. One that goes on with a blank is added to the root,
// once, so that the search from there can continue it.
bool AddressLevelBase::EndsCompleteWord(SpellerNode* node) {
  if (node == nullptr || node == root_.get()) return false;
  for (SpellerSource* source : node->GetSources()) {
    if (!source->IsWordComplete()) continue;
    std::vector<std::uint8_t> next;
    source->Start(next);
    if (next.empty()) return true;
    if (std::find(next.begin(), next.end(), kBlank) != next.end()) {
      const auto& rootSources = root_->GetSources();
      if (std::find(rootSources.begin(), rootSources.end(), source) == rootSources.end()) root_->AddSource(source);
      return true;
    }
  }
  return false;
}

bool AddressLevelBase::HasCompleteMatch(const SpellerNode* node) {
  if (node == nullptr) return false;
  for (const SpellerSource* source : node->GetSources()) {
    if (source->IsWordComplete()) return true;
  }
  return false;
}

void AddressLevelBase::FinishOperation() {
  ClearOperation();
  SetDone();
}

void AddressLevelBase::ClearOperation() {
  operation_ = kNoOperation;
  nextChars_ = nullptr;
  countOut_ = nullptr;
  items_ = nullptr;
  waitingFor_ = nullptr;
  report_ = -1;
}

// The waiting node is cancelled before ClearOperation forgets it. Text already typed is kept, so a
// cancelled SetText leaves the characters fed so far.
void AddressLevelBase::Restart() {
  const auto* levelRoot = dynamic_cast<const MultiMapSearchTask*>(root_.get());
  const bool openingRoot = IsStep2() && levelRoot != nullptr && levelRoot->IsOpening();
  if (IsStep2() && waitingFor_ != nullptr) waitingFor_->Restart();
  if (saved_ != nullptr) current_ = saved_;
  saved_ = nullptr;
  CancelItems();
  ClearOperation();
  matches_.clear();
  space_.Clear();
  if (openingRoot || !root_) {
    // A root cancelled while its indexes were opening would search fewer of them for good.
    current_ = nullptr;
    root_.reset();
    SetIdle();
    return;
  }
  SetDone();
}

void AddressLevelBase::Reset() {
  // Comes first, so that a node still waiting is cancelled before the root is destroyed.
  Restart();
  matches_.clear();
  space_.Clear();
  current_ = nullptr;
  root_.reset();
  length_ = 0;
  text_[0] = 0;
  // Words typed before a reset do not come back.
  prefix_.clear();
  extended_.clear();
  SetIdle();
}

void AddressLevelBase::ListExtendedChars() {
  extended_.clear();
  if (current_ != nullptr) current_->ListForcedChars(extended_);
}

int AddressLevelBase::PageSize(int matches, int first, int count) {
  if (first < 0) return 0;
  // With 250 matches, first 200 and count 80 this gives 50; with first 300 the difference is -50
  // and the page is empty.
  return std::max(0, std::min({count, matches - first, kMaxPageItems}));
}
