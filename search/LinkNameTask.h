// The name of one road link, as a POI without its own street text needs it: the element's first
// main name, else the first name of its label list, else its first typed name. One element scan
// request of the map-data server; a restart withdraws it.
#pragma once

#include <cstdint>

#include "engine/NavJob.h"
#include "search/MapObjectNameJob.h"

class LinkNameTask : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  void Start(std::uint32_t linkId, MapDataServer* server);
  void Step() override;
  void Restart() override;

  // After state 12: the link's name; null when the link has none or could not be read.
  const char* GetName() const;

 private:
  MapObjectNameJob request_;
};
