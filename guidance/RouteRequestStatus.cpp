/*
 * Copies one request's status onto another record and prints a short form of it, with the
 * destination list reduced to its count.
 */
#include "guidance/RouteRequestStatus.h"

#include <ostream>

// The copy operations are deleted, so this list is written by hand: a field added to the class
// must be added here too, or the target keeps its previous value.
void RouteRequestStatus::Assign(const RouteRequestStatus& other) {
  if (&other == this) return;
  state = other.state;
  code = other.code;
  progress = other.progress;
  confirmService = other.confirmService;
  confirmFirst = other.confirmFirst;
  resultCode = other.resultCode;
  rawServiceCode = other.rawServiceCode;
  hint = other.hint;
  retryCounter = other.retryCounter;
  calcMode = other.calcMode;
  kind = other.kind;
  spare = other.spare;
  destinations.AssignFrom(other.destinations);
  destination = other.destination;
  serviceRequestType = other.serviceRequestType;
}

std::ostream& operator<<(std::ostream& os, const RouteRequestStatus& status) {
  // progress is cast because it is a std::uint8_t: 65 percent would otherwise print as the letter
  // A.
  return os << "RouteRequestStatus{state=" << status.state << " code=" << status.code
            << " progress=" << static_cast<int>(status.progress) << " result=" << status.resultCode
            << " raw=" << status.rawServiceCode << " calcMode=" << status.calcMode << " kind=" << status.kind
            << " serviceType=" << status.serviceRequestType << " destinations=" << status.destinations.GetCount()
            << "}";
}
