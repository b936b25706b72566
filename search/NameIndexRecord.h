// The records of a name index (a character trie of names) and the block that holds them.
//
// Index block: u16 sub-block count c; when c > 0 a u32 base and c u32 offsets; then the node area
// (from byte 6 + 4c, or 2 when c = 0), whose first record is the root. Sub-block n lies, in the
// map file, from blockOffset + blockSize + s(n) up to s(n + 1), with s(0) = base and s(k) = base +
// offset k - 1; a sub-block is a node area of its own (its first record is its root).
//
// Records (the low two bits of the first byte give the kind):
// - character record (2): 3-byte entries; byte 0 bit 2 another entry follows, bit 3 bit 12 and
//   bits 4-7 bits 0-3 of the child's offset in the node area, byte 1 its bits 4-11; byte 2 the
//   character (0: a name ends here, the child is its leaf record);
// - list record (1): u16 with the sub-block number in bits 2-15, u16 number of names below
//   (0xFFFF: too many to count);
// - leaf record (0), by index kind:
//   kinds 0 and 2: 4-byte entries, u16 bit 3 another entry follows, bits 4-15 value H, u16 value L
//   (key (H << 16) | L, kind 2: L); with bit 2 the 13-byte single-postcode form: x at 1, y at 5,
//   city record at 9 (the key), part at 11;
//   kinds 1 and 4: first entry bit 2 more, bit 3 wide, later entries bit 0 more, bit 1 wide; the
//   entry number in bits 4-7 (wide: bits 4-15 of the u16), the type byte, a 24-bit reference;
//   kind 3: flags as kinds 1 and 4, the number in bits 4-7 (wide: byte 1), a 24-bit reference.
//
// Nothing read is trusted: an offset, count, sub-block number or entry that leaves its area makes
// the record absent (false), never a read beyond it.
#pragma once

#include <cstdint>
#include <vector>

// A node area: the index block's, or a sub-block.
struct NameIndexArea {
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
};

struct CharRecordEntry {
  std::uint8_t character = 0;
  std::uint32_t child = 0;  // offset of the child record in the node area

  friend bool operator==(const CharRecordEntry&, const CharRecordEntry&) = default;
};

struct ListRecord {
  std::uint32_t subBlock = 0;
  std::uint16_t count = 0;
};

struct LeafEntry {
  std::uint32_t number = 0;  // H (kinds 0, 2) or the entry number
  std::uint8_t type = 0;     // kinds 1 and 4
  std::uint32_t value = 0;   // L (kinds 0, 2) or the 24-bit reference
  bool single = false;       // kind 2's single-postcode form
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint16_t cityRecord = 0;
  std::uint16_t part = 0;
  std::uint32_t size = 0;  // bytes of the entry

  // The hit key: (H << 16) | L for kind 0, L for kind 2 (the city record for the single form), the
  // reference for the other kinds.
  std::uint32_t Key(int kind) const;
};

class NameIndexRecord {
 public:
  enum RecordKind : int { kLeaf = 0, kList = 1, kChar = 2, kAbsent = -1 };
  // A character record has at most one entry per character.
  static constexpr std::uint32_t kMaxCharEntries = 256;

  static int KindAt(const NameIndexArea& area, std::uint32_t offset);
  // The entries of the character record at offset, in record order.
  static bool ReadChars(const NameIndexArea& area, std::uint32_t offset, std::vector<CharRecordEntry>& out);
  static bool ReadList(const NameIndexArea& area, std::uint32_t offset, ListRecord& out);
  static bool ReadLeaf(int indexKind, const NameIndexArea& area, std::uint32_t offset, std::vector<LeafEntry>& out);
  // The size of the leaf entry at offset (its first entry when first is true); 0 when it leaves the area.
  static std::uint32_t LeafEntrySize(int indexKind, const NameIndexArea& area, std::uint32_t offset, bool first);
  // The size of the whole leaf record at offset (every entry of its chain) and, in entries, their
  // number; 0 when the record is no leaf or leaves the area.
  static std::uint32_t LeafRecordSize(int indexKind, const NameIndexArea& area, std::uint32_t offset,
                                      std::uint32_t& entries);
};

// The index block: its sub-block table and its node area.
class NameIndexBlock {
 public:
  static constexpr std::uint32_t kMaxSubBlocks = 16384;

  NameIndexBlock(const std::uint8_t* data, std::uint32_t size);
  bool IsValid() const { return area_.data != nullptr; }
  std::uint32_t GetSubBlockCount() const { return count_; }
  const NameIndexArea& GetNodeArea() const { return area_; }
  // Where sub-block n lies, counted from the end of the index block; false for a number beyond
  // the table or bounds that run backwards.
  bool GetSubBlock(std::uint32_t n, std::uint32_t& begin, std::uint32_t& end) const;

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t count_ = 0;
  NameIndexArea area_;
};
