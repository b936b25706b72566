/*
 * Decodes the packed records of a name index from raw bytes, checking bounds before it reads. The
 * static readers share no state: KindAt tells which reader suits an offset, and a reader given
 * another kind refuses it. LeafRecordSize and ReadLeaf walk a leaf's chain alike, both taking
 * their stride from LeafEntrySize, so a change of layout there must be matched in ReadLeaf's field
 * offsets. NameIndexBlock splits a block into its sub-block table and the node area the readers
 * work on.
 */
#include "search/NameIndexRecord.h"

#include "foundation/ByteReaders.h"

namespace {

constexpr std::uint32_t kSingleSize = 13;
constexpr std::uint32_t kMaxSubBlockSize = 16384;

bool PairKind(int kind) { return kind == 0 || kind == 2; }

bool Fits(const NameIndexArea& area, std::uint32_t offset, std::uint32_t bytes) {
  // Subtracting from the size, rather than adding to the offset, keeps a huge value from wrapping
  // round.
  return area.data != nullptr && offset < area.size && bytes <= area.size - offset;
}

// Whether another entry follows the leaf entry at p.
bool MoreEntries(int kind, const std::uint8_t* p, bool first) {
  // Pair layouts keep this flag in one place. In the others the first entry's two low bits hold
  // the record kind, so its flags sit two bits higher than in later entries.
  if (PairKind(kind)) return (p[0] & 0x08) != 0;
  return (p[0] & (first ? 0x04 : 0x01)) != 0;
}

bool Wide(const std::uint8_t* p, bool first) { return (p[0] & (first ? 0x08 : 0x02)) != 0; }

}  // namespace

std::uint32_t LeafEntry::Key(int kind) const {
  if (kind == 0) return (number << 16) | value;
  if (kind == 2) return single ? cityRecord : value;
  return value;
}

int NameIndexRecord::KindAt(const NameIndexArea& area, std::uint32_t offset) {
  if (!Fits(area, offset, 1)) return kAbsent;
  const int kind = area.data[offset] & 3;
  return kind == 3 ? kAbsent : kind;
}

bool NameIndexRecord::ReadChars(const NameIndexArea& area, std::uint32_t offset, std::vector<CharRecordEntry>& out) {
  out.clear();
  if (KindAt(area, offset) != kChar) return false;
  for (std::uint32_t at = offset;; at += 3) {
    if (!Fits(area, at, 3) || out.size() >= kMaxCharEntries) {
      out.clear();
      return false;
    }
    const std::uint8_t* e = area.data + at;
    // The 13-bit offset comes in three pieces: bytes 0x5A 0x12 give 5, 0x120 and 0x1000, so the
    // child is at 0x1125.
    const std::uint32_t child = (e[0] >> 4) | (static_cast<std::uint32_t>(e[1]) << 4) | ((e[0] & 0x08u) << 9);
    // One bad child refuses the whole record here, while NameIndexSearch::NextEntry passes over
    // just that entry.
    if (child >= area.size) {
      out.clear();
      return false;
    }
    out.push_back({e[2], child});
    if ((e[0] & 0x04) == 0) return true;
  }
}

bool NameIndexRecord::ReadList(const NameIndexArea& area, std::uint32_t offset, ListRecord& out) {
  out = ListRecord();
  if (KindAt(area, offset) != kList || !Fits(area, offset, 4)) return false;
  out.subBlock = ReadU16At(area.data, static_cast<int>(offset)) >> 2;
  out.count = static_cast<std::uint16_t>(ReadU16At(area.data, static_cast<int>(offset + 2)));
  return true;
}

std::uint32_t NameIndexRecord::LeafEntrySize(int indexKind, const NameIndexArea& area, std::uint32_t offset,
                                             bool first) {
  if (!Fits(area, offset, 1)) return 0;
  const std::uint8_t* p = area.data + offset;
  std::uint32_t size = 0;
  if (PairKind(indexKind)) {
    // Bit 2 is accepted for kind 2 only; for kind 0 it gives 0, which callers take as a broken
    // entry.
    size = (p[0] & 0x04) != 0 ? (indexKind == 2 ? kSingleSize : 0) : 4;
  } else if (indexKind == 1 || indexKind == 4) {
    size = Wide(p, first) ? 6 : 5;
  } else if (indexKind == 3) {
    size = Wide(p, first) ? 5 : 4;
  }
  return size != 0 && Fits(area, offset, size) ? size : 0;
}

std::uint32_t NameIndexRecord::LeafRecordSize(int indexKind, const NameIndexArea& area, std::uint32_t offset,
                                              std::uint32_t& entries) {
  entries = 0;
  if (KindAt(area, offset) != kLeaf) return 0;
  // Each turn moves on by at least 4 bytes, so the bounds check ends a chain whose flag never
  // clears. Three plain 4-byte entries give 12, with entries at 3.
  for (std::uint32_t at = offset;;) {
    const bool first = entries == 0;
    const std::uint32_t size = LeafEntrySize(indexKind, area, at, first);
    if (size == 0) {
      entries = 0;
      return 0;
    }
    ++entries;
    const bool more = MoreEntries(indexKind, area.data + at, first);
    at += size;
    if (!more) return at - offset;
  }
}

bool NameIndexRecord::ReadLeaf(int indexKind, const NameIndexArea& area, std::uint32_t offset,
                               std::vector<LeafEntry>& out) {
  out.clear();
  if (KindAt(area, offset) != kLeaf) return false;
  for (std::uint32_t at = offset;;) {
    const bool first = out.empty();
    const std::uint32_t size = LeafEntrySize(indexKind, area, at, first);
    if (size == 0) {
      out.clear();
      return false;
    }
    const std::uint8_t* p = area.data + at;
    LeafEntry e;
    e.size = size;
    if (PairKind(indexKind)) {
      if (size == kSingleSize) {
        e.single = true;
        e.x = static_cast<std::int32_t>(ReadU32At(p, 1));
        e.y = static_cast<std::int32_t>(ReadU32At(p, 5));
        e.cityRecord = static_cast<std::uint16_t>(ReadU16At(p, 9));
        e.part = static_cast<std::uint16_t>(ReadU16At(p, 11));
      } else {
        e.number = ReadU16At(p, 0) >> 4;
        e.value = ReadU16At(p, 2);
      }
    } else if (indexKind == 3) {
      const bool wide = size == 5;
      e.number = wide ? p[1] : p[0] >> 4;
      e.value = ReadU24At(p, wide ? 2 : 1);
    } else {
      const bool wide = size == 6;
      // The wide number has 12 bits (up to 4095), the narrow one 4 (up to 15); the wide form moves
      // the type and the reference along by one byte.
      e.number = wide ? ReadU16At(p, 0) >> 4 : p[0] >> 4;
      e.type = p[wide ? 2 : 1];
      e.value = ReadU24At(p, wide ? 3 : 2);
    }
    out.push_back(e);
    if (!MoreEntries(indexKind, p, first)) return true;
    at += size;
  }
}

NameIndexBlock::NameIndexBlock(const std::uint8_t* data, std::uint32_t size) {
  if (data == nullptr || size < 2) return;
  const std::uint32_t count = ReadU16At(data, 0);
  // Three sub-blocks make a header of 2 + 4 + 12 = 18 bytes. One that leaves no byte for the node
  // area is refused, and IsValid then answers false.
  const std::uint64_t header = count == 0 ? 2 : 6 + 4ull * count;
  if (count > kMaxSubBlocks || header >= size) return;
  data_ = data;
  count_ = count;
  area_.data = data + header;
  area_.size = size - static_cast<std::uint32_t>(header);
}

bool NameIndexBlock::GetSubBlock(std::uint32_t n, std::uint32_t& begin, std::uint32_t& end) const {
  begin = end = 0;
  if (!IsValid() || n >= count_) return false;
  // The sums are 64 bits wide so that base plus offset cannot wrap. With base 100 and offsets 40
  // and 90, sub-block 0 spans 100 to 140 and sub-block 1 spans 140 to 190.
  const std::uint64_t base = ReadU32At(data_, 2);
  const std::uint64_t first = base + (n == 0 ? 0 : ReadU32At(data_, static_cast<int>(6 + 4 * (n - 1))));
  const std::uint64_t last = base + ReadU32At(data_, static_cast<int>(6 + 4 * n));
  if (first >= last || last - first > kMaxSubBlockSize || last > 0xFFFFFFFFull) return false;
  begin = static_cast<std::uint32_t>(first);
  end = static_cast<std::uint32_t>(last);
  return true;
}
