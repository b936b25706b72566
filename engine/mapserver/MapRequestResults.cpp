/*
 * Keeps private copies of a block's name part, so that name and run table answers stay readable on
 * their own. Both copy classes hold raw bytes plus pointers into those bytes, so copying an object
 * duplicates the bytes and derives the pointers again through Assign. The stream operators print
 * the plain result records.
 */
#include "engine/mapserver/MapRequestResults.h"

#include <ostream>

MapNameRecordCopy& MapNameRecordCopy::operator=(const MapNameRecordCopy& other) {
  if (this == &other) return *this;
  if (other.IsBound()) {
    // Binds again over this object's own bytes; copying just the base view would leave it pointing
    // into the other object's buffer.
    Assign(other.bytes_.data(), static_cast<std::uint32_t>(other.bytes_.size()), other.element_);
  } else {
    bytes_.clear();
    static_cast<MapNameRecord&>(*this) = MapNameRecord();
  }
  return *this;
}

const char* MapNameRecordCopy::GetLabelName(std::uint32_t i, std::uint8_t* code) const {
  if (!IsBound()) return nullptr;
  MapLabelRecord labels;
  if (labels.InitFromElement(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()), element_) != 1) return nullptr;
  return labels.GetName(i, code);
}

int MapNameRecordCopy::Assign(const std::uint8_t* part, std::uint32_t partSize, std::uint32_t element) {
  static_cast<MapNameRecord&>(*this) = MapNameRecord();
  element_ = element;
  if (part == nullptr) {
    bytes_.clear();
    return 0;
  }
  bytes_.assign(part, part + partSize);
  if (InitFromElement(bytes_.data(), partSize, element) != 1) {
    // Resets the view after a failed bind so that IsBound reports false; the copied bytes stay.
    static_cast<MapNameRecord&>(*this) = MapNameRecord();
    return 0;
  }
  return 1;
}

RunTableCopy& RunTableCopy::operator=(const RunTableCopy& other) {
  if (this != &other) Assign(other.bytes_.data(), static_cast<std::uint32_t>(other.bytes_.size()));
  return *this;
}

void RunTableCopy::Assign(const std::uint8_t* part, std::uint32_t partSize) {
  // Cleared first because the old entries point into bytes_, which is about to be emptied or
  // refilled.
  table_.fill(nullptr);
  if (part == nullptr || partSize == 0) {
    bytes_.clear();
    return;
  }
  bytes_.assign(part, part + partSize);
  BuildRunTable(bytes_.data(), partSize, table_);
}

int RunTableCopy::ItemOffset(std::uint32_t i) const {
  if (i >= table_.size() || table_[i] == nullptr) return -1;
  return static_cast<int>(table_[i] - bytes_.data());
}

std::ostream& operator<<(std::ostream& os, const NearestRoadResult& r) {
  return os << "NearestRoadResult{link=0x" << std::hex << r.linkId << std::dec << " segment=" << int(r.segmentIndex)
            << " kind=" << r.kind << "}";
}

std::ostream& operator<<(std::ostream& os, const LinkNodeRecord& r) {
  return os << "LinkNodeRecord{node=0x" << std::hex << r.nodeId << std::dec << " byte=" << int(r.nodeByte)
            << " stored=(" << r.storedX << "," << r.storedY << ")}";
}
