/*
 * Forwards the screens' operations to the request manager, where the names shift: cancelling calls
 * Stop, while stopping guidance calls ClearRoute.
 */
#include "guidance/ScreenRequestOperations.h"

#include "routing/request/RouteRequestManager.h"

namespace screen_readings {

void CancelRequest(RouteRequestManager& request) { request.Stop(); }

void StopGuidance(RouteRequestManager& request) { request.ClearRoute(); }

void SendRequestEvent(RouteRequestManager& request, std::int32_t type, std::int32_t value) {
  request.OnEvent(type, value);
}

}  // namespace screen_readings
