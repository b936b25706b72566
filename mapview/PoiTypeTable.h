// The POI types of the POI category file, as the engine's catalogue of them. A code given singly
// is found by a hash look-up; other codes fall back to the ranges in the order they were added,
// the first range that holds the code winning. Every operation but GetCount takes the table's
// recursive lock; a reader on an engine thread that reads several types holds it with Lock and
// Unlock, so that a Clear (the host stopping or loading again) cannot delete a type meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/PoiTypeCatalog.h"
#include "foundation/CriticalSection.h"
#include "foundation/HashMap.h"
#include "mapview/PoiRangeIndex.h"
#include "mapview/PoiType.h"

class PoiTypeTable : public PoiTypeCatalog {
 public:
  static constexpr std::uint32_t kCodeBuckets = 101;

  PoiTypeTable();
  PoiTypeTable(const PoiTypeTable&) = delete;
  PoiTypeTable& operator=(const PoiTypeTable&) = delete;
  ~PoiTypeTable() override { Clear(); }

  // Only the key's code takes part.
  const PoiType* FindByCode(std::uint32_t key, std::uint32_t secondKey) override;
  // In the order the types were added; null out of range.
  const PoiType* GetTypeAt(std::int32_t index) override;
  std::int32_t GetCount() override { return static_cast<std::int32_t>(types_.size()); }
  void Lock() override { lock_.Enter(); }
  void Unlock() override { lock_.Leave(); }

  // The first type with that id; null when none.
  const PoiType* FindById(std::int32_t id);
  // Refuses (and deletes) a null type or one whose id a type here has already. A range another
  // type added before stays with that type; a single code goes to the latest type naming it.
  bool AddType(std::unique_ptr<PoiType> type);
  // Deletes every type; what the table gave out before is no longer valid.
  void Clear();
  // The most keys that one look-up of an id, a single code or a range's codes compares, whatever
  // ids and codes the file chose (without the lock, as GetCount).
  int GetWorstLookup() const;

 private:
  using CodeMap = HashMap<std::int32_t, const PoiType*, IntKeyTraits>;

  std::vector<std::unique_ptr<PoiType>> types_;
  CriticalSection lock_;
  CodeMap codes_;
  // The ranges in the order they were added (the first that holds a code gives its type).
  PoiRangeIndex ranges_;
  // Beside the lists, so that a file of many types is read in linear time: the type of each id
  // and the code pairs of ranges_. Growing maps, so that ids and codes a file chose for one
  // bucket are still found in a few steps.
  HashMap<std::int32_t, const PoiType*, IntKeyTraits> byId_;
  HashMap<std::uint64_t, bool, WideKeyTraits> heldRanges_;
};
