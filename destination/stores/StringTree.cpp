/*
 * Holds texts in a binary tree ordered without case, whose nodes can point at nodes of another
 * tree. Inserting and finding walk down by the same comparison, while collecting by prefix visits
 * the whole tree in order. Links own nothing, so a tree must outlast the use of links into it.
 */
#include "destination/stores/StringTree.h"

StringTree::Node::~Node() = default;

void StringTree::Node::AddLink(Node* other) {
  for (int i = 0; i < linkCount_; ++i) {
    if (GetLink(i) == other) return;
  }
  if (linkCount_ < kInlineLinks) {
    inlineLinks_[linkCount_] = other;
  } else {
    moreLinks_.Add(other);
  }
  ++linkCount_;
}

StringTree::Node* StringTree::Node::GetLink(int index) const {
  if (index < 0 || index >= linkCount_) return nullptr;
  // Index 9 reads moreLinks_[1], the place where AddLink put the tenth link.
  return index < kInlineLinks ? inlineLinks_[index] : static_cast<Node*>(moreLinks_[index - kInlineLinks]);
}

StringTree::~StringTree() { Delete(root_); }

void StringTree::Clear() {
  Delete(root_);
  root_ = nullptr;
}

void StringTree::Delete(Node* node) {
  // Iterative along the right spine: names from a sorted source grow the tree to the right.
  while (node != nullptr) {
    Delete(node->left_);
    // Read first, because it lives in the node deleted next.
    Node* right = node->right_;
    delete node;
    node = right;
  }
}

StringTree::Node* StringTree::Insert(const String& key) {
  // Points at the link itself, so one assignment serves both an empty tree and a new child.
  Node** slot = &root_;
  while (*slot != nullptr) {
    const int order = key.CompareNoCase((*slot)->key_);
    if (order == 0) return *slot;
    slot = order < 0 ? &(*slot)->left_ : &(*slot)->right_;
  }
  *slot = new Node(key);
  return *slot;
}

StringTree::Node* StringTree::Find(const String& key) const {
  Node* node = root_;
  while (node != nullptr) {
    const int order = key.CompareNoCase(node->key_);
    if (order == 0) return node;
    node = order < 0 ? node->left_ : node->right_;
  }
  return nullptr;
}

void StringTree::CollectPrefix(const String& prefix, PtrArray& nodes) const { Collect(root_, prefix, nodes); }

void StringTree::Collect(const Node* node, const String& prefix, PtrArray& nodes) {
  while (node != nullptr) {
    Collect(node->left_, prefix, nodes);
    // Compares only the prefix's length: "ber" takes "Bergen", and an empty prefix takes every
    // node.
    if (prefix.GetLength() == 0 || prefix.CompareNoCaseN(node->key_, prefix.GetLength()) == 0)
      nodes.Add(const_cast<Node*>(node));
    node = node->right_;
  }
}
