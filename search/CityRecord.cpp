/*
 * Decodes place records where they lie, without copying them, apart from postcodes, which are
 * written out as text. CityRecord tells two layouts apart by bit 2 of its first byte: one holds
 * part entries, the other part keys with the place's own fields. PartTable joins the two halves of
 * a record, taking bounds from part entry 0 in the main part and cutting entries out of the
 * trailing part. The views hold bare pointers, so the record's bytes must outlive them.
 */
#include "search/CityRecord.h"

#include <cstdio>
#include <cstring>

#include "engine/map/MapBytes.h"

namespace {

IntRect ReadRect(const std::uint8_t* p) {
  // Stored left, bottom, right, top.
  return IntRect(ReadI32Le(p), ReadI32Le(p + 12), ReadI32Le(p + 8), ReadI32Le(p + 4));
}

}  // namespace

// previous must be a pointer this list returned, since the scan goes on from that address; one
// outside the list gives null.
const char* NameList::Next(const char* previous) const {
  if (data_ == nullptr) return nullptr;
  const std::uint8_t* p = data_;
  if (previous != nullptr) {
    p = reinterpret_cast<const std::uint8_t*>(previous);
    if (p < data_ || p >= end_) return nullptr;
    const void* nul = std::memchr(p, 0, static_cast<std::size_t>(end_ - p));
    if (nul == nullptr) return nullptr;
    p = static_cast<const std::uint8_t*>(nul) + 1;
    // A number is a run of bytes with the high bit set, closed by one with it clear: 0x81 0x05 is
    // skipped as two bytes, 0x05 as one.
    if (numbers_) {
      while (p < end_ && (*p & 0x80) != 0) ++p;
      if (p >= end_) return nullptr;
      ++p;
    }
  }
  if (p >= end_ || *p == 0) return nullptr;
  // The name must end inside the part.
  if (std::memchr(p, 0, static_cast<std::size_t>(end_ - p)) == nullptr) return nullptr;
  return reinterpret_cast<const char*>(p);
}

CityPartEntry::CityPartEntry(const std::uint8_t* data, const std::uint8_t* end, bool numbers) {
  if (data == nullptr || end < data || end - data < kFixedSize) return;
  data_ = data;
  end_ = end;
  numbers_ = numbers;
}

// The low two bits hold the kind: a stored 13 is kind 1 with parent part 3.
std::uint16_t CityPartEntry::GetParentPart() const { return IsValid() ? ReadU16Le(data_) >> 2 : 0; }
std::uint16_t CityPartEntry::GetParentRecord() const { return IsValid() ? ReadU16Le(data_ + 2) : 0; }
std::int32_t CityPartEntry::GetX() const { return IsValid() ? ReadI32Le(data_ + 4) : 0; }
std::int32_t CityPartEntry::GetY() const { return IsValid() ? ReadI32Le(data_ + 8) : 0; }

void CityPartEntry::GetStreetIndex(std::uint32_t& offset, std::uint16_t& size) const {
  offset = IsValid() ? ReadU32Le(data_ + 12) : 0;
  size = IsValid() ? ReadU16Le(data_ + 16) : 0;
}

IntRect CityPartEntry::GetRect() const {
  if (GetKind() != 2 || end_ - data_ < 34) return IntRect();
  return ReadRect(data_ + 18);
}

std::uint32_t CityPartEntry::TableSize() const {
  if (GetKind() != 2 || end_ - data_ < 36) return 0;
  const std::uint32_t n = ReadU16Le(data_ + 34);
  // A filled table is a 2-byte count, a 4-byte base and 3 bytes for each entry, so 4 entries take
  // 18 bytes; an empty one is just its count. That leaves 0 free to mean that the table doesn't
  // fit.
  const std::uint32_t size = n == 0 ? 2 : 3 * n + 6;
  return size <= static_cast<std::uint32_t>(end_ - data_ - 34) ? size : 0;
}

std::uint16_t CityPartEntry::GetTableCount() const { return TableSize() != 0 ? ReadU16Le(data_ + 34) : 0; }

bool CityPartEntry::GetTableEntry(std::uint32_t i, std::uint32_t& begin, std::uint32_t& end) const {
  begin = end = 0;
  const std::uint32_t n = GetTableCount();
  if (i >= n) return false;
  const std::uint8_t* table = data_ + 34;
  auto delta = [table](std::uint32_t k) {  // the end of entry k, from the base
    const std::uint8_t* d = table + 6 + 3 * k;
    return d[0] | (static_cast<std::uint32_t>(d[1]) << 8) | (static_cast<std::uint32_t>(d[2]) << 16);
  };
  const std::uint64_t base = ReadU32Le(table + 2);
  // The table stores ends, and an entry begins where the one before it ends: base 100 with deltas
  // 20 and 50 gives 100 to 120 and 120 to 150. The sums are 64-bit so that one past 32 bits is
  // refused instead of wrapping.
  const std::uint64_t first = base + (i == 0 ? 0 : delta(i - 1));
  const std::uint64_t last = base + delta(i);
  if (first > last || last > 0xFFFFFFFFull) return false;
  begin = static_cast<std::uint32_t>(first);
  end = static_cast<std::uint32_t>(last);
  return true;
}

NameList CityPartEntry::GetNameList() const {
  if (!IsValid()) return NameList();
  std::uint32_t at = 18;
  if (GetKind() == 2) {
    const std::uint32_t table = TableSize();
    if (table == 0) return NameList();
    // Names follow the table: with 4 entries they start at 34 + 18 = 52.
    at = 34 + table;
  }
  if (at > static_cast<std::uint32_t>(end_ - data_)) return NameList();
  return NameList(data_ + at, end_, numbers_);
}

CityRecord::CityRecord(const std::uint8_t* data, std::uint32_t size) : data_(data), size_(data != nullptr ? size : 0) {}

bool CityRecord::IsValid() const {
  if (size_ == 0) return false;
  return IsKeys() ? size_ >= kKeysFixedSize : size_ >= 3;
}

RecordFlags CityRecord::ReadFlags() const {
  RecordFlags f;
  if (size_ == 0) return f;
  f.trailingNumbers = (data_[0] & 1) != 0;
  f.bit1 = (data_[0] & 2) != 0;
  f.partKeys = (data_[0] & 4) != 0;
  return f;
}

std::uint32_t CityRecord::GetPartCount() const {
  if (!IsValid()) return 0;
  if (IsKeys()) {
    const std::uint32_t n = ReadU16Le(data_ + 35);
    // Three keys need 37 + 12 = 49 bytes; a shorter record counts as having none.
    return kKeysFixedSize + 4ull * n <= size_ ? n : 0;
  }
  const std::uint32_t n = ReadU16Le(data_ + 1);
  return 3ull + 2ull * n <= size_ ? n : 0;
}

CityPartEntry CityRecord::GetPartEntry(std::uint32_t i) const {
  if (IsKeys() || i >= GetPartCount()) return CityPartEntry();
  // Offsets count from the byte after the flags: a stored 4 means byte 5. The entry is bounded by
  // the end of the record, not by the next entry.
  const std::uint32_t at = 1u + ReadU16Le(data_ + 3 + 2 * i);
  if (at >= size_) return CityPartEntry();
  return CityPartEntry(data_ + at, data_ + size_, (data_[0] & 1) != 0);
}

std::uint32_t CityRecord::GetPartKey(std::uint32_t i) const {
  if (!IsKeys() || i >= GetPartCount()) return 0;
  return ReadU32Le(data_ + kKeysFixedSize + 4 * i);
}

NameList CityRecord::GetNameList() const {
  if (!IsValid() || !IsKeys()) return NameList();
  // This takes the stored count, not GetPartCount, whose 0 for a count that doesn't fit would
  // place the names at the first key.
  const std::uint64_t at = kKeysFixedSize + 4ull * ReadU16Le(data_ + 35);
  if (at > size_) return NameList();
  return NameList(data_ + at, data_ + size_, (data_[0] & 1) != 0);
}

std::uint16_t CityRecord::GetParentPart() const { return IsValid() && IsKeys() ? ReadU16Le(data_ + 1) : 0; }
std::uint16_t CityRecord::GetParentRecord() const { return IsValid() && IsKeys() ? ReadU16Le(data_ + 3) : 0; }
std::int32_t CityRecord::GetX() const { return IsValid() && IsKeys() ? ReadI32Le(data_ + 5) : 0; }
std::int32_t CityRecord::GetY() const { return IsValid() && IsKeys() ? ReadI32Le(data_ + 9) : 0; }
IntRect CityRecord::GetRect() const { return IsValid() && IsKeys() ? ReadRect(data_ + 19) : IntRect(); }

void CityRecord::GetStreetIndex(std::uint32_t& offset, std::uint16_t& size) const {
  const bool ok = IsValid() && IsKeys();
  offset = ok ? ReadU32Le(data_ + 13) : 0;
  size = ok ? ReadU16Le(data_ + 17) : 0;
}

PartTableEntry::PartTableEntry(const std::uint8_t* data, std::uint32_t size) {
  if (data == nullptr || size < kFixedSize) return;
  data_ = data;
  size_ = size;
}

std::uint16_t PartTableEntry::GetCityRecord() const { return IsValid() ? ReadU16Le(data_) : 0; }
std::uint16_t PartTableEntry::GetPartNumber() const { return IsValid() ? ReadU16Le(data_ + 2) : 0; }

void PartTableEntry::GetStreetIndex(std::uint32_t& offset, std::uint16_t& size) const {
  offset = IsValid() ? ReadU32Le(data_ + 4) : 0;
  size = IsValid() ? ReadU16Le(data_ + 8) : 0;
}

bool PartTableEntry::GetPostcode(char* out) const {
  out[0] = 0;
  if (!IsValid()) return false;
  const std::uint32_t form = data_[10] & 0x0F;
  const std::uint32_t length = data_[10] >> 4;
  if (kFixedSize + length > size_) return false;
  const std::uint8_t* p = data_ + kFixedSize;
  if (form <= 2) {
    // Forms 0, 1 and 2 are little-endian numbers of 2, 3 and 4 bytes. A head byte of 0x31 means
    // form 1 and length 3, and the bytes 0x10 0x27 0x00 then print as 10000; leading zeros are not
    // kept.
    const std::uint32_t bytes = form + 2;
    if (length < bytes) return false;
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    std::snprintf(out, kPostcodeCapacity, "%u", value);
    return true;
  }
  if (form != 3) return false;
  std::memcpy(out, p, length);  // at most 15 bytes
  out[length] = 0;
  return true;
}

const std::uint8_t* PartTableEntry::GetStreets(std::uint32_t& size) const {
  size = 0;
  if (!IsValid()) return nullptr;
  const std::uint32_t at = kFixedSize + (data_[10] >> 4);
  if (at >= size_) return nullptr;
  size = size_ - at;
  return data_ + at;
}

PartTable::PartTable(const CityRecord& record, const std::uint8_t* trailing, std::uint32_t size)
    : entry0_(record.GetPartEntry(0)), data_(trailing), size_(trailing != nullptr ? size : 0) {}

std::uint32_t PartTable::GetCount() const { return size_ != 0 && entry0_.GetKind() == 2 ? entry0_.GetTableCount() : 0; }

PartTableEntry PartTable::GetEntry(std::uint32_t i) const {
  std::uint32_t begin = 0, end = 0;
  // GetTableEntry has made sure that begin is not past end, so checking end against the trailing
  // size bounds both.
  if (i >= GetCount() || !entry0_.GetTableEntry(i, begin, end) || end > size_) return PartTableEntry();
  return PartTableEntry(data_ + begin, end - begin);
}
