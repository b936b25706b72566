// An owned byte buffer and its length: the form in which a category path is kept in the settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteBlob {
 public:
  // A copy of n bytes; empty for n = 0 or no bytes.
  void Assign(const void* bytes, std::size_t n) {
    data_.clear();
    if (bytes == nullptr || n == 0) return;
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    data_.assign(from, from + n);
  }
  void Append(const ByteBlob& other) { data_.insert(data_.end(), other.data_.begin(), other.data_.end()); }
  // Four bytes, little-endian.
  void AppendInt32(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) data_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  // The little-endian int32 at a byte offset; the caller keeps offset + 4 within the length.
  std::int32_t Int32At(std::size_t offset) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[offset + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(v);
  }
  const std::uint8_t* Data() const { return data_.data(); }
  std::size_t Length() const { return data_.size(); }
  bool operator==(const ByteBlob& other) const { return data_ == other.data_; }

 private:
  std::vector<std::uint8_t> data_;
};
