/*
 * Packs one run of house numbers into a start, a step count and flag bits, choosing a short or a
 * long item by their size.
 */
#include "tools/mapwriter/HouseNumberRuns.h"

bool EncodeHouseNumberRun(const MapHouseNumberRun& run, bool& shortItem, std::uint8_t& flags,
                          std::vector<std::uint8_t>& body) {
  body.clear();
  if (run.last < run.first || run.side > 1) return false;
  const std::uint32_t step = run.mixed ? 1 : 2;
  // A run of one parity spans whole steps; the reader widens it from its start.
  const std::uint32_t count = (run.last - run.first + step - 1) / step;
  // Odd numbers 1 to 9 give count 4, with start 1 if direction is set and 9 if not; for 1 to 8 the
  // count rounds up to 4 too.
  const std::uint32_t start = run.direction ? run.first : run.first + count * step;
  if (start > 0xFFFFF || count > 0xFFFFF) return false;
  flags = static_cast<std::uint8_t>((run.side << 1) | (run.mixed ? 0x04 : 0) | (run.direction ? 0x08 : 0));
  shortItem = start <= 0xFF && count <= 0xFF;
  if (shortItem) {
    body = {static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(count)};
    return true;
  }
  // The third byte is shared: bits 16-19 of start below, the low four bits of count above.
  body = {static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(start >> 8),
          static_cast<std::uint8_t>(((start >> 16) & 0x0F) | ((count & 0x0F) << 4)), static_cast<std::uint8_t>(count >> 4),
          static_cast<std::uint8_t>(count >> 12)};
  return true;
}
