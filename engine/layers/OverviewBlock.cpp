/*
 * Decodes the head of a raw overview block once, in the constructor, then answers lookups by
 * reading the tables in place. The bytes are not copied, so they must outlive the object. Area,
 * line and symbol lookups differ only in table position, entry size and section end, and share one
 * range check.
 */
#include "engine/layers/OverviewBlock.h"

#include "engine/map/MapBytes.h"

OverviewBlock::OverviewBlock(const std::uint8_t* data, std::uint32_t size) : data_(data), size_(size) {
  if (data == nullptr || size < kHeadSize) return;
  minX_ = ReadI32Le(data);
  minY_ = ReadI32Le(data + 4);
  step_ = ReadU16Le(data + 16);
  // A step of 0 would collapse every point onto the minimum corner.
  if (step_ == 0) step_ = 1;
  areaGroups_ = data[18];
  lineGroups_ = data[19];
  symbolGroups_ = ReadU16Le(data + 20) & 0x7FFF;
  areaEnd_ = ReadU16Le(data + 22);
  lineEnd_ = ReadU16Le(data + 24);
  symbolEnd_ = ReadU16Le(data + 26);
  categoryCount_ = data[28];
  groupsAt_ = kHeadSize + categoryCount_;
  recordsAt_ = groupsAt_ + 3 * (areaGroups_ + lineGroups_) + 4 * symbolGroups_;
  // The lookups index the tables relying on this test alone for their fit.
  valid_ = recordsAt_ <= size;
}

bool OverviewBlock::GroupAt(std::uint32_t tableAt, std::uint32_t entrySize, std::uint32_t count, std::uint32_t i,
                            std::uint32_t sectionStart, std::uint32_t sectionEnd, bool wideCode, Group& out) const {
  out = Group();
  if (!valid_ || i >= count) return false;
  const std::uint8_t* entry = data_ + tableAt + entrySize * i;
  out.code = wideCode ? ReadU16Le(entry) : entry[0];
  out.start = ReadU16Le(entry + entrySize - 2);
  // Entries store no end: neighbouring starts 200 and 260 make the first group 200 to 260.
  out.end = i + 1 < count ? ReadU16Le(entry + entrySize + entrySize - 2) : sectionEnd;
  // Records never lie in the head or the tables, nor beyond the section or the block.
  const std::uint32_t limit = sectionEnd < size_ ? sectionEnd : size_;
  // A bad range still answers true, as an empty group, so the groups after it stay reachable.
  if (out.start < sectionStart || out.end > limit || out.start > out.end) out.start = out.end = 0;
  return true;
}

bool OverviewBlock::AreaGroup(std::uint32_t i, Group& out) const {
  return GroupAt(groupsAt_, 3, areaGroups_, i, recordsAt_, areaEnd_, false, out);
}

bool OverviewBlock::LineGroup(std::uint32_t i, Group& out) const {
  return GroupAt(groupsAt_ + 3 * areaGroups_, 3, lineGroups_, i, recordsAt_, lineEnd_, false, out);
}

bool OverviewBlock::SymbolGroup(std::uint32_t i, Group& out) const {
  return GroupAt(groupsAt_ + 3 * (areaGroups_ + lineGroups_), 4, symbolGroups_, i, recordsAt_, symbolEnd_, true, out);
}

std::uint8_t OverviewBlock::NameCategory(std::uint32_t i) const {
  return valid_ && i < categoryCount_ ? data_[kHeadSize + i] : 0;
}
