/*
 * Finds the map files that carry a given location table and remembers the result per table key.
 * Find scans the open files once for a key that matches, building an occurrence with its block
 * keys and index loader for each hit. Later calls return the stored list without looking at the
 * files, so the cache has to be cleared when the set of files changes.
 */
#include "traffic/tmc/TmcTableOccurrence.h"

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "foundation/ByteReaders.h"

bool TmcTableOccurrence::LocationBlockKey(std::uint32_t i, BlockKey& key) const {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  // The last index is refused because i + 1 would wrap to 0 and pair the wrong offsets.
  if (directory == nullptr || i == 0xFFFFFFFFu ||
      !PackedOffsetTable::Get(directory, directoryKey.storedSize, i, start) ||
      !PackedOffsetTable::Get(directory, directoryKey.storedSize, i + 1, end)) {
    return false;
  }
  // Offsets 1000 and 1600, for example, give a block of 600 bytes at 1000.
  key = BlockKey(fileIndex, start, static_cast<std::uint16_t>(end - start), false);
  return true;
}

TmcTableOccurrenceList* TmcTableCache::Find(std::uint8_t ltc, std::uint8_t ltn, const MapFilesInfo& files,
                                            BlockCache* cache, Lockable* lock) {
  const std::uint16_t key = Key(ltc, ltn);
  const auto cached = tables_.find(key);
  if (cached != tables_.end()) return &cached->second;
  TmcTableOccurrenceList list;
  const MapFileEntryArray& entries = files.GetEntries();
  for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
    const MapFileEntry* file = entries.GetAt(i);
    if (file == nullptr || !file->IsOpen() || file->GetCountryTable() == nullptr) continue;
    std::uint8_t mapCountry = 0;
    const std::uint8_t* descriptor = MapCountryTable::FindEntryByCodes(file->GetCountryTable(),
                                                                       file->GetCountryTableSize(), ltc, ltn, mapCountry);
    if (descriptor == nullptr) continue;
    auto occurrence = std::make_unique<TmcTableOccurrence>();
    // Skipped files count as well, so this remains the file's position in the array, which the
    // block keys also use.
    occurrence->fileIndex = i;
    occurrence->descriptor = descriptor;
    occurrence->mapCountry = mapCountry;
    occurrence->directoryKey = BlockKey(i, ReadU32At(descriptor, 6), ReadU16At(descriptor, 10), false);
    occurrence->indexRootKey = BlockKey(i, ReadU32At(descriptor, 2), TmcCodeIndexLoader::kNodeSize, false);
    occurrence->loader = std::make_unique<TmcCodeIndexLoader>(cache, i, occurrence->indexRootKey.offset, descriptor[1],
                                                              file->GetFileSize(), lock);
    list.push_back(std::move(occurrence));
  }
  if (list.empty()) return nullptr;
  // Elements of a std::map stay in place, so the returned pointer survives the adding of other
  // tables and ends with Clear.
  return &(tables_[key] = std::move(list));
}

std::vector<TmcCodeIndexLoader*> TmcTableCache::Loaders() const {
  std::vector<TmcCodeIndexLoader*> out;
  for (const auto& [key, list] : tables_) {
    for (const auto& occurrence : list) out.push_back(occurrence->loader.get());
  }
  return out;
}
