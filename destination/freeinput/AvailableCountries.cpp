/*
 * Gathers country codes from the engine's route jobs into one sorted list.
 */
#include "destination/freeinput/AvailableCountries.h"

#include <cstdint>
#include <vector>

#include "navengine/NavEngineApi.h"
#include "navengine/ObjectIdMap.h"
#include "routing/request/RouteRequestManager.h"

void CollectAvailableCountries(NavEngineApi* engine, IntArray& numbers) {
  if (engine != nullptr) {
    ObjectIdMap jobs;
    engine->CollectRouteJobs(false, &jobs);
    MapPosition position = jobs.GetMap().GetStartPosition();
    while (position != nullptr) {
      std::int32_t id = 0;
      RouteJobBase* job = nullptr;
      jobs.GetMap().GetNextAssoc(position, id, job);
      auto* request = dynamic_cast<RouteRequestManager*>(job);
      // GetNextAssoc has already moved the position on, so skipping a job of another kind cannot
      // stall the loop.
      if (request == nullptr) continue;
      std::vector<std::uint16_t> codes;
      request->CollectCountryCodes(codes);
      for (std::uint16_t code : codes) numbers.Add(code);
    }
  }
  // Also orders what the caller had in the list: 49 before the call and 43, 49 collected give 43,
  // 49.
  numbers.SortUnique();
}
