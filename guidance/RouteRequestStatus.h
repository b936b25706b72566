// The state of one route request as the screens see it: one record per request slot in the
// guidance snapshot, written by the route request manager inside an update bracket.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/OwnedItemArray.h"
#include "routing/DestinationList.h"
#include "routing/DestinationRecord.h"

class RouteRequestStatus {
 public:
  RouteRequestStatus() = default;
  virtual ~RouteRequestStatus() = default;
  RouteRequestStatus(const RouteRequestStatus&) = delete;
  RouteRequestStatus& operator=(const RouteRequestStatus&) = delete;

  // Copies every field, the destination list record by record and the destination by value.
  // Nothing happens when other is this record.
  //
  // All fields, including `spare` and `serviceRequestType`: the slot's record is the screens' only
  // view of the request, and a copy that kept two fields of the previous request would show them
  // a stale service request type.
  void Assign(const RouteRequestStatus& other);

  // 0 idle, 1 in progress, 2 one destination found, 3 several candidates, 4 and 6 end states,
  // 5 failed.
  std::int32_t state = 0;
  // The step while in progress: 1 waiting for confirmation, 2 service request started, 3 waiting
  // for the service, 4 resolving destinations, 5 calculating, 6 route handed to guidance, 7 service
  // finished.
  std::int32_t code = 0;
  std::uint8_t progress = 0;        // percent
  std::int8_t confirmService = 0;   // the service's second confirmation
  std::int8_t confirmFirst = 0;     // the request waits in step 1 for the go-ahead
  std::int32_t resultCode = 0;      // of a failed request: 191, 211, 801, 900, 901, ...
  std::int32_t rawServiceCode = 0;  // the online service's own error code
  std::int8_t hint = 0;
  std::int32_t retryCounter = 0;
  std::int32_t calcMode = 0;        // service request class; 2 and 3 never post progress notices
  std::int32_t kind = 0;            // request type: 1 one destination, 2 online service, 3 destination list
  std::uint8_t spare = 0;
  DestinationList destinations;     // candidates or the destinations of the route
  DestinationRecord destination;    // the current destination
  std::int32_t serviceRequestType = 0;
};

// The snapshot's owning list of status records.
using RouteRequestStatusList = OwnedItemArray<RouteRequestStatus>;

std::ostream& operator<<(std::ostream& os, const RouteRequestStatus& status);
