// The route requests the destination controller offers for one destination, and the user's
// choice among them. The controller fills the requests when it chooses a request; the choice
// survives the list screen, so that reopening it shows the earlier one.
#pragma once

#include <cstdint>

#include "navengine/ObjectIdMap.h"

class AgentListModel {
 public:
  AgentListModel() = default;
  virtual ~AgentListModel() = default;
  AgentListModel(const AgentListModel&) = delete;
  AgentListModel& operator=(const AgentListModel&) = delete;

  // The id of the request at that position of the map's iteration order (the order the list
  // shows them in); 0 for a negative index or one past the last request.
  std::int32_t GetRequestIdAt(int index) const;

  // The selected line of the list; -1 when the list had no line to select.
  std::int32_t selectedIndex = 0;
  // The offered requests by id (not owned).
  ObjectIdMap requests;
  // The id of the selected line's request; 0 when none is selected.
  std::int32_t selectedRequestId = 0;
};
