#include "tools/mapc/NodeLocations.h"

#include <algorithm>

void NodeLocations::Add(std::int64_t id, const osmium::Location& location) {
  if (id >= 0) open_.push_back({id, location});
}

void NodeLocations::Seal() {
  if (open_.empty()) return;
  Run run;
  // Sorted inputs come in order; anything else is sorted here, the first of equal ids kept first.
  const auto byId = [](const Entry& a, const Entry& b) { return a.id < b.id; };
  if (!std::is_sorted(open_.begin(), open_.end(), byId)) std::stable_sort(open_.begin(), open_.end(), byId);
  const std::uint64_t span = static_cast<std::uint64_t>(open_.back().id - open_.front().id) + 1;
  if (span < 2 * static_cast<std::uint64_t>(open_.size())) {
    run.first = open_.front().id;
    run.dense.assign(span, osmium::Location());
    // Backwards, so that the first of equal ids is the one that stays.
    for (auto e = open_.rbegin(); e != open_.rend(); ++e) run.dense[static_cast<std::size_t>(e->id - run.first)] = e->location;
    std::vector<Entry>().swap(open_);
  } else {
    run.sparse = std::move(open_);
    open_ = {};
  }
  runs_.push_back(std::move(run));
}

osmium::Location NodeLocations::Get(std::int64_t id) const {
  for (const Run& run : runs_) {
    if (!run.dense.empty()) {
      if (id >= run.first && static_cast<std::uint64_t>(id - run.first) < run.dense.size()) {
        const osmium::Location& l = run.dense[static_cast<std::size_t>(id - run.first)];
        if (l.is_defined()) return l;
      }
      continue;
    }
    const auto it = std::lower_bound(run.sparse.begin(), run.sparse.end(), id,
                                     [](const Entry& e, std::int64_t value) { return e.id < value; });
    if (it != run.sparse.end() && it->id == id) return it->location;
  }
  return osmium::Location();
}
