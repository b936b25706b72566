/*
 * Walks the spellings of names one character at a time: a node's children are the characters that
 * may follow, its terminals the names that end there. A node over an index reads its record on
 * first use through Load, while an in-memory node starts loaded and grows through GetOrAddChild.
 * Each node owns its children, so the pointers handed out live no longer than the node that gave
 * them.
 */
#include "search/CharTrieNode.h"

#include "search/IndexListNode.h"
#include "search/IndexTreeNode.h"
#include "search/NameIndex.h"

namespace {
constexpr std::uint8_t kBlank = ' ';
}  // namespace

std::unique_ptr<SpellerSource> MakeIndexNode(SpellerSource* parent, std::uint8_t character, NameIndex* index,
                                             std::uint32_t offset) {
  switch (NameIndexRecord::KindAt(index->GetArea(), offset)) {
    case NameIndexRecord::kChar:
      // Not checked here, unlike the two kinds below: the record is read by the first Load, so
      // damage in it shows only then.
      return std::make_unique<CharTrieNode>(parent, character, index, offset);
    case NameIndexRecord::kList: {
      auto node = std::make_unique<IndexListNode>(parent, character, index, offset);
      if (!node->IsValid()) return nullptr;
      return node;
    }
    case NameIndexRecord::kLeaf: {
      auto node = std::make_unique<IndexTreeNode>(parent, index, offset);
      if (!node->IsValid()) return nullptr;
      node->SetChar(character);
      return node;
    }
    default:
      return nullptr;
  }
}

CharTrieNode::CharTrieNode(SpellerSource* parent, std::uint8_t character, NameIndex* index, std::uint32_t offset)
    : SpellerSource(parent, character, index), offset_(offset) {}

CharTrieNode::CharTrieNode() : SpellerSource(nullptr, 0, nullptr), loaded_(true) {}

CharTrieNode::~CharTrieNode() = default;

bool CharTrieNode::Load() {
  if (loaded_) return !damaged_;
  // Set before the read, so a damaged record is tried once and damaged_ answers from then on.
  loaded_ = true;
  // A node deeper than any name follows a cycle of the index: it has no children.
  std::vector<CharRecordEntry> entries;
  if (depth_ > kMaxDepth || !NameIndexRecord::ReadChars(index_->GetArea(), offset_, entries)) {
    damaged_ = true;
    return false;
  }
  for (const CharRecordEntry& e : entries) {
    std::unique_ptr<SpellerSource> child = MakeIndexNode(this, e.character, index_, e.child);
    // A child that cannot be made is dropped alone; the other entries stay usable.
    if (!child) continue;
    const bool leaf = dynamic_cast<IndexTreeNode*>(child.get()) != nullptr;
    if (e.character == 0 && leaf) {
      terminals_.push_back(std::move(child));
    } else if (e.character != 0 && !leaf) {
      children_.push_back(std::move(child));
    }
    // A leaf under a character other than 0, or a name end that is no leaf, belongs to no name.
  }
  return true;
}

SpellerSource* CharTrieNode::Child(std::uint8_t ch) {
  for (const auto& child : children_) {
    if (child->GetChar() == ch) return child.get();
  }
  return nullptr;
}

// Appends without removing duplicates: with children A and blank, in that order, and a
// CharTrieNode behind the blank that has A, chars gains A, blank, A.
int CharTrieNode::Start(std::vector<std::uint8_t>& chars) {
  if (!Load()) return kDone;
  SpellerSource* blank = nullptr;
  for (const auto& child : children_) {
    chars.push_back(child->GetChar());
    if (child->GetChar() == kBlank) blank = child.get();
  }
  // The characters after a blank are offered too: a blank need not be typed.
  return blank != nullptr ? blank->Start(chars) : kDone;
}

int CharTrieNode::AdvanceChar(std::uint8_t ch, SpellerSource** child) {
  *child = nullptr;
  if (!Load()) return kDone;
  // A direct child wins: after A, with both AB and A B in the index, B leads to AB, and the B
  // behind the blank is tried only when there is no AB.
  if (SpellerSource* direct = Child(ch)) {
    *child = direct;
    return kDone;
  }
  SpellerSource* blank = Child(kBlank);
  return blank != nullptr && ch != kBlank ? blank->AdvanceChar(ch, child) : kDone;
}

int CharTrieNode::AdvanceWord(std::uint8_t ch, SpellerSource** child) {
  *child = nullptr;
  if (!Load()) return kDone;
  SpellerSource* blank = Child(kBlank);
  if (blank == nullptr) return kDone;
  SpellerSource* after = nullptr;
  // Steps over a second blank where one follows; otherwise after stays null and ch is sought
  // behind the first. An answer other than kDone is handed on before after is used.
  const int r = blank->AdvanceChar(kBlank, &after);
  if (r != kDone) return r;
  return (after != nullptr ? after : blank)->AdvanceChar(ch, child);
}

std::uint32_t CharTrieNode::CountMatches(int depth) {
  if (depth > kMaxDepth || !Load()) return 0;
  std::uint32_t count = 0;
  for (const auto& t : terminals_) count = AddCounts(count, t->CountMatches(depth + 1));
  for (const auto& c : children_) {
    // Stops once the count reaches kTooMany, so the remaining subtrees are not loaded just to be
    // counted.
    if (count >= kTooMany) break;
    count = AddCounts(count, c->CountMatches(depth + 1));
  }
  return count;
}

// Gives only the names that end at this node; those further down are not visited.
void CharTrieNode::CollectHits(std::vector<SpellerHit>& hits) {
  if (!Load()) return;
  for (const auto& t : terminals_) t->CollectHits(hits);
}

// Follows the spelling while it leaves no choice: for the names ABC and ABD, the node of A without
// itself adds B and stops there, as B has two children.
void CharTrieNode::AppendForcedChars(std::vector<std::uint8_t>& chars, bool includeSelf) {
  if (includeSelf) chars.push_back(character_);
  // A name that ends here leaves the next character open.
  if (!Load() || !terminals_.empty() || children_.size() != 1 || chars.size() >= kMaxDepth) return;
  children_.front()->AppendForcedChars(chars, true);
}

void CharTrieNode::AppendChildren(std::vector<SpellerSource*>& children) {
  if (!Load()) return;
  for (const auto& child : children_) children.push_back(child.get());
}

CharTrieNode* CharTrieNode::GetOrAddChild(std::uint8_t ch) {
  // The cast relies on an in-memory trie, whose children are made below as CharTrieNode; an index
  // node may hold other kinds.
  if (SpellerSource* existing = Child(ch)) return static_cast<CharTrieNode*>(existing);
  auto node = std::make_unique<CharTrieNode>();
  node->parent_ = this;
  node->character_ = ch;
  node->depth_ = depth_ + 1;
  CharTrieNode* raw = node.get();
  children_.push_back(std::move(node));
  return raw;
}
