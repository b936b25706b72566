// A country-size OpenStreetMap extract made from a town extract: the town laid out as a grid of
// tiles, each a copy shifted by whole tile widths and heights, with ids of its own, and the road
// ends at a tile's east and north edges joined to a road end at the facing edge of the next tile
// (the nearest of the same class where one is in reach), so that one road network spans the grid
// and main roads run on as main roads. The benchmarks and slow tests measure the
// map compiler and the route search on it; the file is generated on demand, never kept.
#pragma once

#include <cstdint>
#include <string>

struct CountryMapOptions {
  int columns = 20;
  int rows = 20;
  // A road end within this share of the tile's width (height) of its east or west (north or
  // south) edge, or beyond it, counts as lying on that edge.
  double edgeShare = 0.02;
  // Ends along facing edges further apart than this share of the edge are not joined.
  double joinShare = 0.05;
};

struct CountryMapFigures {
  std::uint64_t nodes = 0;
  std::uint64_t ways = 0;
  std::uint64_t relations = 0;
  std::uint64_t joins = 0;  // ways added between neighbouring tiles
};

class CountryMapWriter {
 public:
  // Reads the town extract (.osm, .osm.bz2, .osm.pbf) and writes the grid (its format from the
  // output's name, e.g. .osm.pbf). False with Error() when the input cannot be read, has no
  // bounds and no nodes, or the output cannot be written.
  bool Write(const std::string& input, const std::string& output, const CountryMapOptions& options,
             CountryMapFigures* figures = nullptr);
  const std::string& Error() const { return error_; }

 private:
  std::string error_;
};
