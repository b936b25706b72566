// Where the location table of one table key (TMC country code, table number) lies in the map
// files: one occurrence per file whose country table lists it, in file order, each with the keys of
// its directory and code index root and its own code index loader. The cache keeps the lists of
// the keys that matched until it is cleared; a key that matched no file is looked up again the
// next time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/map/BlockKey.h"
#include "traffic/tmc/TmcCodeIndexLoader.h"

class BlockCache;
class Lockable;
class MapFilesInfo;

class TmcTableOccurrence {
 public:
  std::uint32_t fileIndex = 0;
  BlockKey directoryKey;  // uncompressed, sized by the descriptor's u16
  BlockKey indexRootKey;  // uncompressed, one 4000-byte node
  const std::uint8_t* descriptor = nullptr;  // the 12 bytes in the file's country table
  std::uint32_t mapCountry = 0;              // of the country entry that lists the table
  const std::uint8_t* directory = nullptr;   // while the directory block is held
  std::unique_ptr<TmcCodeIndexLoader> loader;

  // The key of location block i from the held directory: Get(i) to Get(i + 1), the size taken as
  // 16 bits. False without the directory or when an entry lies beyond it.
  bool LocationBlockKey(std::uint32_t i, BlockKey& key) const;
};

using TmcTableOccurrenceList = std::vector<std::unique_ptr<TmcTableOccurrence>>;

class TmcTableCache {
 public:
  // The key of a table: ltc x 256 + ltn.
  static std::uint16_t Key(std::uint8_t ltc, std::uint8_t ltn) { return static_cast<std::uint16_t>(ltc << 8 | ltn); }

  // The occurrences of the table in the open files that have a country table; null when there are
  // none. Each occurrence's loader reads through the cache under the owner's lock (see
  // TmcCodeIndexLoader).
  TmcTableOccurrenceList* Find(std::uint8_t ltc, std::uint8_t ltn, const MapFilesInfo& files, BlockCache* cache,
                               Lockable* lock = nullptr);
  // The loaders of every list.
  std::vector<TmcCodeIndexLoader*> Loaders() const;
  // Deletes every list with its loaders.
  void Clear() { tables_.clear(); }
  std::size_t Size() const { return tables_.size(); }

 private:
  std::map<std::uint16_t, TmcTableOccurrenceList> tables_;
};
