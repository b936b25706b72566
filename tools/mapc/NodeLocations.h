// Where the nodes of the extracts lie, by id, for the ways read after them, and a number the reader
// keeps per node (its index among the road nodes). An input's nodes go
// straight into one array over their id range while they come in order and fill at least half of
// it, as they do in renumbered extracts and in the country maps tiled from the town: 8 bytes a
// node and an answer without a search. Once they leave that order or spread out, the input's
// nodes are kept as (id, location) pairs, sorted when the input ends. Both grow in fixed pieces,
// so that a country's tens of millions of nodes never hold a grown copy beside the old one. Each
// input's nodes make a run of their own; a node that several inputs hold is answered from the
// first.
#pragma once

#include <cstdint>
#include <deque>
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

  static constexpr std::uint32_t kNoNumber = 0xFFFFFFFFu;
  // The number kept for the node whose location Get answers, when a dense run holds it: a slot
  // beside the location (4 bytes a node of the run's range, laid out when the run is sealed; no
  // search, no map that grows by copies), kNoNumber until set. nullptr for any other node, whose
  // number the caller keeps itself.
  std::uint32_t* NumberOf(std::int64_t id);

 private:
  struct Entry {
    std::int64_t id;
    osmium::Location location;
  };
  struct Run {
    bool dense = true;
    std::int64_t first = 0;                  // dense: the id of locations[0]
    std::uint64_t count = 0;                 // dense: the nodes it holds
    std::deque<osmium::Location> locations;  // dense: every id of the range, undefined where none
    std::deque<std::uint32_t> numbers;       // dense, once sealed: a number per id of the range
    std::deque<Entry> sparse;                // sorted by id once sealed
  };

  // The open run's nodes as pairs from here on.
  void MakeSparse();
  // The run that answers for id (the first that holds the node) and where: the index of id in a
  // dense run, of its pair in a sparse one; no run when none holds it.
  struct Hit {
    const Run* run = nullptr;
    std::size_t at = 0;
  };
  Hit Find(std::int64_t id) const;

  std::vector<Run> runs_;
  Run open_;  // the nodes of the current input
};
