// The chain of raw memory blocks from which the hash maps and lists take their nodes: each block is a
// link to the next block followed by room for a number of elements. The owner keeps only the head
// and frees the chain as a whole.
#pragma once

#include <cstddef>

struct BlockChain {
  BlockChain* next;

  // The element storage behind the link.
  void* Data() { return this + 1; }

  // Allocates one block for count elements of elementSize bytes, links it in front of the chain
  // (head then points at it) and returns it.
  static BlockChain* Create(BlockChain*& head, int count, std::size_t elementSize);
  // Frees every block of the chain that starts at head.
  static void FreeChain(BlockChain* head);
};
