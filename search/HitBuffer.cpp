#include "search/HitBuffer.h"

#include <algorithm>

void HitBuffer::Append(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t entries) {
  // At least doubled when full: a search appends leaves by the thousand, and steps of a fixed size
  // would copy the bytes again for every few leaves.
  if (bytes_.size() + n > bytes_.capacity()) bytes_.reserve(std::max(bytes_.size() + n, 2 * bytes_.capacity()));
  starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  bytes_.insert(bytes_.end(), bytes, bytes + n);
  entries_ += entries;
}

void HitBuffer::Clear() {
  bytes_.clear();
  starts_.clear();
  entries_ = 0;
}

bool HitBuffer::ReadLeaf(int indexKind, int i, std::vector<LeafEntry>& out) const {
  out.clear();
  if (i < 0 || static_cast<std::size_t>(i) >= starts_.size()) return false;
  const std::uint32_t end =
      static_cast<std::size_t>(i) + 1 < starts_.size() ? starts_[static_cast<std::size_t>(i) + 1] : GetByteSize();
  const std::uint32_t begin = starts_[static_cast<std::size_t>(i)];
  const NameIndexArea leaf{bytes_.data() + begin, end - begin};
  return NameIndexRecord::ReadLeaf(indexKind, leaf, 0, out);
}
