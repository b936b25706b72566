/*
 * Converts a map's name and date between header bytes and a MapFileName, and derives both from an
 * input path. A result of ForInput passed to Write comes back unchanged from Read, because
 * ForInput keeps the name within the field.
 */
#include "engine/map/MapFileName.h"

#include <cctype>
#include <vector>

#include "engine/map/MapBytes.h"

MapFileName MapFileName::Read(const std::uint8_t* header) {
  MapFileName n;
  if (header == nullptr) return n;
  std::uint32_t length = 0;
  while (length < kNameSize - 1 && header[kNameAt + length] != 0) ++length;
  n.name.assign(reinterpret_cast<const char*>(header + kNameAt), length);
  n.dataValue = ReadU32Le(header + kDataValueAt);
  n.named = (ReadU32Le(header + MapFileHeader::kFlagsAt) & kFlagNamed) != 0;
  return n;
}

void MapFileName::Write(std::uint8_t* header, const std::string& name, std::uint32_t dataValue) {
  for (std::uint32_t i = 0; i < kNameSize; ++i) {
    // The last byte is always 0 and a shorter name is zero-padded, so nothing of an earlier name
    // remains.
    header[kNameAt + i] = i + 1 < kNameSize && i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0;
  }
  WriteU32Le(header + kDataValueAt, dataValue);
  WriteU32Le(header + MapFileHeader::kFlagsAt, ReadU32Le(header + MapFileHeader::kFlagsAt) | kFlagNamed);
}

MapFileName MapFileName::ForInput(const std::string& path) {
  std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  base = base.substr(0, base.find(".osm"));
  // The region: the text before the first '-'; the date: the digit groups after it.
  const std::size_t dash = base.find('-');
  std::string region = base.substr(0, dash);
  for (char& c : region) {
    const auto u = static_cast<unsigned char>(c);
    c = std::isalnum(u) ? static_cast<char>(std::toupper(u)) : '-';
  }
  std::vector<std::uint32_t> date;
  std::string digits;
  // Going one step past the end stores a digit group that ends the name; without a dash the loop
  // starts there and finds no date.
  for (std::size_t i = dash == std::string::npos ? base.size() : dash; i <= base.size(); ++i) {
    if (i < base.size() && std::isdigit(static_cast<unsigned char>(base[i]))) {
      digits += base[i];
    } else if (!digits.empty()) {
      // At most eight digits are converted, so the value fits 32 bits and stoul cannot throw.
      date.push_back(static_cast<std::uint32_t>(std::stoul(digits.substr(0, 8))));
      digits.clear();
    }
  }
  MapFileName n;
  if (!date.empty() && date[0] >= 1000 && date[0] <= 9999) {
    n.dataValue = date[0] * 10000 + (date.size() > 1 ? date[1] % 100 * 100 : 0) + (date.size() > 2 ? date[2] % 100 : 0);
  }
  // 26 characters leave room for the underscore, a four-digit year and the terminator: 26 + 1 + 4
  // + 1 = 32.
  n.name = region.substr(0, kNameSize - 6);
  if (n.dataValue != 0) n.name += "_" + std::to_string(n.dataValue / 10000);
  n.named = true;
  return n;
}
