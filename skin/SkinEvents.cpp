/*
 * Writes an event's name, type and source element to a stream.
 */
#include "skin/SkinEvents.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const SEV_EVENT& event) {
  return out << event.name << " (type " << event.type << ", element " << event.sourceElement << ")";
}
