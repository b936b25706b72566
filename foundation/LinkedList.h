// The doubly linked lists of the container family (PtrList, IntPairList). Nodes come from blocks of
// blockSize nodes (10 everywhere) and return to a free list; when the count falls to 0 every block
// is released. Each list has a built-in cursor for walking it: BeginIteration, then GetNext until
// it answers false (the value of that last call is used too).
#pragma once

#include <cstdint>
#include <new>

#include "foundation/BlockChain.h"
#include "foundation/ContainerBase.h"

template <typename T>
class LinkedList : public ContainerBase {
 public:
  struct Node {
    Node* next;
    Node* prev;
    T value;
  };

  explicit LinkedList(std::uintptr_t owner = 0, int blockSize = 10)
      : ContainerBase(owner), blockSize_(blockSize > 0 ? blockSize : 10) {}
  // A copy takes the source's owner word and block size and appends its values in order.
  LinkedList(const LinkedList& other) : ContainerBase(other.context_), blockSize_(other.blockSize_) {
    for (const Node* n = other.head_; n != nullptr; n = n->next) AddTail(n->value);
  }
  LinkedList& operator=(const LinkedList& other) {
    Assign(other);
    return *this;
  }
  ~LinkedList() override { RemoveAll(); }

  Node* AddHead(const T& value) {
    Node* node = NewNode();
    node->value = value;
    node->next = head_;
    if (head_ != nullptr) head_->prev = node;
    else tail_ = node;
    head_ = node;
    return node;
  }
  Node* AddTail(const T& value) {
    Node* node = NewNode();
    node->value = value;
    node->prev = tail_;
    if (tail_ != nullptr) tail_->next = node;
    else head_ = node;
    tail_ = node;
    return node;
  }
  // Remove and return the first or the last value; the list must not be empty.
  T RemoveHead() {
    const T value = head_->value;
    RemoveAt(head_);
    return value;
  }
  T RemoveTail() {
    const T value = tail_->value;
    RemoveAt(tail_);
    return value;
  }
  void RemoveAt(Node* node) {
    if (node == nullptr) return;
    if (node->prev != nullptr) node->prev->next = node->next;
    else head_ = node->next;
    if (node->next != nullptr) node->next->prev = node->prev;
    else tail_ = node->prev;
    if (cursorNext_ == node) cursorNext_ = node->next;
    if (cursorCurrent_ == node) cursorCurrent_ = nullptr;
    node->prev = nullptr;
    node->next = freeList_;
    freeList_ = node;
    if (--count_ == 0) RemoveAll();
  }
  // Forgets every node and releases every node block at once.
  void RemoveAll() {
    head_ = tail_ = nullptr;
    count_ = 0;
    freeList_ = nullptr;
    BlockChain::FreeChain(blocks_);
    blocks_ = nullptr;
    cursorCurrent_ = cursorNext_ = nullptr;
  }
  // The first node holding value after the node `after` (from the head when after is null).
  Node* Find(const T& value, Node* after = nullptr) const {
    for (Node* n = after != nullptr ? after->next : head_; n != nullptr; n = n->next) {
      if (n->value == value) return n;
    }
    return nullptr;
  }
  // Nothing happens when other is this list.
  void Assign(const LinkedList& other) {
    if (&other == this) return;
    context_ = other.context_;
    RemoveAll();
    for (const Node* n = other.head_; n != nullptr; n = n->next) AddTail(n->value);
  }

  bool IsEmpty() const { return count_ == 0; }
  int GetCount() const { return count_; }
  // Whether node blocks are allocated (none after the count fell to 0).
  bool HasNodeBlocks() const { return blocks_ != nullptr; }
  Node* GetHeadPosition() const { return head_; }
  Node* GetTailPosition() const { return tail_; }
  T& GetHead() { return head_->value; }
  T& GetTail() { return tail_->value; }
  // The value at position; position moves to the following node (null after the tail).
  T GetNextAt(Node*& position) const {
    const T value = position->value;
    position = position->next;
    return value;
  }

  bool BeginIteration() {
    cursorCurrent_ = nullptr;
    cursorNext_ = head_;
    return head_ != nullptr;
  }
  // Writes the value at the cursor and advances; true while a further node follows. Past the end it
  // answers false and leaves value unchanged.
  bool GetNext(T& value) {
    if (cursorNext_ == nullptr) return false;
    cursorCurrent_ = cursorNext_;
    cursorNext_ = cursorCurrent_->next;
    value = cursorCurrent_->value;
    return cursorNext_ != nullptr;
  }
  // Removes the node that GetNext returned last.
  void RemoveCurrent() {
    if (cursorCurrent_ != nullptr) RemoveAt(cursorCurrent_);
  }

 private:
  Node* NewNode() {
    if (freeList_ == nullptr) {
      BlockChain* block = BlockChain::Create(blocks_, blockSize_, sizeof(Node));
      auto* nodes = static_cast<Node*>(block->Data());
      for (int i = blockSize_ - 1; i >= 0; --i) {
        Node* node = new (&nodes[i]) Node{};
        node->next = freeList_;
        freeList_ = node;
      }
    }
    Node* node = freeList_;
    freeList_ = node->next;
    node->next = node->prev = nullptr;
    node->value = T{};
    ++count_;
    return node;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
  Node* freeList_ = nullptr;
  BlockChain* blocks_ = nullptr;
  int blockSize_;
  Node* cursorCurrent_ = nullptr;
  Node* cursorNext_ = nullptr;
};

struct IntPair {
  std::int32_t first = 0;
  std::int32_t second = 0;
  bool operator==(const IntPair&) const = default;
};

using PtrList = LinkedList<void*>;
using IntPairList = LinkedList<IntPair>;

extern template class LinkedList<void*>;
extern template class LinkedList<IntPair>;
