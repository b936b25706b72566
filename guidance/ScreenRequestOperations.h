// The route request's operations as the map and guidance screens call them. The screens' "cancel"
// and "stop" are not the request manager's operations of the same names: the screens cancel a
// request whose route is being calculated, and stop the guidance along a followed route.
#pragma once

#include <cstdint>

class RouteRequestManager;

namespace screen_readings {

// Cancel: stops the request's calculation and clears the snapshot's references to the request in
// progress and to the followed request, when the request is the one in progress (or none is). Once
// the request has succeeded or failed it has nothing left to stop, and nothing happens.
void CancelRequest(RouteRequestManager& request);
// Stop: ends guidance on the request's route. The route job is cancelled, so the follower drops the
// route at its next positions; the snapshot keeps the request as its last successful one, which the
// active-request read no longer answers once the route is gone.
void StopGuidance(RouteRequestManager& request);
// Event type 0 asks for an update of the route (nothing for the engine's requests); type 3
// recalculates around the traffic message with the given id (0: the next one on the route); type 4
// recalculates the route.
void SendRequestEvent(RouteRequestManager& request, std::int32_t type, std::int32_t value);
// The engine's requests offer no route updates.
inline std::uint8_t OffersRouteUpdates(const RouteRequestManager&) { return 0; }

}  // namespace screen_readings
