// Lists of item numbers per key (the links at each node, the links of each road) in two flat
// arrays: the stages build them over every node of a country, where a vector per key would cost
// more than the items it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class KeyedLists {
 public:
  // fill(add) calls add(key, item) for every item, the same calls each time it runs (it runs
  // twice); each key lists its items in the order they were added.
  template <typename Fill>
  KeyedLists(std::size_t keys, const Fill& fill) : start_(keys + 1, 0) {
    fill([this](std::size_t key, std::uint32_t) { ++start_[key + 1]; });
    for (std::size_t k = 0; k < keys; ++k) start_[k + 1] += start_[k];
    items_.resize(start_.back());
    std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
    fill([&](std::size_t key, std::uint32_t item) { items_[next[key]++] = item; });
  }

  std::span<const std::uint32_t> operator[](std::size_t key) const {
    return {items_.data() + start_[key], items_.data() + start_[key + 1]};
  }

 private:
  std::vector<std::uint32_t> start_;  // where each key's items begin; one more at the end
  std::vector<std::uint32_t> items_;
};
