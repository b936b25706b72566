/*
 * Searches and lists the countries of a raw country table, working directly on its bytes. The find
 * and collect functions run IsValid over the whole table first, and their loops then index with no
 * further bounds checks, so new code must do the same before it uses EntryOffset. Both find
 * functions return pointers into the table, valid only as long as its bytes are.
 */
#include "engine/map/MapCountryTable.h"

#include "engine/map/MapBytes.h"

namespace {

std::uint32_t EntryCount(const std::uint8_t* table) { return ReadU16Le(table + MapCountryTable::kCountAt); }

std::uint32_t EntryOffset(const std::uint8_t* table, std::uint32_t index) {
  return ReadU16Le(table + MapCountryTable::kOffsetsAt + 2 * index);
}

}  // namespace

bool MapCountryTable::IsValid(const std::uint8_t* table, std::uint32_t size) {
  // The count occupies bytes 1 and 2, so three bytes must exist before it is read.
  if (table == nullptr || size < kOffsetsAt) return false;
  const std::uint32_t count = EntryCount(table);
  if (kOffsetsAt + 2 * count > size) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t entry = EntryOffset(table, i);
    // The fixed part must fit before the sub-entry count at +70 is read. With two sub-entries, an
    // entry at offset 7 needs 7 + 71 + 24 = 102 bytes.
    if (entry + kSubEntriesAt > size) return false;
    const std::uint32_t subCount = table[entry + kSubCountAt];
    if (entry + kSubEntriesAt + subCount * kSubEntrySize > size) return false;
  }
  return true;
}

const std::uint8_t* MapCountryTable::FindByCode(const std::uint8_t* table, std::uint32_t size, std::uint8_t code) {
  if (!IsValid(table, size)) return nullptr;
  // The unsigned index is tested before it is decremented: three entries are visited as 2, 1, 0,
  // an empty table not at all.
  for (std::uint32_t i = EntryCount(table); i-- > 0;) {
    const std::uint32_t entry = EntryOffset(table, i);
    if (table[entry + kCodeAt] == code) return table + entry + kRecordAt;
  }
  return nullptr;
}

const std::uint8_t* MapCountryTable::FindEntryByCodes(const std::uint8_t* table, std::uint32_t size,
                                                      std::uint8_t countryKey, std::uint8_t tableNumber,
                                                      std::uint8_t& countryCode) {
  countryCode = 0;
  if (!IsValid(table, size)) return nullptr;
  for (std::uint32_t i = EntryCount(table); i-- > 0;) {
    const std::uint32_t entry = EntryOffset(table, i);
    if (table[entry + kKeyAt] != countryKey) continue;
    const std::uint32_t subCount = table[entry + kSubCountAt];
    // When no sub-entry matches, the outer loop goes on, as an earlier entry may have the same
    // key.
    for (std::uint32_t s = 0; s < subCount; ++s) {
      const std::uint8_t* sub = table + entry + kSubEntriesAt + s * kSubEntrySize;
      if (sub[0] == tableNumber) {
        countryCode = table[entry + kCodeAt];
        return sub;
      }
    }
  }
  return nullptr;
}

void MapCountryTable::CollectCodes(const std::uint8_t* table, std::uint32_t size, std::vector<std::int32_t>& codes) {
  if (!IsValid(table, size)) return;
  for (std::uint32_t i = EntryCount(table); i-- > 0;) codes.push_back(table[EntryOffset(table, i) + kCodeAt]);
}

void MapCountryTable::CollectSubEntries(const std::uint8_t* table, std::uint32_t size,
                                        std::vector<std::pair<std::uint8_t, std::uint8_t>>& pairs) {
  if (!IsValid(table, size)) return;
  const std::uint32_t count = EntryCount(table);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t entry = EntryOffset(table, i);
    const std::uint32_t subCount = table[entry + kSubCountAt];
    for (std::uint32_t s = 0; s < subCount; ++s) {
      pairs.emplace_back(table[entry + kKeyAt], table[entry + kSubEntriesAt + s * kSubEntrySize]);
    }
  }
}
