/*
 * Keeps request ids in a list: Take erases the id it finds, and Withdraw clears the list even
 * without a server.
 */
#include "guidance/junction/PendingRequests.h"

#include <algorithm>

#include "engine/mapserver/MapDataServer.h"

bool PendingRequests::Take(int requestId) {
  const auto found = std::find(ids_.begin(), ids_.end(), requestId);
  if (found == ids_.end()) return false;
  ids_.erase(found);
  return true;
}

void PendingRequests::Withdraw(MapDataServer* server) {
  if (server != nullptr) {
    for (int id : ids_) server->FinishRequest(id);
  }
  ids_.clear();
}
