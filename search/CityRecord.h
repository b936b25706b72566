// Views of the area records the destination search reads (layout in
// tools/mapwriter/CityRecordWriter.h): the record's main part with its part entries or part keys,
// its name lists, and the part table of its trailing part with postcodes and street references.
//
// The bytes come from the map file, so every view is bounded by the size of the part it lies in:
// an offset, count or name that leaves it makes that item absent (an invalid view, a null name, a
// count of 0), never a read beyond it.
#pragma once

#include <cstdint>

#include "engine/IntRect.h"

// The three flag bits of a record's first byte.
struct RecordFlags {
  bool trailingNumbers = false;  // bit 0: every name is followed by a number
  bool bit1 = false;
  bool partKeys = false;  // bit 2: a record of part keys

  void Clear() { *this = RecordFlags(); }
};

// NUL-terminated names closed by an empty one.
class NameList {
 public:
  NameList() = default;
  NameList(const std::uint8_t* data, const std::uint8_t* end, bool numbers) : data_(data), end_(end), numbers_(numbers) {}

  // The first name when previous is null, else the name after previous (skipping its number);
  // null at the end of the list or when a name or number runs past the end.
  const char* Next(const char* previous) const;
  // The first name, or null.
  const char* First() const { return Next(nullptr); }

 private:
  const std::uint8_t* data_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  bool numbers_ = false;
};

class CityPartEntry {
 public:
  static constexpr std::uint32_t kFixedSize = 18;

  CityPartEntry() = default;
  CityPartEntry(const std::uint8_t* data, const std::uint8_t* end, bool numbers);

  bool IsValid() const { return data_ != nullptr; }
  std::uint8_t GetKind() const { return IsValid() ? data_[0] & 3 : 0; }
  std::uint16_t GetParentPart() const;
  std::uint16_t GetParentRecord() const;
  std::int32_t GetX() const;
  std::int32_t GetY() const;
  // The part's street-name index: offset from the record's first byte (0 = none) and size.
  void GetStreetIndex(std::uint32_t& offset, std::uint16_t& size) const;
  // Kind 2: the rectangle (empty for other kinds or when it leaves the part).
  IntRect GetRect() const;
  // Kind 2: the count of the sized table (entry 0: the number of part table entries).
  std::uint16_t GetTableCount() const;
  // Kind 2, entry 0: where part table entry i lies in the trailing part; false when the table or
  // the entry's bounds leave the main part.
  bool GetTableEntry(std::uint32_t i, std::uint32_t& begin, std::uint32_t& end) const;
  NameList GetNameList() const;

 private:
  // Bytes of the sized table, 0 when it leaves the part.
  std::uint32_t TableSize() const;

  const std::uint8_t* data_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  bool numbers_ = false;
};

class CityRecord {
 public:
  static constexpr std::uint32_t kKeysFixedSize = 37;

  CityRecord(const std::uint8_t* data, std::uint32_t size);

  // The record holds its fixed fields.
  bool IsValid() const;
  RecordFlags ReadFlags() const;
  // A record of part keys: the number of keys; a record of parts: the number of part entries.
  // Counts that leave the record give 0.
  std::uint32_t GetPartCount() const;
  // Part entry i of a record of parts; invalid when out of range or outside the record.
  CityPartEntry GetPartEntry(std::uint32_t i) const;
  // A record of part keys: key i (low half a city record number, high half its part table
  // index), its own names, parent, position, rectangle and street index.
  std::uint32_t GetPartKey(std::uint32_t i) const;
  NameList GetNameList() const;
  std::uint16_t GetParentPart() const;
  std::uint16_t GetParentRecord() const;
  std::int32_t GetX() const;
  std::int32_t GetY() const;
  IntRect GetRect() const;
  void GetStreetIndex(std::uint32_t& offset, std::uint16_t& size) const;

 private:
  bool IsKeys() const { return size_ > 0 && (data_[0] & 4) != 0; }

  const std::uint8_t* data_;
  std::uint32_t size_;
};

class PartTableEntry {
 public:
  static constexpr std::uint32_t kFixedSize = 11;
  static constexpr std::uint32_t kPostcodeCapacity = 16;

  PartTableEntry() = default;
  PartTableEntry(const std::uint8_t* data, std::uint32_t size);

  bool IsValid() const { return data_ != nullptr; }
  std::uint16_t GetCityRecord() const;
  std::uint16_t GetPartNumber() const;
  void GetStreetIndex(std::uint32_t& offset, std::uint16_t& size) const;
  // The postcode as text (numbers in decimal) into a buffer of kPostcodeCapacity; false (empty
  // text) when it leaves the entry or has an unknown form.
  bool GetPostcode(char* out) const;
  // The reference table of the entry's streets (after the postcode); null when there is none.
  const std::uint8_t* GetStreets(std::uint32_t& size) const;

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
};

// The part table of a record of parts, located through part entry 0.
class PartTable {
 public:
  PartTable(const CityRecord& record, const std::uint8_t* trailing, std::uint32_t size);

  std::uint32_t GetCount() const;
  PartTableEntry GetEntry(std::uint32_t i) const;

 private:
  CityPartEntry entry0_;
  const std::uint8_t* data_;
  std::uint32_t size_;
};
