// What the junction centre needs of the roundabout layer: the ring links it has seen, each with
// the ring node it touches. The roundabout layer (at its position in the context) implements it.
#pragma once

#include "foundation/HashMap.h"

class RingLinkSource {
 public:
  virtual ~RingLinkSource() = default;
  // Ring link -> ring node.
  virtual const IntMap& GetRingLinks() const = 0;
};
