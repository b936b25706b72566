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

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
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
  // The number kept for the node whose location Get answers, when a dense run holds it (no search,
  // no map that grows by copies): kNoNumber until set. False for any other node, whose number the
  // caller keeps itself.
  bool NumberOf(std::int64_t id, std::uint32_t& number) const;
  // Gives such a node its number. The number takes the place of the node's location in its run,
  // and the location moves to a list by number: the numbers count the few nodes that get one (the
  // road nodes), so they cost 8 bytes a numbered node instead of 4 bytes a node of the range.
  void SetNumber(std::int64_t id, std::uint32_t number);
  // Keeps the location of a numbered node whose number the caller keeps itself (a node no dense
  // run holds), so that every numbered node's location is in the list by number.
  void KeepNumbered(std::uint32_t number, const osmium::Location& location);
  // Frees every node's location; only the numbered ones' stay, for DrainNumbered.
  void Forget();
  // Hands the numbered nodes' locations to `use` in number order (an undefined location for a
  // number never given), freeing each piece of the list once handed over, so that the caller
  // builds its own list of them without holding both.
  template <typename Use>
  void DrainNumbered(std::uint32_t count, Use&& use) {
    for (std::uint32_t number = 0; number < count; ++number) {
      const std::size_t piece = number >> kNumberedPieceBits;
      use(number, piece < numbered_.size() ? Numbered(number) : osmium::Location());
      if (piece < numbered_.size() && ((number + 1) & kNumberedPieceMask) == 0) numbered_[piece].reset();
    }
    numbered_.clear();
  }

 private:
  struct Entry {
    std::int64_t id;
    osmium::Location location;
  };
  struct Run {
    bool dense = true;
    std::int64_t first = 0;                  // dense: the id of locations[0]
    std::uint64_t count = 0;                 // dense: the nodes it holds
    // dense: every id of the range, undefined where none; a numbered node's is (kNumbered, number)
    std::deque<osmium::Location> locations;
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

  // The x of a numbered node's place in its run, which no location has (valid ones lie within
  // 1.8e9, undefined ones at the largest value).
  static constexpr std::int32_t kNumbered = INT32_MIN;

  std::vector<Run> runs_;
  Run open_;  // the nodes of the current input
  // The locations of the numbered nodes, by number, in pieces of kNumberedPiece: pieces of their
  // own, so that freeing them leaves no holes among what the reader kept (small blocks in between
  // its lists stayed resident after the reading).
  static constexpr std::uint32_t kNumberedPieceBits = 20;
  static constexpr std::uint32_t kNumberedPieceMask = (1u << kNumberedPieceBits) - 1;
  std::vector<std::unique_ptr<osmium::Location[]>> numbered_;
  osmium::Location& Numbered(std::uint32_t number) const {
    return numbered_[number >> kNumberedPieceBits][number & kNumberedPieceMask];
  }
  // The place of a number in the list, its piece made when it has none yet.
  osmium::Location& NumberedSlot(std::uint32_t number);
};
