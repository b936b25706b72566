// The store's index: message id to message, a hash map of the container family (bucket =
// (id >> 4) mod bucket count, new ids at the head of their bucket, nodes in blocks of 10). Its
// built-in iteration (BeginIteration, GetNext until false, the entry of that last call included)
// reads the next node before it hands out the current one, so the current entry may be removed.
#pragma once

#include <cstdint>

#include "foundation/HashMap.h"

class TrafficMessage;

class TrafficMessageMap : public HashMap<std::int32_t, TrafficMessage*, IntKeyTraits> {
 public:
  TrafficMessageMap() : HashMap(0, 10) {}
};
