/*
 * Locates the sub-blocks of a name index in its file and resolves the leaf entries of street
 * indexes to streets. A sub-block's NameIndex copies the top's key and table, so it can locate
 * further sub-blocks, but it does not take over the city table or members that GetStreet needs.
 * GetStreet therefore depends on an earlier SetCityTable, and for kind 4 on AddMember. The city
 * bytes are kept as bare pointers.
 */
#include "search/NameIndex.h"

#include "search/CityRecord.h"


NameIndex::NameIndex(int kind, BlockCache* cache, const BlockKey& indexKey, const std::uint8_t* block,
                     std::uint32_t size)
    : kind_(kind), cache_(cache), indexKey_(indexKey), ownKey_(indexKey), table_(block, size),
      area_(table_.GetNodeArea()) {}

NameIndex::NameIndex(const NameIndex& top, const BlockKey& ownKey, const std::uint8_t* data, std::uint32_t size)
    : kind_(top.kind_), cache_(top.cache_), indexKey_(top.indexKey_), ownKey_(ownKey), table_(top.table_),
      area_{data, size}, wake_(top.wake_), wakeValue_(top.wakeValue_) {}

bool NameIndex::GetSubBlockKey(std::uint32_t n, BlockKey& key) const {
  std::uint32_t begin = 0, end = 0;
  if (!table_.GetSubBlock(n, begin, end)) return false;
  // With the index at offset 1000, stored size 200 and a sub-block from 50 to 80, the key is
  // offset 1250, size 30. The sum is 64 bits wide so that a range past the 32-bit limit is
  // refused, not wrapped.
  const std::uint64_t at = static_cast<std::uint64_t>(indexKey_.offset) + indexKey_.storedSize + begin;
  if (at + (end - begin) > 0xFFFFFFFFull) return false;
  key = BlockKey(indexKey_.fileIndex, static_cast<std::uint32_t>(at), end - begin);
  return true;
}

void NameIndex::SetCityTable(const std::uint8_t* record, std::uint32_t recordSize, const std::uint8_t* trailing,
                             std::uint32_t trailingSize) {
  cityRecord_ = record;
  cityRecordSize_ = recordSize;
  cityTrailing_ = trailing;
  cityTrailingSize_ = trailingSize;
}

void NameIndex::AddMember(std::uint16_t cityRecord, std::unique_ptr<NameIndex> member) {
  // A second member for the same city record replaces and destroys the first, so pointers from
  // GetMember end there.
  if (member) members_[cityRecord] = std::move(member);
}

const NameIndex* NameIndex::GetMember(std::uint16_t cityRecord) const {
  const auto it = members_.find(cityRecord);
  return it != members_.end() ? it->second.get() : nullptr;
}

bool NameIndex::GetStreet(const LeafEntry& leaf, PartTableEntry& entry, std::uint32_t& streetCode,
                          std::uint32_t* tableIndex) const {
  if (cityRecord_ == nullptr) return false;
  const CityRecord record(cityRecord_, cityRecordSize_);
  if (!record.IsValid()) return false;
  std::uint32_t table = 0;
  switch (kind_) {
    case 1:
      table = leaf.number;
      streetCode = leaf.type;
      break;
    case 3:
      // The leaf holds only the street code; the entry comes from SetRecordNumber and is 0 if that
      // was not called.
      table = recordNumber_;
      streetCode = leaf.number;
      break;
    case 4: {
      if (!record.ReadFlags().partKeys || leaf.number >= record.GetPartCount()) return false;
      // A key of 0x00030012 names member city record 18 and entry 3 of that city's part table.
      const std::uint32_t key = record.GetPartKey(leaf.number);
      // The member city's own table holds the street's part table entry.
      const NameIndex* member = GetMember(static_cast<std::uint16_t>(key & 0xFFFF));
      if (member == nullptr || member->cityRecord_ == nullptr || member->cityTrailing_ == nullptr) return false;
      const CityRecord memberRecord(member->cityRecord_, member->cityRecordSize_);
      if (!memberRecord.IsValid()) return false;
      entry = PartTable(memberRecord, member->cityTrailing_, member->cityTrailingSize_).GetEntry(key >> 16);
      streetCode = leaf.type;
      if (tableIndex != nullptr) *tableIndex = key >> 16;
      return entry.IsValid();
    }
    default:
      return false;
  }
  if (cityTrailing_ == nullptr) return false;
  entry = PartTable(record, cityTrailing_, cityTrailingSize_).GetEntry(table);
  if (tableIndex != nullptr) *tableIndex = table;
  // streetCode and tableIndex are already written here, so they count only when the result is
  // true.
  return entry.IsValid();
}
