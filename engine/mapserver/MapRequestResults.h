// What the map data server hands back besides RouteLinkInfo: the nearest-road result record, the
// node record of a link end, the point and link lists, and copies of a block's name part for the
// name and run table requests.
//
// Containers that the server creates (the nearest-road results, the point lists, the link shape
// lists and the node record) belong to the caller once a request has finished and are freed with
// the server's Free functions; a cancelled request frees what the server created for it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/IdList.h"
#include "engine/MapPoint.h"
#include "engine/map/MapNameRecord.h"

// The answer of a nearest-road request: the matched link and the segment of its polyline.
struct NearestRoadResult {
  static constexpr std::uint32_t kKind = 2;

  std::uint8_t reserved = 0;
  std::uint8_t segmentIndex = 0;  // segment of the matched polyline that came nearest
  std::uint32_t kind = kKind;
  std::uint32_t linkId = 0;       // bit 27 set: travel runs against the element's drawing order

  friend bool operator==(const NearestRoadResult&, const NearestRoadResult&) = default;
};

using NearestRoadResultArray = std::vector<NearestRoadResult>;

// The node at one end of a link, as stored in its block (the guidance layers call it
// LinkResultList and the node byte its node kind).
struct LinkNodeRecord {
  std::uint32_t nodeId = 0;   // node index OR block id << 8
  std::uint8_t nodeByte = 0;  // byte 0 of the node in the geometry part's node table
  std::uint32_t storedX = 0;  // as stored: before the block's origin and coordinate step
  std::uint32_t storedY = 0;

  friend bool operator==(const LinkNodeRecord&, const LinkNodeRecord&) = default;
};

using LinkResultList = LinkNodeRecord;

// Points of element requests, in map units.
using MapPointList = std::vector<MapPoint>;

// A name part kept beyond the release of its block: the name record view of one element reads
// from this copy, so the caller may keep it as long as it likes.
class MapNameRecordCopy : public MapNameRecord {
 public:
  MapNameRecordCopy() = default;
  MapNameRecordCopy(const MapNameRecordCopy& other) { *this = other; }
  MapNameRecordCopy& operator=(const MapNameRecordCopy& other);

  // Copies the part and binds the view to the element's record; 1 on success, 0 (view unbound)
  // when the record cannot be read.
  int Assign(const std::uint8_t* part, std::uint32_t partSize, std::uint32_t element);
  bool IsBound() const { return RecordAddress() != nullptr; }
  // The i-th label name (list A), valid while the copy lives; null beyond the list.
  const char* GetLabelName(std::uint32_t i, std::uint8_t* code) const;

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t element_ = 0;
};

// The run table of a block's name part, over a copy of the part.
class RunTableCopy {
 public:
  RunTableCopy() { table_.fill(nullptr); }
  RunTableCopy(const RunTableCopy& other) { *this = other; }
  RunTableCopy& operator=(const RunTableCopy& other);

  void Assign(const std::uint8_t* part, std::uint32_t partSize);
  const RunTable& Table() const { return table_; }
  // Offset of entry i's item from the start of the part; -1 for an empty entry.
  int ItemOffset(std::uint32_t i) const;
  // The end of the copied part: run items are read before it.
  const std::uint8_t* End() const { return bytes_.data() + bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
  RunTable table_;
};

std::ostream& operator<<(std::ostream& os, const NearestRoadResult& r);
std::ostream& operator<<(std::ostream& os, const LinkNodeRecord& r);
