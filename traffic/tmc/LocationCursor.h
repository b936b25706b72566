// The records of one TMC location, gathered from the map files that hold part of it, joined into
// one chain per travel direction and flattened into two link lists: the location's own links
// first (each record's in reverse entry order), then the others. Records whose boundary links
// coincide are put next to each other; records with links on road level 7 order the chain (first
// those whose entry 0 alone is on level 7, then those with both ends on it, then those whose last
// own entry alone is, then the rest).
#pragma once

#include <cstdint>
#include <list>
#include <vector>

class BlockCache;
class TrafficMessageDetail;
struct LocationRecordRef;

struct CursorLink {
  std::uint8_t flag = 0;  // the link belongs to the point location itself
  std::uint32_t linkId = 0;
};

class LocationCursor {
 public:
  LocationCursor() = default;
  virtual ~LocationCursor() = default;

  // Forgets everything (the records themselves are not deleted).
  void Reset();
  // Appends a record; null is ignored.
  void AddRecord(LocationRecordRef* record);
  // The first record, null without records.
  LocationRecordRef* CurrentRecord() const { return slots_.empty() ? nullptr : slots_.front().record; }
  std::size_t RecordCount() const { return slots_.size(); }
  LocationRecordRef* RecordAt(std::size_t i) const { return i < slots_.size() ? slots_[i].record : nullptr; }
  // Gives back the location block of every record that holds its own (not a shared one).
  void ReleaseBlocks(BlockCache* cache);
  // Copies everything; the records are shared, not copied.
  void CopyFrom(const LocationCursor& other);

  // Builds both chains and both link lists; false without records.
  bool AssembleChains();

  std::uint16_t GetCode() const { return code_; }
  void SetCode(std::uint16_t code) { code_ = code; }
  std::int32_t PrimaryCount(int d) const { return primary_[Index(d)]; }
  std::size_t LinkCount(int d) const { return links_[Index(d)].size(); }
  // The order of the records in the chain of direction d (indexes in adding order).
  std::vector<std::size_t> ChainOrder(int d) const;

  // The link at the index (taken as 8 bits) of the d-list; false beyond the list.
  bool LinkAt(int d, std::uint32_t index, std::uint32_t& link) const;
  bool FirstLink(int d, std::uint32_t& link) const;
  // Entry primary count - 1, or entry 0 when the primary count is 0.
  bool LastPrimaryLink(int d, std::uint32_t& link) const;
  // The first entry whose flag is clear, or the last one when all are flagged.
  bool FirstUnflaggedLink(int d, std::uint32_t& link) const;
  // Append the d-list's links (every one, or only the flagged ones) to the detail's links, each
  // with its block id in the detail's blocks; answer whether the detail's links are non-empty.
  bool AddAllLinks(int d, TrafficMessageDetail& detail) const;
  bool AddFlaggedLinks(int d, TrafficMessageDetail& detail) const;

 private:
  struct Slot {
    std::uint8_t placed[2] = {0, 0};
    std::uint8_t attached[2] = {0, 0};
    LocationRecordRef* record = nullptr;
  };
  static int Index(int d) { return d == 1 ? 1 : 0; }
  // 0 to 3 as the chain order needs it; 4 for a slot that takes no part in direction d.
  int TypeOf(std::size_t slot, int d) const;
  // Entry 0's and entry p - 1's link of the slot in direction d; false when p is 0.
  bool Boundaries(std::size_t slot, int d, std::uint32_t& first, std::uint32_t& last) const;
  void Attach(std::list<std::size_t>& chain, std::list<std::size_t>::iterator at, int type, int d);
  void Flatten(int d);
  bool AddLinks(int d, TrafficMessageDetail& detail, bool flaggedOnly) const;

  std::int32_t primary_[2] = {0, 0};
  std::list<std::size_t> chains_[2];  // slot indexes
  std::uint16_t code_ = 0;
  std::vector<Slot> slots_;
  std::vector<CursorLink> links_[2];
};
