// The order in which label candidates are placed: the heaviest total weight first (as unsigned
// values, so a saturated weight comes first); equal weights keep their text order, so that every
// frame places the same labels.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

template <typename Candidate>
std::vector<std::size_t> HeaviestFirst(const std::vector<Candidate>& candidates) {
  std::vector<std::size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return candidates[a].total > candidates[b].total; });
  return order;
}
