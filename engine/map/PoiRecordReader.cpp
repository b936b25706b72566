/*
 * Reads points of interest out of a binary map block without copying it. PoiBlock locates the
 * tables and records by offsets computed from the counts in the head, and PoiRecordReader walks
 * one record's variable-length fields in their stored order. SetRecord has to come before Decode
 * and the getters. Decoded texts point into the block or into the reader's own buffer, so they
 * last only as long as the block's bytes and until the next Decode or SetRecord.
 */
#include "engine/map/PoiRecordReader.h"

#include <cstdio>
#include <cstring>

#include "engine/ClampedInt.h"
#include "engine/map/MapBytes.h"

namespace {

// Indexed by nibble values 0 to 14; 15 ends the number and must be tested before the lookup.
const char kPhoneCharacters[15] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '(', ')', '+', '-', ' '};

}  // namespace

bool PoiBlock::IsValid() const {
  if (data_ == nullptr || size_ < kHeadSize) return false;
  // Three records and two categories need 14 + 6 + 6 = 26 bytes. The link and city tables are not
  // part of this test, so their readers check their own ends.
  return kHeadSize + 2u * data_[13] + 3u * data_[12] <= size_;
}

std::int32_t PoiBlock::OriginX() const { return IsValid() ? ReadI32Le(data_) : 0; }
std::int32_t PoiBlock::OriginY() const { return IsValid() ? ReadI32Le(data_ + 4) : 0; }
std::uint16_t PoiBlock::Step() const { return IsValid() ? ReadU16Le(data_ + 8) : 0; }

const std::uint8_t* PoiBlock::GetRecord(std::uint32_t i) const {
  if (i >= RecordCount()) return nullptr;
  const std::uint32_t offset = ReadU16Le(data_ + kHeadSize + 2 * i);
  // Only the record's first byte is known to lie inside the block here; Decode checks the rest.
  return offset >= kHeadSize && offset < size_ ? data_ + offset : nullptr;
}

std::uint16_t PoiBlock::CategoryCode(std::uint32_t i) const {
  if (i >= CategoryCount()) return 0;
  // A category entry is three bytes: the code in the first two, the record count in the third.
  return ReadU16Le(data_ + kHeadSize + 2u * RecordCount() + 3 * i);
}

std::uint8_t PoiBlock::CategoryRecordCount(std::uint32_t i) const {
  if (i >= CategoryCount()) return 0;
  return data_[kHeadSize + 2u * RecordCount() + 3 * i + 2];
}

std::uint32_t PoiBlock::CategoryFirstRecord(std::uint32_t i) const {
  std::uint32_t first = 0;
  // With counts 4, 2 and 5, entry 2 starts at record 6. An index beyond the table gives the sum of
  // all counts.
  for (std::uint32_t k = 0; k < i && k < CategoryCount(); ++k) first += CategoryRecordCount(k);
  return first;
}

bool PoiBlock::GetLink(std::uint32_t i, std::uint32_t& high) const {
  high = 0;
  if (i >= LinkCount()) return false;
  // Computed in 64 bits, so that a large index cannot wrap round to an offset inside the block.
  const std::uint64_t at = kHeadSize + 2ull * RecordCount() + 3ull * CategoryCount() + 3ull * i;
  if (at + 3 > size_) return false;
  high = data_[at] | (data_[at + 1] << 8) | (static_cast<std::uint32_t>(data_[at + 2]) << 16);
  return true;
}

bool PoiBlock::GetCity(std::uint32_t i, std::uint16_t& cityRecord, std::uint16_t& partNumber) const {
  cityRecord = partNumber = 0;
  if (!IsValid()) return false;
  // CityCount bounds the index as well, because an entry behind the table would still lie in the
  // block but hold record bytes.
  const std::uint64_t at = kHeadSize + 2ull * RecordCount() + 3ull * CategoryCount() + 3ull * LinkCount() + 4ull * i;
  if (at + 4 > size_ || i >= CityCount()) return false;
  cityRecord = ReadU16Le(data_ + at);
  partNumber = ReadU16Le(data_ + at + 2);
  return true;
}

std::uint32_t PoiBlock::CityCount() const {
  if (!IsValid()) return 0;
  const std::uint64_t begin = kHeadSize + 2ull * RecordCount() + 3ull * CategoryCount() + 3ull * LinkCount();
  // The table ends where the first record begins (or with the block when there is none).
  std::uint64_t end = size_;
  for (std::uint32_t r = 0; r < RecordCount(); ++r) {
    const std::uint64_t offset = ReadU16Le(data_ + kHeadSize + 2 * r);
    // The lowest offset wins whatever the order of the records; offsets that point into the tables
    // are ignored.
    if (offset >= begin && offset < end) end = offset;
  }
  return end > begin ? static_cast<std::uint32_t>((end - begin) / 4) : 0;
}

std::uint16_t PoiBlockCategoryCode(const PoiBlock& block, std::uint32_t i) { return block.CategoryCode(i); }

int DecodePhoneNumber(const std::uint8_t* packed, std::uint32_t inputSize, char* output, std::uint32_t capacity,
                      std::uint32_t* bytesUsed) {
  std::uint32_t used = 0;
  int result = 0;
  for (std::uint32_t i = 0; i < capacity; ++i) {
    if (i / 2 >= inputSize) break;
    const std::uint8_t byte = packed[i / 2];
    std::uint8_t nibble = 0;
    if (i % 2 == 0) {
      // The low nibble comes first: bytes 0x21 0xF3 give "123", the fourth nibble ends the number
      // and two bytes are used.
      nibble = byte & 0x0F;
      ++used;
    } else {
      nibble = byte >> 4;
    }
    if (nibble == 15) {
      output[i] = 0;
      result = 1;
      break;
    }
    output[i] = kPhoneCharacters[nibble];
  }
  if (bytesUsed != nullptr) *bytesUsed = used;
  return result;
}

void PoiRecordReader::Clear() {
  name = houseNumber = phone = street = city = extraText = "";
  value = 0;
  objectReference = nullptr;
}

void PoiRecordReader::SetRecord(const std::uint8_t* record, const PoiBlock& block) {
  record_ = record;
  // The block object holds just an address and a size, so the bytes themselves must outlive the
  // reader's use of them.
  block_ = block;
  Clear();
}

std::int32_t PoiRecordReader::GetX() const {
  if (!FieldInside(2, 2)) return 0;
  // Origin 1000, step 10 and a stored 25 give 1250; the sum is made in 64 bits and clamped rather
  // than wrapped.
  return ClampToInt32(std::int64_t{block_.OriginX()} + std::int64_t{block_.Step()} * ReadU16Le(record_ + 2));
}

std::int32_t PoiRecordReader::GetY() const {
  if (!FieldInside(4, 2)) return 0;
  return ClampToInt32(std::int64_t{block_.OriginY()} + std::int64_t{block_.Step()} * ReadU16Le(record_ + 4));
}

bool PoiRecordReader::FieldInside(std::uint32_t offset, std::uint32_t length) const {
  const std::uint8_t* begin = block_.Data();
  if (record_ == nullptr || begin == nullptr || record_ < begin || record_ >= begin + block_.Size()) return false;
  // Adding in 64 bits keeps a large offset from wrapping below the block size.
  return static_cast<std::uint64_t>(record_ - begin) + offset + length <= block_.Size();
}

// The record's first bytes (flags, city index, position or object id, link bytes).
constexpr std::uint32_t kRecordHeadBytes = 8;

std::uint8_t PoiRecordReader::GetCityIndex() const {
  return FieldInside(0, kRecordHeadBytes) ? record_[1] : kExtraTextMarker;
}

std::uint8_t PoiRecordReader::GetFlags() const { return FieldInside(0, kRecordHeadBytes) ? record_[0] : 0; }

bool PoiRecordReader::GetLinkId(std::uint32_t& link) const {
  link = 0;
  // With street and city texts, bytes 6 and 7 already belong to the name and hold no link.
  if (!FieldInside(0, kRecordHeadBytes) || (record_[0] & kFlagStreetCity) != 0) return false;
  std::uint32_t high = 0;
  if (!block_.GetLink(record_[6], high)) return false;
  // A table value of 0x0102 and a low byte of 0x03 make link 0x010203.
  link = (high << 8) | record_[7];
  return true;
}

std::uint32_t PoiRecordReader::GetObjectId() const {
  if (!FieldInside(0, kRecordHeadBytes) || (record_[0] & kFlagHidden) == 0) return 0;
  return ReadU32Le(record_ + 2);
}

bool PoiRecordReader::Decode() {
  Clear();
  const std::uint8_t* begin = block_.Data();
  const std::uint8_t* end = begin + block_.Size();
  if (record_ == nullptr || record_ < begin || end - record_ < kRecordHeadBytes) return false;
  const std::uint8_t flags = record_[0];
  // Without the link bytes the name starts two bytes earlier.
  const std::uint8_t* p = record_ + ((flags & kFlagStreetCity) ? 6 : 8);
  // A text from p: its address, p moved behind its terminator; null when it runs off the block.
  auto text = [&]() -> const char* {
    if (p >= end) return nullptr;
    const void* nul = std::memchr(p, 0, static_cast<std::size_t>(end - p));
    if (nul == nullptr) return nullptr;
    const char* t = reinterpret_cast<const char*>(p);
    p = static_cast<const std::uint8_t*>(nul) + 1;
    return t;
  };
  // Every failure after this point goes through here, so no member keeps a text from a half-read
  // record.
  auto fail = [this]() {
    Clear();
    return false;
  };
  const char* n = text();
  if (n == nullptr) return fail();
  std::uint32_t bufferAt = 0;
  const char* house = "";
  // Forms 1 and 2 store a number that is printed into the buffer; form 3 points at text in the
  // block.
  switch ((flags >> 2) & 0x03) {
    case 1:
      if (p + 1 > end) return fail();
      house = text_;
      // The phone number shares the buffer and starts behind this terminator: "17" takes bytes 0
      // to 2, so the phone starts at 3.
      bufferAt = static_cast<std::uint32_t>(std::snprintf(text_, sizeof text_, "%u", unsigned{p[0]})) + 1;
      p += 1;
      break;
    case 2:
      if (p + 2 > end) return fail();
      house = text_;
      bufferAt = static_cast<std::uint32_t>(std::snprintf(text_, sizeof text_, "%u", unsigned{ReadU16Le(p)})) + 1;
      p += 2;
      break;
    case 3:
      house = text();
      if (house == nullptr) return fail();
      break;
    default:
      break;
  }
  const char* phoneText = "";
  if (flags & kFlagPhone) {
    std::uint32_t used = 0;
    char* out = text_ + bufferAt;
    if (DecodePhoneNumber(p, static_cast<std::uint32_t>(end - p), out, kTextBufferSize - bufferAt, &used) != 1) {
      return fail();  // a number without its end inside the buffer has no terminator
    }
    phoneText = out;
    // Moves to the byte behind the end nibble, where the next field starts.
    p += used;
  }
  const char* streetText = "";
  const char* cityText = "";
  if (flags & kFlagStreetCity) {
    streetText = text();
    cityText = streetText != nullptr ? text() : nullptr;
    if (cityText == nullptr) return fail();
  }
  const char* extra = "";
  if (record_[1] == kExtraTextMarker) {
    extra = text();
    if (extra == nullptr) return fail();
  }
  std::uint32_t v = 0;
  if (flags & kFlagValue) {
    if (end - p < 4) return fail();
    v = ReadU32Le(p);
    p += 4;
  }
  const std::uint8_t* reference = nullptr;
  if (flags & kFlagObjectReference) {
    if (end - p < 3) return fail();
    const std::uint32_t offset = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    // Only the start of the reference table is checked; whoever decodes it must bound its reads by
    // what is left of the block.
    if (offset >= block_.Size()) return fail();
    reference = begin + offset;
  }
  // Members are set once all fields have been read, so a successful Decode is the only way to fill
  // them.
  name = n;
  houseNumber = house;
  phone = phoneText;
  street = streetText;
  city = cityText;
  extraText = extra;
  value = v;
  objectReference = reference;
  return true;
}
