// The binary parts an online reply announces, and one part as read with its decompression.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class DecompressAdapter;

struct ReplyPart {
  // Kinds.
  static constexpr std::int32_t kP = 0;
  static constexpr std::int32_t kB = 1;
  static constexpr std::int32_t kW = 2;
  static constexpr std::int32_t kT = 3;
  static constexpr std::int32_t kV = 4;  // a traffic message document

  std::uint32_t start = 0;             // position of the first byte in the binary data
  std::uint32_t end = 0;               // position of the last byte
  std::uint32_t uncompressedSize = 0;  // 0: stored raw
  std::int32_t kind = kP;
};

// The announced parts by id; setting an id beyond the end grows the list with zero entries.
class ReplyPartList {
 public:
  void Set(std::uint32_t id, const ReplyPart& part) {
    if (id >= parts_.size()) parts_.resize(id + 1u);
    parts_[id] = part;
  }
  int GetSize() const { return static_cast<int>(parts_.size()); }
  const ReplyPart& operator[](int id) const { return parts_[static_cast<std::size_t>(id)]; }
  // The bytes that reading every listed part hands to the message reader at most: a compressed
  // part's inflated size (it inflates into a buffer of that size), a raw part's length.
  std::uint64_t GetReadBytes() const {
    std::uint64_t total = 0;
    for (const ReplyPart& part : parts_) {
      total += part.uncompressedSize != 0 ? part.uncompressedSize
                                          : (part.end >= part.start ? std::uint64_t{part.end} - part.start + 1 : 0);
    }
    return total;
  }

 private:
  std::vector<ReplyPart> parts_;
};

class ReplyPartData {
 public:
  // Takes the bytes over (the old ones are freed).
  void SetData(std::unique_ptr<std::uint8_t[]> data, std::int32_t length) {
    data_ = std::move(data);
    this->length = length < 0 ? 0 : length;
  }
  // Inflates a compressed part to its announced size; true at once for a raw part, false without
  // data or when the stream does not inflate (the part is then unchanged).
  bool Decompress(DecompressAdapter* adapter);
  const std::uint8_t* GetData() const { return data_.get(); }

  std::int32_t length = 0;
  std::uint32_t uncompressedSize = 0;
  std::int32_t kind = ReplyPart::kP;

 private:
  std::unique_ptr<std::uint8_t[]> data_;
};
