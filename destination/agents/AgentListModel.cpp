/*
 * Turns a list line into a request id by counting through the map's entries in iteration order.
 */
#include "destination/agents/AgentListModel.h"

#include "routing/request/RouteRequestManager.h"

std::int32_t AgentListModel::GetRequestIdAt(int index) const {
  if (index < 0) return 0;
  const ObjectIdMap::Map& map = requests.GetMap();
  MapPosition position = map.GetStartPosition();
  for (int at = 0; position != nullptr; ++at) {
    std::int32_t id = 0;
    RouteJobBase* job = nullptr;
    map.GetNextAssoc(position, id, job);
    // An entry without a job still counts as a line, but gives 0.
    if (at == index) return job != nullptr ? job->GetId() : 0;
  }
  return 0;
}
