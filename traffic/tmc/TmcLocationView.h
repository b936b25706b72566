// One location entry of a loaded TMC location block, with the body it points to. The block comes
// from the map file, so Open checks every count, offset and text of the entry and its body against
// the block's size first; a location that does not fit is unusable, and the accessors of a usable
// one refuse indexes outside its counts.
//
// Location block: u8 m, m 24-bit block ids, then 4-byte entries: u16 (bits 0-2 flags, bit 2 a
// reference entry; bits 3-15 the offset from the block start of the body, or of a reference
// entry's u16 location code), then the signed entry distances to the neighbour of direction 0
// and of direction 1.
// Body: u16 offset of the two direction texts (0 none), N1, P1, N0, P0, flags (bit 0 the code is
// stored, bit 1 a name, bit 3 records in other files), two further counts (skipped), the 2-byte
// link entries of direction 1 then direction 0, the further entries, the u16 code, the name.
// Link entry: bit 0 travel along the drawing order, bit 1 part of the point location, bits 2-7
// the index of the block id; byte 1 the element index.
#pragma once

#include <cstdint>

class TmcLocationView {
 public:
  static constexpr std::uint8_t kFlagHasCode = 0x01;
  static constexpr std::uint8_t kFlagHasName = 0x02;
  static constexpr std::uint8_t kFlagInOtherFiles = 0x08;
  static constexpr std::uint32_t kLinkDirectionBit = 1u << 27;  // set: against the drawing order
  static constexpr std::uint32_t kBlockIdMask = 0xE7FFFF;
  static constexpr int kClassShift = 21;

  TmcLocationView() = default;

  // The entry of that index in a block of size bytes; false (the view stays unusable) when the
  // entry or its body or reference does not lie whole in the block.
  bool Open(const std::uint8_t* block, std::uint32_t size, std::uint32_t entryIndex);
  bool IsUsable() const { return block_ != nullptr; }
  void Clear() { *this = TmcLocationView(); }

  const std::uint8_t* Block() const { return block_; }
  std::uint32_t BlockSize() const { return size_; }
  std::uint32_t EntryIndex() const { return entryIndex_; }
  const std::uint8_t* Entry() const { return block_ != nullptr ? block_ + entryAt_ : nullptr; }
  // A reference entry stands for a location stored elsewhere: its code.
  bool IsReference() const { return reference_; }
  std::uint16_t ReferencedCode() const;

  // The entry index of the neighbour used in direction d; false when there is none or it lies
  // outside the block.
  bool Neighbour(int d, std::uint32_t& entryIndex) const;

  // Body (0 for a reference entry).
  const std::uint8_t* Body() const { return block_ != nullptr && !reference_ ? block_ + bodyAt_ : nullptr; }
  std::uint8_t LinkCount(int d) const;     // N1 or N0
  std::uint8_t PrimaryCount(int d) const;  // P1 or P0
  std::uint8_t Flags() const;
  // The location code stored in the body; 0 when none is stored.
  std::uint16_t Code() const;
  // Null without a name, or with an empty one.
  const char* Name() const;
  const char* FirstText() const;
  const char* SecondText() const;

  // Link entry i of direction d (i below its count): the raw 2 bytes, its link id and its flag
  // (part of the point location). False for an index outside the count.
  bool LinkEntry(int d, std::uint32_t i, std::uint16_t& entry) const;
  bool LinkId(int d, std::uint32_t i, std::uint32_t& linkId) const;
  // The 24-bit block id of a link entry (its road class in bits 21 to 23).
  std::uint32_t BlockIdOf(std::uint16_t entry) const;
  std::uint32_t LinkIdOf(std::uint16_t entry) const;
  static bool IsPointLink(std::uint16_t entry) { return (entry & 0x02) != 0; }

 private:
  const std::uint8_t* At(std::uint32_t offset) const { return block_ + offset; }
  std::uint32_t EntriesAt() const;
  bool CheckBody();

  const std::uint8_t* block_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t entryIndex_ = 0;
  std::uint32_t entryAt_ = 0;
  std::uint32_t bodyAt_ = 0;  // of the body, or of a reference entry's code
  bool reference_ = false;
  const char* name_ = nullptr;
  const char* firstText_ = nullptr;
  const char* secondText_ = nullptr;
  std::uint16_t code_ = 0;
};
