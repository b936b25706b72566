// An overview block: the coarse map of one tile at one overview level.
//
//   0, 4, 8, 12  i32 minimum x, minimum y, maximum x, maximum y
//   16           u16 coordinate step (x = minimum x + step * stored x, likewise y)
//   18           u8 number of area groups A;  19 u8 number of line groups L
//   20           u16 bits 0-14 number of symbol groups S
//   22, 24, 26   u16 end offsets of the area, line and symbol sections
//   28           u8 t, the length of the name category table that follows at 29
//   29 + t       A area groups (u8 style code, u16 start of its records), then L line groups (u8
//                line code, u16 start), then S symbol groups (u16 symbol type 60000-60021, u16
//                start) in ascending type order.
// A group's records run from its start to the next group's start, the last group's to its
// section's end.
//   area record:   u16 w (n = w >> 1), u16 x, u16 y, n pairs of signed delta bytes whose bit 0 is an
//                  edge flag (the value is the byte shifted right by one);
//   line record:   u16 w (bit 0 named, n = w >> 1), u16 x, u16 y, n pairs of signed delta bytes, and
//                  when named one byte (bits 0-2 name kind, 3-7 index into the category table) and a
//                  NUL-terminated name;
//   symbol record: byte 0 bits 0-6 record length, bit 7 label flag; u16 x at 1, u16 y at 3; a
//                  NUL-terminated label from 5 when the length exceeds 5.
// Every offset and record is checked against the block's size: what does not lie inside it is
// absent.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

class OverviewBlock {
 public:
  static constexpr std::uint32_t kHeadSize = 29;
  static constexpr std::uint16_t kFirstSymbolType = 60000;
  static constexpr std::uint16_t kLastSymbolType = 60021;

  // A group's code (style, line code or symbol type) and its records' byte range.
  struct Group {
    std::uint16_t code = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
  };

  OverviewBlock(const std::uint8_t* data, std::uint32_t size);

  bool IsValid() const { return valid_; }
  std::int32_t MinX() const { return minX_; }
  std::int32_t MinY() const { return minY_; }
  std::uint16_t Step() const { return step_; }
  std::uint32_t AreaGroupCount() const { return areaGroups_; }
  std::uint32_t LineGroupCount() const { return lineGroups_; }
  std::uint32_t SymbolGroupCount() const { return symbolGroups_; }
  // False when i is out of range; a group whose range does not lie inside its section is empty.
  bool AreaGroup(std::uint32_t i, Group& out) const;
  bool LineGroup(std::uint32_t i, Group& out) const;
  bool SymbolGroup(std::uint32_t i, Group& out) const;
  // Byte i of the name category table; 0 beyond it.
  std::uint8_t NameCategory(std::uint32_t i) const;

  const std::uint8_t* Data() const { return data_; }
  std::uint32_t Size() const { return size_; }
  // Map coordinates of stored values (the points after a record's first step away from it by
  // deltas, so their values may fall below 0 or pass 16 bits). A damaged block's corner and step
  // can take them far beyond 32 bits: they are computed in 64 and held to the range that map
  // points carry (FlaggedPoint), where a difference of two still fits 32 bits.
  static constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 30;
  std::int32_t X(std::int64_t stored) const { return Coordinate(minX_, stored); }
  std::int32_t Y(std::int64_t stored) const { return Coordinate(minY_, stored); }

 private:
  std::int32_t Coordinate(std::int32_t min, std::int64_t stored) const {
    const std::int64_t value = min + std::int64_t{step_} * stored;
    return static_cast<std::int32_t>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit - 1));
  }
  bool GroupAt(std::uint32_t tableAt, std::uint32_t entrySize, std::uint32_t count, std::uint32_t i,
               std::uint32_t sectionStart, std::uint32_t sectionEnd, bool wideCode, Group& out) const;

  const std::uint8_t* data_;
  std::uint32_t size_;
  bool valid_ = false;
  std::int32_t minX_ = 0;
  std::int32_t minY_ = 0;
  std::uint16_t step_ = 1;
  std::uint32_t areaGroups_ = 0;
  std::uint32_t lineGroups_ = 0;
  std::uint32_t symbolGroups_ = 0;
  std::uint32_t areaEnd_ = 0;
  std::uint32_t lineEnd_ = 0;
  std::uint32_t symbolEnd_ = 0;
  std::uint32_t categoryCount_ = 0;
  std::uint32_t groupsAt_ = 0;
  std::uint32_t recordsAt_ = 0;  // behind the group tables
};

