/*
 * Holds the POI categories as one tree of nodes per search type, beside shared tables of types and
 * category items that nodes refer to by id. Screens can address a node by a byte path, which
 * BuildPath writes and FindByPath follows. For a search, a node gathers the types below it and
 * merges their codes into a range list, optionally for one agent. The tree owns its roots and
 * items through raw pointers in maps, and each node owns its children.
 */
#include "mapview/PoiCategoryTree.h"

#include <new>
#include <string>

#include "foundation/SkinManager.h"
#include "platform/DebugOutput.h"

namespace {

// Deletes what every entry of an owning map points to, then empties the map.
template <class Value>
void DeleteAll(HashMap<std::int32_t, Value*, IntKeyTraits>& map) {
  MapPosition at = map.GetStartPosition();
  while (at != nullptr) {
    std::int32_t key = 0;
    Value* value = nullptr;
    map.GetNextAssoc(at, key, value);
    delete value;
  }
  map.RemoveAll();
}

}  // namespace

// Ids below 1 mean no text, such as the -1 stored for an empty name. Without a given skin manager
// the global one is used.
const char* PoiCategoryItem::GetText(SkinManager* skins) const {
  if (textId_ < 1) return nullptr;
  if (skins == nullptr) skins = SkinManager::Instance();
  return skins != nullptr ? skins->GetText(textId_) : nullptr;
}

PoiCategoryNode* PoiCategoryNode::GetChild(std::int32_t index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

std::int32_t PoiCategoryNode::IndexInParent(const PoiCategoryNode* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<std::int32_t>(i);
  }
  return 0;
}

const PoiCategoryItem* PoiCategoryNode::GetCategoryItem() const {
  return tree_ != nullptr ? tree_->FindCategoryItem(id_) : nullptr;
}

PoiCategoryNode* PoiCategoryNode::AddChild(std::int32_t id) {
  // The vector holds owning pointers, so a returned child keeps its address when later siblings
  // make the vector grow.
  children_.push_back(std::make_unique<PoiCategoryNode>(id, this, tree_));
  return children_.back().get();
}

// The recursion reaches the root first, which writes the search type, and each level then appends
// its index on the way back. The second child of a root's first child gives the search type, 0, 1:
// twelve bytes.
void PoiCategoryNode::BuildPath(ByteBlob& out) const {
  out.Assign(nullptr, 0);
  if (parent_ == nullptr) {
    std::int32_t searchType = 0;
    if (tree_ != nullptr && tree_->SearchTypeOf(this, searchType)) out.AppendInt32(searchType);
    return;
  }
  parent_->BuildPath(out);
  out.AppendInt32(parent_->IndexInParent(this));
}

void PoiCategoryNode::CollectTypeRanges(PoiTypeRangeList& out) const { Collect(nullptr, out); }

void PoiCategoryNode::CollectTypeRangesForAgent(std::int32_t agent, PoiTypeRangeList& out) const { Collect(&agent, out); }

void PoiCategoryNode::GatherTypes(PoiTypeTable& table, NamedIds& named, std::vector<const PoiType*>& types) const {
  // A node with type ids of its own answers for its whole branch; its children are visited only
  // when it has none.
  if (typeIds_.empty()) {
    for (const auto& child : children_) child->GatherTypes(table, named, types);
    return;
  }
  for (const std::int32_t id : typeIds_) {
    // The map is shared by the whole walk, so a type named in several categories is taken once.
    // Ids the table doesn't know are marked too but add nothing.
    bool& seen = named[id];
    if (seen) continue;
    seen = true;
    if (const PoiType* type = table.FindById(id)) types.push_back(type);
  }
}

void PoiCategoryNode::Collect(const std::int32_t* agent, PoiTypeRangeList& out) const {
  out.Clear();
  if (tree_ == nullptr) return;
  // The agent sits in the top byte: code 0x06000064 passes for agent 6. A null agent lets
  // everything through.
  auto carries = [agent](std::uint32_t code) { return agent == nullptr || (code >> 24) == static_cast<std::uint32_t>(*agent & 0xFF); };
  try {
    NamedIds named;
    named.GrowWithContents(true);
    std::vector<const PoiType*> types;
    GatherTypes(tree_->GetTypeTable(), named, types);
    for (const PoiType* type : types) {
      for (const PoiTypeRange& range : type->GetRanges().Ranges()) {
        if (carries(range.UpperCode()) && carries(range.LowerCode())) out.Add(range);
      }
      for (const PoiKey& key : type->GetCodes()) {
        // A single code becomes a range with equal ends, so that Merge can treat codes and ranges
        // alike.
        if (carries(key.code)) out.Add(RangeOf(key, key));
      }
    }
    out.Merge();
  } catch (const std::bad_alloc&) {
    // Drops the partial result, so the caller gets an empty list and not an arbitrary part of the
    // codes.
    out = PoiTypeRangeList();
    const std::string text = "POI category " + std::to_string(id_) +
                             ": its POI codes need more memory than the device has; the search gets none of them\n";
    const std::u16string wide(text.begin(), text.end());
    ce::OutputDebugStringW(wide.c_str());
  }
}

PoiCategoryNode* PoiCategoryTree::FindCategory(std::int32_t searchType) const {
  PoiCategoryNode* root = nullptr;
  return roots_.Lookup(searchType, root) ? root : nullptr;
}

PoiCategoryNode* PoiCategoryTree::RootOf(std::int32_t searchType) {
  // The reference points into the map, so assigning to it stores the new root. FindCategory, in
  // contrast, creates nothing.
  PoiCategoryNode*& root = roots_[searchType];
  if (root == nullptr) root = new PoiCategoryNode(-1, nullptr, this);
  return root;
}

void PoiCategoryTree::FillList(std::vector<std::int32_t>& out) const {
  out.clear();
  MapPosition at = roots_.GetStartPosition();
  while (at != nullptr) {
    std::int32_t searchType = 0;
    PoiCategoryNode* root = nullptr;
    roots_.GetNextAssoc(at, searchType, root);
    out.push_back(searchType);
  }
}

PoiCategoryNode* PoiCategoryTree::FindByPath(const ByteBlob& path) const {
  // A path holds the search type and then one child index per level, four bytes each, so it can't
  // be empty or end inside a number.
  if (path.Length() < 4 || path.Length() % 4 != 0) return nullptr;
  PoiCategoryNode* node = FindCategory(path.Int32At(0));
  for (std::size_t offset = 4; node != nullptr && offset < path.Length(); offset += 4) {
    // As unsigned, a negative index becomes huge (-1 is 4294967295), so the one comparison rejects
    // both directions.
    const auto index = static_cast<std::uint32_t>(path.Int32At(offset));
    if (index >= static_cast<std::uint32_t>(node->GetChildCount())) return nullptr;
    node = node->GetChild(static_cast<std::int32_t>(index));
  }
  return node;
}

bool PoiCategoryTree::SearchTypeOf(const PoiCategoryNode* root, std::int32_t& searchType) const {
  MapPosition at = roots_.GetStartPosition();
  while (at != nullptr) {
    std::int32_t key = 0;
    PoiCategoryNode* node = nullptr;
    roots_.GetNextAssoc(at, key, node);
    if (node == root) {
      searchType = key;
      return true;
    }
  }
  return false;
}

void PoiCategoryTree::SetCategoryItem(std::int32_t id, std::unique_ptr<PoiCategoryItem> item) {
  PoiCategoryItem*& slot = items_[id];
  // Frees the earlier item of this id, so the last one set wins and pointers from FindCategoryItem
  // to the old one become invalid.
  delete slot;
  slot = item.release();
}

const PoiCategoryItem* PoiCategoryTree::FindCategoryItem(std::int32_t id) const {
  PoiCategoryItem* item = nullptr;
  return items_.Lookup(id, item) ? item : nullptr;
}

// Nodes and items handed out earlier are deleted here, so callers must not keep pointers to them
// across this call.
void PoiCategoryTree::Clear() {
  types_.Clear();
  DeleteAll(roots_);
  DeleteAll(items_);
}
