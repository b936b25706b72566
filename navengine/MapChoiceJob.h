// The engine's job with id 0: it takes the on-board map the user confirmed (the identification
// in the map file's header) and makes it the map the engine opens at its next start. It is not
// a route request, so it stays out of the route-job map that the screens walk for requests.
#pragma once

#include <cstdint>

#include "routing/request/RouteRequestManager.h"

class MapFileSet;

class MapChoiceJob : public RouteJobBase {
 public:
  static constexpr std::int32_t kId = 0;

  explicit MapChoiceJob(MapFileSet* files) : files_(files) {}
  std::int32_t GetId() const override { return kId; }
  // Kept, and handed to the map file set; a text no file carries changes nothing at the next start.
  void SetMapReference(const char* reference) override;

 private:
  MapFileSet* files_;
};
