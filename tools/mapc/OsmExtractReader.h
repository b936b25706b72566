// Reads OpenStreetMap extracts (.osm, .osm.bz2, .osm.pbf, through libosmium) into the compiler's
// RoadNetwork: roads with their attributes and names, POIs from tagged nodes and ways, overview
// areas from closed ways and multipolygons, and countries from admin_level 2 boundaries and the
// addr:country tags. Objects that several inputs share are taken once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/mapc/RoadNetwork.h"

class OsmExtractReader {
 public:
  // Called now and then with a short progress text.
  using Progress = std::function<void(const std::string&)>;

  // False with Error() when an input cannot be read or holds no OpenStreetMap data.
  bool Read(const std::vector<std::string>& paths, RoadNetwork& network, const Progress& progress = {});
  const std::string& Error() const { return error_; }

 private:
  std::string error_;
};
