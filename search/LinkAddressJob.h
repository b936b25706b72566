// The address of one road link as a route point: the street's name, its place (with the part it
// lies in), postcode and the area above, and the middle of the link. The link's name record gives
// the code pair (place record and part table entry) and the country; the first usable file whose
// copy of the country holds the place record answers. A link outside every place (no code pair)
// ends without a result.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/NavJob.h"
#include "search/CityRecordTask.h"
#include "search/MapObjectDetailJob.h"
#include "search/MapObjectNameJob.h"
#include "search/RecordFetchJob.h"

class RoutePoint;

class LinkAddressJob : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  // States: 2 naming, 3 choosing a file, 6 fetching the place record, 7 reading the areas above
  // and the link's geometry, 12 done.
  void Start(std::uint32_t linkId, MapDataServer* server, std::vector<RoutePoint*>* output);
  void Step() override;
  // Withdraws what is pending; no result follows.
  void Restart() override;

 private:
  void ChooseFile();
  void MakeRoutePoint();

  std::uint32_t linkId_ = 0;
  MapDataServer* server_ = nullptr;
  std::vector<RoutePoint*>* output_ = nullptr;
  MapObjectNameJob name_;
  MapObjectDetailJob detail_;
  RecordFetchJob fetch_;
  CityRecordTask areas_;
  std::uint32_t file_ = 0;
  std::uint16_t cityRecord_ = 0;
  std::uint16_t tableIndex_ = 0;
  std::uint8_t country_ = 0;
  const std::uint8_t* countryRecord_ = nullptr;
};
