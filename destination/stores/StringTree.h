// An unbalanced binary search tree of texts ordered without case (String::CompareNoCase). Each
// node can be linked to nodes of another tree: the contacts index links a city to its streets and
// a street to its cities. The tree owns its nodes.
#pragma once

#include "foundation/GrowableArray.h"
#include "foundation/String.h"

class StringTree {
 public:
  class Node {
   public:
    explicit Node(const String& key) : key_(key) {}
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const String& GetKey() const { return key_; }
    // Links this node to a node of the other tree, once.
    void AddLink(Node* other);
    int GetLinkCount() const { return linkCount_; }
    Node* GetLink(int index) const;

   private:
    friend class StringTree;
    static constexpr int kInlineLinks = 8;
    String key_;
    Node* left_ = nullptr;
    Node* right_ = nullptr;
    Node* inlineLinks_[kInlineLinks] = {};
    PtrArray moreLinks_;  // links beyond the first eight
    int linkCount_ = 0;
  };

  StringTree() = default;
  ~StringTree();
  StringTree(const StringTree&) = delete;
  StringTree& operator=(const StringTree&) = delete;

  // The node of the key, made when missing.
  Node* Insert(const String& key);
  // The node whose key equals the text without case; null when there is none.
  Node* Find(const String& key) const;
  bool IsEmpty() const { return root_ == nullptr; }
  // Deletes every node.
  void Clear();
  // The nodes whose keys begin with the prefix (case ignored), in tree order.
  void CollectPrefix(const String& prefix, PtrArray& nodes) const;

 private:
  static void Delete(Node* node);
  static void Collect(const Node* node, const String& prefix, PtrArray& nodes);

  Node* root_ = nullptr;
};
