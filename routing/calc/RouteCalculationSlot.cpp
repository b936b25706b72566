/*
 * Queues requests as bare pointers in arrival order; lookups by id walk from the head and give
 * null when nothing matches, and removal only unlinks the entry, so the request object lives on
 * and the caller has to keep hold of the returned pointer.
 */
#include "routing/calc/RouteCalculationSlot.h"

#include <ostream>

RouteCalcRequest* RouteCalculationSlot::TakeFirst(bool remove) {
  if (requests_.empty()) return nullptr;
  RouteCalcRequest* r = requests_.front();
  if (remove) requests_.pop_front();
  return r;
}

RouteCalcRequest* RouteCalculationSlot::Find(std::int32_t id) const {
  for (RouteCalcRequest* r : requests_)
    if (r->id == id) return r;
  return nullptr;
}

RouteCalcRequest* RouteCalculationSlot::FindAndRemove(std::int32_t id) {
  for (auto it = requests_.begin(); it != requests_.end(); ++it) {
    if ((*it)->id == id) {
      RouteCalcRequest* r = *it;
      requests_.erase(it);
      return r;
    }
  }
  return nullptr;
}

// A request left at its default priority 5 goes to slot 3, as negative values do.
int RouteCalculationSlot::SlotIndexForPriority(int priority) {
  switch (priority) {
    case 0: return 0;
    case 2:
    case 3: return 1;
    case 1: return 2;
    default: return 3;
  }
}

std::ostream& operator<<(std::ostream& os, const RouteCalcRequest& r) {
  return os << "RouteCalcRequest{id=" << r.id << " priority=" << r.priority << (r.recalculation ? " recalculation" : "")
            << " type=" << r.calcType << "}";
}
