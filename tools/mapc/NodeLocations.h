// Where the nodes of the extracts lie, by id, for the ways read after them. An input's nodes are
// kept as (id, location) pairs while they come; once they are all read (its first way comes) and
// their ids fill at least half the range they span, as they do in renumbered extracts and in the
// country maps tiled from the town, they move into one array over that range, which takes half the
// memory and answers without a search. Each input's nodes make a run of their own; a node that
// several inputs hold is answered from the first.
#pragma once

#include <cstdint>
#include <vector>

#include <osmium/osm/location.hpp>

class NodeLocations {
 public:
  // Ids below 0 (nodes that an editor has not yet uploaded) are not kept.
  void Add(std::int64_t id, const osmium::Location& location);
  // The nodes of the current input are all read; the next Add starts a new run.
  void Seal();
  // An undefined location for a node that no input held.
  osmium::Location Get(std::int64_t id) const;

 private:
  struct Entry {
    std::int64_t id;
    osmium::Location location;
  };
  struct Run {
    std::vector<Entry> sparse;            // sorted by id
    std::int64_t first = 0;               // dense: the id of dense[0]
    std::vector<osmium::Location> dense;  // dense: every id of the range, undefined where none
  };

  std::vector<Run> runs_;
  std::vector<Entry> open_;  // the nodes of the current input, as they came
};
