// Small OpenStreetMap files written by tests: nodes on a grid of 0.001 degrees (about 66 m east and
// 111 m north near 53.5 N), ways over them, optional relations and a <bounds> element.
//
//   OsmFixture osm;
//   osm.Node(1, 0, 0);                 // id, row, column
//   osm.Node(2, 0, 1, {{"amenity", "fuel"}});
//   osm.Way(10, {1, 2}, {{"highway", "residential"}});
//   const std::string path = osm.Write("roads.osm");
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/MapPoint.h"

class OsmFixture {
 public:
  using Tags = std::vector<std::pair<std::string, std::string>>;

  OsmFixture();
  ~OsmFixture();

  static constexpr double kLat = 53.5;
  static constexpr double kLon = 13.2;
  static constexpr double kStep = 0.001;

  void Node(std::int64_t id, double row, double column, const Tags& tags = {});
  void Way(std::int64_t id, const std::vector<std::int64_t>& nodes, const Tags& tags);
  // Members are ways with roles.
  void Relation(std::int64_t id, const std::vector<std::pair<std::int64_t, std::string>>& ways, const Tags& tags);
  // Members of any type ("node", "way", "relation") with roles.
  struct Member {
    std::string type;
    std::int64_t ref;
    std::string role;
  };
  void RelationOf(std::int64_t id, const std::vector<Member>& members, const Tags& tags);
  void Bounds(double minLat, double minLon, double maxLat, double maxLon);

  // Writes the file (sorted as OpenStreetMap files are) into the fixture's folder; answers its path.
  std::string Write(const std::string& name) const;
  std::string Folder() const { return folder_; }
  // The map point of a grid position, as the compiler computes it.
  static MapPoint Point(double row, double column);

 private:
  std::string folder_;
  std::string bounds_;
  std::vector<std::pair<std::int64_t, std::string>> nodes_, ways_, relations_;
};
