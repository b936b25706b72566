// The file's name and data value in the map file header: a 32-byte name at 172 (a short text
// without blanks, terminated: the region and the data's year, "NEUBRANDENBURG_2016"), the data's
// date as YYYYMMDD in the u32 at 344, and header flag bit 3 (u32 at 316), set when both are
// written. The search service reports them (its file name and file countries questions). They are
// read from and written into the header's bytes beside MapFileHeader's fields.
#pragma once

#include <cstdint>
#include <string>

#include "engine/map/MapFileHeader.h"

struct MapFileName {
  static constexpr std::uint32_t kNameAt = 172;
  static constexpr std::uint32_t kNameSize = 32;
  static constexpr std::uint32_t kDataValueAt = 344;
  static constexpr std::uint32_t kFlagNamed = 1u << 3;

  std::string name;
  std::uint32_t dataValue = 0;
  bool named = false;  // flag bit 3

  // From the kMapFileHeaderSize header bytes; empty for null.
  static MapFileName Read(const std::uint8_t* header);
  // Into the header bytes: the name cut to 31 characters, the value, flag bit 3 set.
  static void Write(std::uint8_t* header, const std::string& name, std::uint32_t dataValue);
  // The name and data value a map made from an input file gets ("neubrandenburg-2016.osm.bz2":
  // NEUBRANDENBURG_2016 and 20160000; "liechtenstein-2013-08-03.osm.pbf": LIECHTENSTEIN_2013 and
  // 20130803; without a year the name alone and 0).
  static MapFileName ForInput(const std::string& path);
};
