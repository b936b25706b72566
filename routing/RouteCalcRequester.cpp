/*
 * Formats a route's start-point record as text on a stream.
 */
#include "routing/RouteCalcRequester.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const RoutePointsHolder& holder) {
  os << "RoutePointsHolder{id=" << holder.id << " positions=[";
  // A space precedes each position except the first; an empty list prints "positions=[]".
  for (std::size_t i = 0; i < holder.positions.size(); ++i) os << (i ? " " : "") << holder.positions[i];
  return os << "] trailing=" << holder.trailing << "}";
}
