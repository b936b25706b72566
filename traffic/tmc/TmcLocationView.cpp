/*
 * Reads a location entry out of a raw block by keeping offsets into it and copying nothing, so the
 * block's bytes must outlive the view and the text pointers it returns. Open resolves the entry,
 * then either checks the two bytes of a referenced code or has CheckBody test the body and fill in
 * code, name and texts. A failure at any step clears the view, so no half-read location remains.
 * The count and link accessors rely on these checks and return zero or false without a body.
 */
#include "traffic/tmc/TmcLocationView.h"

#include <cstring>

#include "foundation/ByteReaders.h"

namespace {

constexpr std::uint32_t kEntrySize = 4;
constexpr std::uint32_t kBodyHeaderSize = 8;
constexpr std::uint8_t kEntryReference = 0x04;

}  // namespace

// The entries follow the count byte and 3 bytes for each block id: with 5 ids they start at offset
// 16.
std::uint32_t TmcLocationView::EntriesAt() const { return 1u + 3u * block_[0]; }

bool TmcLocationView::Open(const std::uint8_t* block, std::uint32_t size, std::uint32_t entryIndex) {
  Clear();
  if (block == nullptr || size == 0) return false;
  block_ = block;
  size_ = size;
  entryIndex_ = entryIndex;
  // This reads the block's first byte, so the size must already be known not to be zero. The sum
  // is 64 bits wide because a large entry index could wrap in 32 bits and pass the size test.
  const std::uint64_t entryAt = EntriesAt() + std::uint64_t{kEntrySize} * entryIndex;
  if (entryAt + kEntrySize > size) {
    Clear();
    return false;
  }
  entryAt_ = static_cast<std::uint32_t>(entryAt);
  // For example, 0x0144 has bit 2 set and gives 0x0144 >> 3 = 40: a reference entry whose code is
  // at offset 40.
  const std::uint16_t word = ReadU16At(block, static_cast<int>(entryAt_));
  reference_ = (word & kEntryReference) != 0;
  bodyAt_ = word >> 3;
  const bool fits = reference_ ? std::uint64_t{bodyAt_} + 2 <= size : CheckBody();
  if (!fits) {
    Clear();
    return false;
  }
  return true;
}

bool TmcLocationView::CheckBody() {
  // The body must lie after the entries' start, whole in the block, with its links, code, name and
  // texts; every link names a block id the block has.
  if (bodyAt_ < EntriesAt() || std::uint64_t{bodyAt_} + kBodyHeaderSize > size_) return false;
  const std::uint8_t* body = At(bodyAt_);
  const std::uint32_t further = (body[7] & 0x07u) + ((body[7] >> 3) & 0x07u);
  // A body at 40 with 2 and 1 links and no further entries ends its link part at 40 + 8 + 2 * 3 =
  // 54, where the code or the name follows.
  std::uint64_t end = std::uint64_t{bodyAt_} + kBodyHeaderSize + 2u * (body[2] + body[4] + further);
  if (end > size_ || body[3] > body[2] || body[5] > body[4]) return false;
  for (std::uint32_t i = 0; i < std::uint32_t{body[2]} + body[4]; ++i) {
    if ((body[kBodyHeaderSize + 2 * i] >> 2) >= block_[0]) return false;
  }
  if ((body[6] & kFlagHasCode) != 0) {
    if (end + 2 > size_) return false;
    code_ = ReadU16At(block_, static_cast<int>(end));
    end += 2;
  }
  // A text must end with its zero inside the block.
  auto text = [this](std::uint64_t at, const char*& out) {
    if (at >= size_) return false;
    const void* zero = std::memchr(block_ + at, 0, size_ - at);
    if (zero == nullptr) return false;
    out = reinterpret_cast<const char*>(block_ + at);
    return true;
  };
  if ((body[6] & kFlagHasName) != 0) {
    if (!text(end, name_)) return false;
    if (*name_ == 0) name_ = nullptr;  // an empty name counts as missing
  }
  const std::uint16_t textsAt = ReadU16At(body, 0);
  if (textsAt != 0) {
    // The stored offset counts from the body, not from the block. The second text has no offset of
    // its own and starts right after the first one's zero.
    if (!text(std::uint64_t{bodyAt_} + textsAt, firstText_)) return false;
    if (!text(static_cast<std::uint64_t>(firstText_ + std::strlen(firstText_) + 1 - reinterpret_cast<const char*>(block_)),
              secondText_)) {
      return false;
    }
  }
  return true;
}

std::uint16_t TmcLocationView::ReferencedCode() const {
  return block_ != nullptr && reference_ ? ReadU16At(block_, static_cast<int>(bodyAt_)) : 0;
}

bool TmcLocationView::Neighbour(int d, std::uint32_t& entryIndex) const {
  if (block_ == nullptr) return false;
  // The byte is signed: 0xFF is -1, which leads from entry 5 to entry 4.
  const auto distance = static_cast<std::int8_t>(block_[entryAt_ + (d == 1 ? 3 : 2)]);
  if (distance == 0) return false;
  const std::int64_t index = std::int64_t{entryIndex_} + distance;
  if (index < 0 || EntriesAt() + kEntrySize * static_cast<std::uint64_t>(index) + kEntrySize > size_) return false;
  entryIndex = static_cast<std::uint32_t>(index);
  return true;
}

std::uint8_t TmcLocationView::LinkCount(int d) const { return Body() != nullptr ? Body()[d == 1 ? 2 : 4] : 0; }
std::uint8_t TmcLocationView::PrimaryCount(int d) const { return Body() != nullptr ? Body()[d == 1 ? 3 : 5] : 0; }
std::uint8_t TmcLocationView::Flags() const { return Body() != nullptr ? Body()[6] : 0; }
std::uint16_t TmcLocationView::Code() const { return code_; }
const char* TmcLocationView::Name() const { return name_; }
const char* TmcLocationView::FirstText() const { return firstText_; }
const char* TmcLocationView::SecondText() const { return secondText_; }

bool TmcLocationView::LinkEntry(int d, std::uint32_t i, std::uint16_t& entry) const {
  if (i >= LinkCount(d)) return false;
  // Direction 0 links are stored behind those of direction 1: with 3 of the latter, link 1 of
  // direction 0 is entry 4, at body offset 16.
  const std::uint32_t index = d == 1 ? i : LinkCount(1) + i;
  entry = ReadU16At(Body(), static_cast<int>(kBodyHeaderSize + 2 * index));
  return true;
}

std::uint32_t TmcLocationView::BlockIdOf(std::uint16_t entry) const {
  return ReadU24At(block_, static_cast<int>(1 + 3 * ((entry & 0xFF) >> 2)));
}

std::uint32_t TmcLocationView::LinkIdOf(std::uint16_t entry) const {
  // Block id 0x123456 and entry 0x0700 give 0x12345607; bit 0 of the entry is clear, so the
  // direction bit is set and the id becomes 0x1A345607.
  const std::uint32_t id = (BlockIdOf(entry) << 8) | (entry >> 8);
  return (entry & 0x01) != 0 ? id & ~kLinkDirectionBit : id | kLinkDirectionBit;
}

bool TmcLocationView::LinkId(int d, std::uint32_t i, std::uint32_t& linkId) const {
  std::uint16_t entry = 0;
  if (!LinkEntry(d, i, entry)) return false;
  linkId = LinkIdOf(entry);
  return true;
}
