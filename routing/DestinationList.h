// An owning list of destination records: the stop-overs of a tour, the candidates of an
// ambiguous address, search results.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "routing/DestinationRecord.h"

class DestinationList {
 public:
  DestinationList() = default;
  virtual ~DestinationList() = default;
  DestinationList(const DestinationList&) = delete;
  DestinationList& operator=(const DestinationList&) = delete;

  // Appends a copy; the caller keeps its own record.
  void AddCopy(const DestinationRecord& record) { records_.push_back(std::make_unique<DestinationRecord>(record)); }
  // Appends the record and takes ownership of it.
  void Add(DestinationRecord* record) { records_.emplace_back(record); }
  // No range check: callers stay below the count.
  DestinationRecord* GetAt(int index) const { return records_[static_cast<std::size_t>(index)].get(); }
  int GetCount() const { return static_cast<int>(records_.size()); }
  // Deletes every record.
  void RemoveAll() {
    records_.clear();
    ++generation_;
  }
  // Counts the times the records were deleted. Records are only ever appended in between, so an
  // index names the same record for as long as this stays the same: a list shown from the
  // records keeps index and generation, never a pointer that the next search frees.
  std::uint64_t GetGeneration() const { return generation_; }
  // Empties this list, then appends a copy of every record of other; a list assigned to itself
  // stays as it is.
  void AssignFrom(const DestinationList& other) {
    if (&other == this) return;
    RemoveAll();
    for (const auto& record : other.records_) AddCopy(*record);
  }

 private:
  std::vector<std::unique_ptr<DestinationRecord>> records_;
  std::uint64_t generation_ = 0;
};
