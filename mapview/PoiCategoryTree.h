// The POI categories of the POI category file: the items the screens show (a text and an icon per
// category id), one search tree per kind of POI search (1 by name, 2 proximity), and the table of
// POI types the trees' leaves name by id. A node is named persistently by its path: the search
// type, then its position among its parent's children at each level below the root. The trees are
// read and written only on the user-interface thread; the type table has a lock of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/HashMap.h"
#include "mapview/ByteBlob.h"
#include "mapview/PoiKey.h"
#include "mapview/PoiTypeTable.h"

class PoiCategoryTree;
class SkinManager;

class PoiCategoryItem {
 public:
  PoiCategoryItem(std::int32_t icon, std::int32_t textId) : icon_(icon), textId_(textId) {}
  // The skin text of the item's text id (the application's skin manager when null); null for a
  // text id below 1.
  const char* GetText(SkinManager* skins = nullptr) const;
  std::int32_t GetIcon() const { return icon_; }
  std::int32_t GetTextId() const { return textId_; }

 private:
  std::int32_t icon_;
  std::int32_t textId_;
};

class PoiCategoryNode {
 public:
  PoiCategoryNode(std::int32_t id, PoiCategoryNode* parent, PoiCategoryTree* tree) : id_(id), parent_(parent), tree_(tree) {}
  PoiCategoryNode(const PoiCategoryNode&) = delete;
  PoiCategoryNode& operator=(const PoiCategoryNode&) = delete;

  std::int32_t GetId() const { return id_; }
  PoiCategoryNode* GetParent() const { return parent_; }
  std::int32_t GetChildCount() const { return static_cast<std::int32_t>(children_.size()); }
  // Null for an index outside the children.
  PoiCategoryNode* GetChild(std::int32_t index) const;
  bool HasChildren() const { return !children_.empty(); }
  // The node's position among this node's children; 0 when it is not one of them.
  std::int32_t IndexInParent(const PoiCategoryNode* child) const;
  const std::vector<std::int32_t>& GetTypeIds() const { return typeIds_; }
  // The category item of the node's id; null when none (a root has none).
  const PoiCategoryItem* GetCategoryItem() const;

  // Appends a child and gives it.
  PoiCategoryNode* AddChild(std::int32_t id);
  void AddTypeId(std::int32_t id) { typeIds_.push_back(id); }

  // Writes the node's path into the blob (emptied first).
  void BuildPath(ByteBlob& out) const;
  // The code ranges a search for this category gets, merged: those of its own types (their ranges,
  // then their single codes) when it names any, else those of its children, each by this rule. A
  // type named again, here or by another node below, adds nothing: its codes are in already, so
  // the work and the memory go with the distinct types, however often a file names them. Without
  // the memory for them the list stays empty, and the log says so.
  void CollectTypeRanges(PoiTypeRangeList& out) const;
  // As CollectTypeRanges, taking only ranges both of whose codes carry the agent, and codes of it.
  void CollectTypeRangesForAgent(std::int32_t agent, PoiTypeRangeList& out) const;

 private:
  // The type ids met so far.
  using NamedIds = HashMap<std::int32_t, bool, IntKeyTraits>;

  void Collect(const std::int32_t* agent, PoiTypeRangeList& out) const;
  // Appends the types this node's search covers, each once, in the order of their first mention.
  void GatherTypes(PoiTypeTable& table, NamedIds& named, std::vector<const PoiType*>& types) const;

  std::int32_t id_;
  PoiCategoryNode* parent_;
  PoiCategoryTree* tree_;
  std::vector<std::unique_ptr<PoiCategoryNode>> children_;
  std::vector<std::int32_t> typeIds_;
};

class PoiCategoryTree {
 public:
  static constexpr std::int32_t kSearchByName = 1;
  static constexpr std::int32_t kProximitySearch = 2;

  // The file may give any number of category items.
  PoiCategoryTree() { items_.GrowWithContents(true); }
  PoiCategoryTree(const PoiCategoryTree&) = delete;
  PoiCategoryTree& operator=(const PoiCategoryTree&) = delete;
  ~PoiCategoryTree() { Clear(); }

  // The root of a search type; null when the file gave none.
  PoiCategoryNode* FindCategory(std::int32_t searchType) const;
  // The root of a search type, made (id -1) when there is none yet.
  PoiCategoryNode* RootOf(std::int32_t searchType);
  // The search types present, in the root map's walk (buckets in order, the newest key first).
  void FillList(std::vector<std::int32_t>& out) const;
  // The node a path names; null for a length that is no positive multiple of 4, an unknown search
  // type or a position outside its parent's children.
  PoiCategoryNode* FindByPath(const ByteBlob& path) const;
  // The search type a root is kept under; false for a node that is no root here.
  bool SearchTypeOf(const PoiCategoryNode* root, std::int32_t& searchType) const;

  // Replaces an item under the same id.
  void SetCategoryItem(std::int32_t id, std::unique_ptr<PoiCategoryItem> item);
  const PoiCategoryItem* FindCategoryItem(std::int32_t id) const;

  PoiTypeTable& GetTypeTable() { return types_; }
  // Deletes the types, the trees and the items.
  void Clear();

 private:
  using ItemMap = HashMap<std::int32_t, PoiCategoryItem*, IntKeyTraits>;
  using RootMap = HashMap<std::int32_t, PoiCategoryNode*, IntKeyTraits>;

  ItemMap items_;
  RootMap roots_;
  PoiTypeTable types_;
};
