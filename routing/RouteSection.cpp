/*
 * Prints a route section as one line of text for logs, with its speed unit as the raw number.
 */
#include "routing/RouteSection.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const RouteSection& s) {
  return os << "RouteSection(" << s.firstSegment << ".." << s.lastSegment << ", country " << s.countryCode
            << ", key " << s.key << ", unit " << s.speedUnit << ", " << s.bounds << ")";
}
