/*
 * Keeps node locations by id in runs, compactly enough for large inputs. Add fills one open run
 * and Seal closes it; lookups see sealed runs only. A dense run is indexed by id minus its first
 * id, with undefined locations in the gaps, while a sparse run is a list of pairs sorted by id. A
 * node in a dense run can be given a number: its location then moves to the numbered store and its
 * slot holds the number instead.
 */
#include "tools/mapc/NodeLocations.h"

#include <algorithm>

namespace {

// A dense run may span this many ids beyond twice its nodes, so that the first nodes of an input
// need not be dense yet.
constexpr std::uint64_t kDenseSlack = 1 << 16;

}  // namespace

void NodeLocations::Add(std::int64_t id, const osmium::Location& given) {
  if (id < 0) return;
  // A location that says "numbered" is no valid one either.
  const osmium::Location location = given.x() == kNumbered ? osmium::Location() : given;
  if (open_.dense) {
    if (open_.locations.empty()) {
      open_.first = id;
      open_.locations.push_back(location);
      open_.count = 1;
      return;
    }
    const std::int64_t last = open_.first + static_cast<std::int64_t>(open_.locations.size()) - 1;
    if (id == last) return;  // a repeat: the first stays
    if (id > last) {
      const std::uint64_t span = static_cast<std::uint64_t>(id - open_.first) + 1;
      // Limits the gaps to about one per node plus the slack. With one node at id 100 the span may
      // reach 2 * 2 + 65536 = 65540, so ids up to 65639 keep the run dense.
      if (span <= 2 * (open_.count + 1) + kDenseSlack) {
        open_.locations.resize(span - 1, osmium::Location());
        open_.locations.push_back(location);
        ++open_.count;
        return;
      }
    }
    // An id that goes back or leaps too far ends the dense form for the rest of this run.
    MakeSparse();
  }
  open_.sparse.push_back({id, location});
}

void NodeLocations::MakeSparse() {
  for (std::size_t i = 0; i < open_.locations.size(); ++i) {
    const osmium::Location& l = open_.locations[i];
    if (l.is_defined()) open_.sparse.push_back({open_.first + static_cast<std::int64_t>(i), l});
  }
  // Swapping with an empty deque gives the memory back, which clear() need not do.
  std::deque<osmium::Location>().swap(open_.locations);
  open_.dense = false;
}

void NodeLocations::Seal() {
  if (open_.locations.empty() && open_.sparse.empty()) return;
  if (!open_.dense) {
    // Sorted inputs come in order; anything else is sorted here, the first of equal ids kept first.
    const auto byId = [](const Entry& a, const Entry& b) { return a.id < b.id; };
    if (!std::is_sorted(open_.sparse.begin(), open_.sparse.end(), byId)) {
      std::stable_sort(open_.sparse.begin(), open_.sparse.end(), byId);
    }
  }
  runs_.push_back(std::move(open_));
  // A fresh run, so that no flag or count of the sealed one carries over.
  open_ = Run();
}

// Searches the runs in the order they were sealed, so the earliest holds good for a repeated id. A
// gap in a dense run does not end the search.
NodeLocations::Hit NodeLocations::Find(std::int64_t id) const {
  for (const Run& run : runs_) {
    if (run.dense) {
      if (id >= run.first && static_cast<std::uint64_t>(id - run.first) < run.locations.size()) {
        const auto i = static_cast<std::size_t>(id - run.first);
        if (run.locations[i].is_defined()) return {&run, i};
      }
      continue;
    }
    const auto it = std::lower_bound(run.sparse.begin(), run.sparse.end(), id,
                                     [](const Entry& e, std::int64_t value) { return e.id < value; });
    if (it != run.sparse.end() && it->id == id) return {&run, static_cast<std::size_t>(it - run.sparse.begin())};
  }
  return {};
}

osmium::Location NodeLocations::Get(std::int64_t id) const {
  const Hit hit = Find(id);
  if (hit.run == nullptr) return osmium::Location();
  if (!hit.run->dense) return hit.run->sparse[hit.at].location;
  const osmium::Location& l = hit.run->locations[hit.at];
  return l.x() == kNumbered ? Numbered(static_cast<std::uint32_t>(l.y())) : l;
}

// False means that no dense run holds the id; true with kNoNumber means it is held but not
// numbered yet.
bool NodeLocations::NumberOf(std::int64_t id, std::uint32_t& number) const {
  const Hit hit = Find(id);
  if (hit.run == nullptr || !hit.run->dense) return false;
  const osmium::Location& l = hit.run->locations[hit.at];
  number = l.x() == kNumbered ? static_cast<std::uint32_t>(l.y()) : kNoNumber;
  return true;
}

void NodeLocations::SetNumber(std::int64_t id, std::uint32_t number) {
  const Hit hit = Find(id);
  if (hit.run == nullptr || !hit.run->dense || number == kNoNumber) return;
  // The run is one of this object's own.
  osmium::Location& l = const_cast<Run*>(hit.run)->locations[hit.at];
  // The location has to be saved before the next line overwrites its slot. A node numbered before
  // is copied from its old number's place.
  NumberedSlot(number) = l.x() == kNumbered ? Numbered(static_cast<std::uint32_t>(l.y())) : l;
  l = osmium::Location(kNumbered, static_cast<std::int32_t>(number));
}

// The numbered store stays, so locations can still be read by number.
void NodeLocations::Forget() {
  runs_.clear();
  runs_.shrink_to_fit();
  open_ = Run();
}

void NodeLocations::KeepNumbered(std::uint32_t number, const osmium::Location& location) {
  if (number != kNoNumber) NumberedSlot(number) = location;
}

osmium::Location& NodeLocations::NumberedSlot(std::uint32_t number) {
  // Adds pieces until the number's own exists. Growing moves only the pointers, so references to
  // earlier locations stay valid.
  while (numbered_.size() <= number >> kNumberedPieceBits) {
    numbered_.push_back(std::make_unique<osmium::Location[]>(std::size_t{1} << kNumberedPieceBits));
  }
  return Numbered(number);
}
