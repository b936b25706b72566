// A uniform grid over map units for finding the items whose rectangles may hold a point: an item
// is listed in every cell its rectangle touches, within its group, in the order the items were
// added. The stages that look for the areas holding a point, or the links near one, ask it instead
// of every item, so that their work grows with the map and not with its square.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CellIndex {
 public:
  explicit CellIndex(std::int64_t cellSize) : size_(cellSize) {}

  // Lists the item in the cells of the rectangle (edges included) of its group.
  void Add(std::uint32_t item, std::int64_t left, std::int64_t bottom, std::int64_t right, std::int64_t top,
           std::uint32_t group = 0) {
    for (std::int64_t x = Cell(left); x <= Cell(right); ++x) {
      for (std::int64_t y = Cell(bottom); y <= Cell(top); ++y) cells_[Key(group, x, y)].push_back(item);
    }
  }
  // The items of the group whose rectangles touch the point's cell, in the order they were
  // added; null when there are none.
  const std::vector<std::uint32_t>* At(std::int64_t x, std::int64_t y, std::uint32_t group = 0) const {
    const auto it = cells_.find(Key(group, Cell(x), Cell(y)));
    return it == cells_.end() ? nullptr : &it->second;
  }

 private:
  std::int64_t Cell(std::int64_t v) const { return v >= 0 ? v / size_ : -((-v + size_ - 1) / size_); }
  // Cells of map coordinates (32 bits) need 32 - log2(size) bits a side; the group takes the rest.
  static std::uint64_t Key(std::uint32_t group, std::int64_t x, std::int64_t y) {
    return (std::uint64_t{group} << 40) ^ (static_cast<std::uint64_t>(x & 0xFFFFF) << 20) ^
           static_cast<std::uint64_t>(y & 0xFFFFF);
  }

  std::int64_t size_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
};
