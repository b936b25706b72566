/*
 * Links raw blocks newest first and frees them without running element destructors.
 */
#include "foundation/BlockChain.h"

#include <new>

BlockChain* BlockChain::Create(BlockChain*& head, int count, std::size_t elementSize) {
  void* memory = ::operator new(sizeof(BlockChain) + static_cast<std::size_t>(count) * elementSize);
  auto* block = static_cast<BlockChain*>(memory);
  block->next = head;
  head = block;
  return block;
}

// The caller's head pointer is not reset and dangles afterwards.
void BlockChain::FreeChain(BlockChain* head) {
  while (head != nullptr) {
    BlockChain* next = head->next;
    ::operator delete(static_cast<void*>(head));
    head = next;
  }
}
