/*
 * Finds labelled names and the short name inside the copied name part, comparing list and text
 * positions with end_.
 */
#include "routing/leg/SegmentNameRecord.h"

const char* SegmentNameRecord::GetLabel(std::uint32_t i, std::uint8_t* flags, std::uint8_t* nameCode) const {
  const std::uint8_t* list = ListStart(kHasLabelled);
  // The list is a count byte, that many flag bytes, then the names: with a count of 3 the names
  // begin at byte 4.
  if (list == nullptr || list >= end_ || i >= list[0] || list + 1 + list[0] > end_) return nullptr;
  if (flags != nullptr) *flags = list[1 + i];
  return StepNames(list + 1 + list[0], i, HasOwnCodes(), nameCode);
}

const char* SegmentNameRecord::GetShortName() const {
  if (!HasPart3Field()) return nullptr;
  const std::uint8_t* text = Part2Address();
  if (text == nullptr) return nullptr;
  for (const std::uint8_t* p = text; p < end_; ++p) {
    if (*p == 0) return reinterpret_cast<const char*>(text);
  }
  return nullptr;
}
