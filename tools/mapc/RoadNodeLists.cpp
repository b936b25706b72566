#include "tools/mapc/RoadNodeLists.h"

#include <algorithm>

std::span<const std::uint32_t> RoadNodeLists::Add(std::span<const std::uint32_t> nodes) {
  if (nodes.empty()) return {};
  if (nodes.size() > free_) {
    // A list longer than a piece gets a piece of its own size.
    const std::size_t size = std::max(kPieceNodes, nodes.size());
    pieces_.push_back(std::make_shared_for_overwrite<std::uint32_t[]>(size));
    next_ = pieces_.back().get();
    free_ = size;
  }
  std::uint32_t* const at = next_;
  std::copy(nodes.begin(), nodes.end(), at);
  next_ += nodes.size();
  free_ -= nodes.size();
  size_ += nodes.size();
  return {at, nodes.size()};
}
