/*
 * Owns the types in file order and indexes them by id, single code and range. AddType fills all
 * the indexes under one lock, and FindByCode asks the single codes first and the ranges only after
 * a miss.
 */
#include "mapview/PoiTypeTable.h"

#include <algorithm>

PoiTypeTable::PoiTypeTable() {
  codes_.InitHashTable(kCodeBuckets, false);
  // A type may name any number of codes.
  codes_.GrowWithContents(true);
  byId_.GrowWithContents(true);
  heldRanges_.GrowWithContents(true);
}

const PoiType* PoiTypeTable::FindByCode(std::uint32_t key, std::uint32_t) {
  LockGuard hold(&lock_);
  const PoiType* type = nullptr;
  // With type A holding the range 10 to 20 and type B the single code 15, code 15 gives B and 16
  // gives A, whichever was added first.
  if (codes_.Lookup(static_cast<std::int32_t>(key), type)) return type;
  return ranges_.Find(key);
}

const PoiType* PoiTypeTable::GetTypeAt(std::int32_t index) {
  LockGuard hold(&lock_);
  if (index < 0 || index >= static_cast<std::int32_t>(types_.size())) return nullptr;
  return types_[static_cast<std::size_t>(index)].get();
}

const PoiType* PoiTypeTable::FindById(std::int32_t id) {
  LockGuard hold(&lock_);
  const PoiType* type = nullptr;
  return byId_.Lookup(id, type) ? type : nullptr;
}

bool PoiTypeTable::AddType(std::unique_ptr<PoiType> type) {
  LockGuard hold(&lock_);
  if (type == nullptr) return false;
  // FindById takes the lock again, which works because it is recursive.
  if (type->GetId() && FindById(*type->GetId()) != nullptr) return false;
  // Taken before the move, which leaves the parameter null.
  const PoiType* added = type.get();
  types_.push_back(std::move(type));
  if (added->GetId()) byId_[*added->GetId()] = added;
  for (const PoiTypeRange& range : added->GetRanges().Ranges()) {
    bool& held = heldRanges_[PoiType::CodePair(range)];
    if (!held) ranges_.Add(range.LowerCode(), range.UpperCode(), added);
    held = true;
  }
  for (const PoiKey& key : added->GetCodes()) codes_[static_cast<std::int32_t>(key.code)] = added;
  return true;
}

void PoiTypeTable::Clear() {
  LockGuard hold(&lock_);
  // The indexes hold bare pointers into types_, so they are emptied under the same lock.
  types_.clear();
  codes_.RemoveAll();
  ranges_.Clear();
  byId_.RemoveAll();
  heldRanges_.RemoveAll();
}

int PoiTypeTable::GetWorstLookup() const {
  return std::max({byId_.GetWorstLookup(), codes_.GetWorstLookup(), heldRanges_.GetWorstLookup()});
}
