// The node lists of every road, laid out one after another in pieces of a fixed size that never
// move: the roads view their lists here instead of each holding an allocation of its own, which on
// a country's millions of short roads cost about as much again as the lists themselves. A copy
// shares the pieces (the copied roads' lists stay valid as long as either store) and adds to
// pieces of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class RoadNodeLists {
 public:
  RoadNodeLists() = default;
  RoadNodeLists(const RoadNodeLists& other) : pieces_(other.pieces_), size_(other.size_) {}
  RoadNodeLists& operator=(const RoadNodeLists& other) {
    if (this != &other) *this = RoadNodeLists(other);
    return *this;
  }
  RoadNodeLists(RoadNodeLists&&) = default;
  RoadNodeLists& operator=(RoadNodeLists&&) = default;

  // A copy of nodes that stays where it is as long as the store (or a copy of it).
  std::span<const std::uint32_t> Add(std::span<const std::uint32_t> nodes);
  std::size_t Size() const { return size_; }  // node indexes held

 private:
  static constexpr std::size_t kPieceNodes = std::size_t{1} << 20;

  std::vector<std::shared_ptr<std::uint32_t[]>> pieces_;
  std::uint32_t* next_ = nullptr;  // where the last piece is free from
  std::size_t free_ = 0;           // nodes still free in the last piece
  std::size_t size_ = 0;
};
