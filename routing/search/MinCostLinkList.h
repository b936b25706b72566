// The open structure of RouteSearchType1: one list of links; the cheapest (by its label) is
// found by a scan. Each link is listed once: a later improvement changes its label in place.
#pragma once

#include <cstdint>

#include "routing/search/SlotList.h"

class LinkExpander;

class MinCostLinkList {
 public:
  MinCostLinkList(LinkExpander* context, std::int32_t capacity, std::int32_t growth, MemoryPoolAdapter* allocator)
      : context_(context), list_(capacity, growth, allocator) {}

  bool Append(std::uint32_t link) { return list_.Append(link) != 0; }
  // Takes out the link of the lowest cost (the one nearer the head among equals). False when the
  // list is empty or a listed link's block is not registered.
  bool PopMin(std::uint32_t* link);
  void Reset() { list_.Reset(); }
  const SlotList& List() const { return list_; }

 private:
  LinkExpander* context_;
  SlotList list_;
};
