// The characters of a block in memory as the XML parser's input: one byte per call, 0 at the end of
// the block or at its first zero byte. A length of all bits set reads up to the first zero byte.
#pragma once

#include <cstdint>

#include "engine/XmlParser.h"

class MemoryCharSource : public XmlByteSource {
 public:
  static constexpr std::uint32_t kUntilZero = 0xFFFFFFFFu;

  MemoryCharSource(const char* data, std::uint32_t length) : data_(data), length_(length) {}

  char NextChar() override {
    if (data_ == nullptr || position_ >= length_ || data_[position_] == 0) return 0;
    return data_[position_++];
  }
  std::uint32_t GetPosition() const { return position_; }

 private:
  const char* data_;
  std::uint32_t position_ = 0;
  std::uint32_t length_;
};
