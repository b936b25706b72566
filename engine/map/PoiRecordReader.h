// POI blocks and their records.
//
// POI block: 0 i32 origin x; 4 i32 origin y; 8 u16 coordinate step; 10 u8 link count L; 11 u8
// map country code; 12 u8 category count C; 13 u8 record count N; 14 N u16 record offsets
// (grouped by category in category order); 14 + 2N C category entries {u16 category code, u8
// record count}; then L link table entries (u24: a link id without its low byte); then the city
// table, 4-byte entries {u16 city record number, u16 part number} up to the first record.
// POI record: byte 0 flags (kFlag... below, bits 2-3 house number form); byte 1 the city table
// index, 255 = the record's own city in the extra text; +2 u16 x, +4 u16 y (with kFlagHidden
// and an object id: a u32 map object id in their place, the POI has no position of its own); +6
// only when street and ZIP are absent: the link table index and the low byte of the POI's link;
// then the name,
// the house number (u8, u16 or text), the nibble-packed phone number, street and ZIP (the
// "city" text), the extra
// text, the u32 value and a 24-bit offset from the block start to the record's object reference
// table, each only when its flag says so.
//
// Every access is bounded by the block's size: a record or text that does not lie inside the
// block makes Decode fail and leaves the texts empty.
#pragma once

#include <cstdint>
#include <string>

class PoiBlock {
 public:
  static constexpr std::uint32_t kHeadSize = 14;

  PoiBlock() = default;
  PoiBlock(const std::uint8_t* data, std::uint32_t size) : data_(data), size_(size) {}

  // The head, the offset table and the category table lie inside the block.
  bool IsValid() const;
  std::int32_t OriginX() const;
  std::int32_t OriginY() const;
  std::uint16_t Step() const;
  std::uint8_t CategoryCount() const { return IsValid() ? data_[12] : 0; }
  std::uint8_t RecordCount() const { return IsValid() ? data_[13] : 0; }
  // Record i's address; null when i is out of range or the offset lies outside the block.
  const std::uint8_t* GetRecord(std::uint32_t i) const;
  // The category code of entry i (PoiBlockCategoryCode) and its record count; 0 when out of range.
  std::uint16_t CategoryCode(std::uint32_t i) const;
  std::uint8_t CategoryRecordCount(std::uint32_t i) const;
  // Index of the first record of category entry i.
  std::uint32_t CategoryFirstRecord(std::uint32_t i) const;
  std::uint8_t LinkCount() const { return IsValid() ? data_[10] : 0; }
  std::uint8_t CountryCode() const { return IsValid() ? data_[11] : 0; }
  // Link table entry i (the link id without its low byte); false when it lies outside the block.
  bool GetLink(std::uint32_t i, std::uint32_t& high) const;
  // Entries of the city table, which ends where the first record begins.
  std::uint32_t CityCount() const;
  // City table entry i; false beyond the table or the block.
  bool GetCity(std::uint32_t i, std::uint16_t& cityRecord, std::uint16_t& partNumber) const;

  const std::uint8_t* Data() const { return data_; }
  std::uint32_t Size() const { return size_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
};

std::uint16_t PoiBlockCategoryCode(const PoiBlock& block, std::uint32_t i);

// Decodes a nibble-packed phone number of at most inputSize bytes into output (capacity chars):
// 1 when the end nibble was reached within the capacity (terminator written), 0 otherwise
// (also when the input ends first). bytesUsed counts the bytes whose low nibble was read.
int DecodePhoneNumber(const std::uint8_t* packed, std::uint32_t inputSize, char* output, std::uint32_t capacity,
                      std::uint32_t* bytesUsed);

class PoiRecordReader {
 public:
  static constexpr std::uint8_t kFlagHidden = 0x01;
  static constexpr std::uint8_t kFlagPhone = 0x02;
  static constexpr std::uint8_t kFlagStreetCity = 0x20;
  static constexpr std::uint8_t kFlagValue = 0x40;
  static constexpr std::uint8_t kFlagObjectReference = 0x80;
  static constexpr std::uint8_t kExtraTextMarker = 255;
  static constexpr std::uint32_t kTextBufferSize = 100;

  PoiRecordReader() = default;
  virtual ~PoiRecordReader() = default;

  void SetRecord(const std::uint8_t* record, const PoiBlock& block);
  // Fills the texts and values; false (texts empty) when the record does not lie inside the block.
  bool Decode();
  // The position; 0 when its bytes do not lie inside the block.
  std::int32_t GetX() const;
  std::int32_t GetY() const;
  // Byte 1: the block's city table index, kExtraTextMarker when the record names its own city.
  // 255 too when the record does not lie inside the block.
  std::uint8_t GetCityIndex() const;
  // Byte 0; 0 when the record does not lie inside the block.
  std::uint8_t GetFlags() const;
  // The POI's road link from the block's link table (bytes 6 and 7 of a record without street and
  // ZIP texts); false for a record with those texts or an index beyond the table.
  bool GetLinkId(std::uint32_t& link) const;
  // The map object a record with kFlagHidden refers to (u32 at byte 2; 0 = none).
  std::uint32_t GetObjectId() const;

  const char* name = "";
  const char* houseNumber = "";
  const char* phone = "";
  const char* street = "";
  const char* city = "";
  const char* extraText = "";
  std::uint32_t value = 0;
  const std::uint8_t* objectReference = nullptr;  // the record's reference table, null without one

 private:
  void Clear();
  // The record's bytes offset .. offset + length - 1 lie inside the block.
  bool FieldInside(std::uint32_t offset, std::uint32_t length) const;
  char text_[kTextBufferSize] = {};
  const std::uint8_t* record_ = nullptr;
  PoiBlock block_;
};
