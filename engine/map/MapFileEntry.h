// One map region file of the set, and the summary through which every map-data reader finds the
// files. Both are written by MapFileSet::Open before any reader exists; afterwards only the open
// and read-pending flags change, under the set's lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/map/MapFileHeader.h"

class MapFileEntry {
 public:
  MapFileEntry() = default;
  virtual ~MapFileEntry() = default;
  MapFileEntry(const MapFileEntry&) = delete;
  MapFileEntry& operator=(const MapFileEntry&) = delete;

  // 1 while the file is open and in use; 0 for a file that is not used or that failed for good.
  bool IsOpen() const { return open_.load(std::memory_order_acquire); }
  // 1 while an asynchronous read of the file is under way at the host.
  bool IsReadPending() const { return readPending_.load(std::memory_order_acquire); }

  // The 476 header bytes as read (for readers that take fields by address), null when the header
  // could not be read.
  const std::uint8_t* GetHeaderBytes() const { return headerBytes_ ? headerBytes_->data() : nullptr; }
  // The decoded header, null when the header could not be read.
  const MapFileHeader* GetHeader() const { return headerBytes_ ? &header_ : nullptr; }
  const MapIndexDirectory* GetDirectory() const { return directory_.get(); }
  // Eight u32 thresholds (32 bytes), unused slots 0xFFFFFFFF; null when the file has none.
  const std::uint8_t* GetLevelTable() const { return levelTable_ ? levelTable_->data() : nullptr; }
  const std::uint8_t* GetCountryTable() const { return hasCountryTable_ ? countryTable_.data() : nullptr; }
  std::uint32_t GetCountryTableSize() const { return static_cast<std::uint32_t>(countryTable_.size()); }
  // Size of the file in bytes as the host reported it at open; 0 when unknown.
  std::uint64_t GetFileSize() const { return fileSize_; }

 private:
  friend class MapFileSet;

  void SetOpen(bool open) { open_.store(open, std::memory_order_release); }
  void SetReadPending(bool pending) { readPending_.store(pending, std::memory_order_release); }
  void FreeData() {
    headerBytes_.reset();
    directory_.reset();
    levelTable_.reset();
    hasCountryTable_ = false;
    countryTable_.clear();
  }

  std::uint64_t fileSize_ = 0;  // as the host reported it at open; 0 when it could not tell
  std::atomic<bool> open_{false};
  std::atomic<bool> readPending_{false};
  std::unique_ptr<std::array<std::uint8_t, kMapFileHeaderSize>> headerBytes_;
  MapFileHeader header_;
  std::unique_ptr<MapIndexDirectory> directory_;
  std::unique_ptr<std::array<std::uint8_t, kMapLevelTableSize>> levelTable_;
  bool hasCountryTable_ = false;
  std::vector<std::uint8_t> countryTable_;
};

// The files of the set in the order of the host's list; the index is the file index used in
// block keys and read requests.
class MapFileEntryArray {
 public:
  std::uint32_t GetCount() const { return static_cast<std::uint32_t>(entries_.size()); }
  // Null for an index outside the array.
  const MapFileEntry* GetAt(std::uint32_t index) const { return index < entries_.size() ? &entries_[index] : nullptr; }

 private:
  friend class MapFileSet;
  MapFileEntry* At(std::uint32_t index) { return index < entries_.size() ? &entries_[index] : nullptr; }
  std::deque<MapFileEntry> entries_;  // deque: entries never move
};

class MapFilesInfo {
 public:
  // kBadLevelCount: a file's header counts more block index levels than its index directory holds
  // roots for (kDetailLevels); such a file is refused before any level is searched.
  enum State : int { kUsable = 0, kNotOpened = 1, kWrongVersion = 2, kBadLevelCount = 3 };

  MapFilesInfo() = default;
  virtual ~MapFilesInfo() = default;

  bool IsUsable() const { return state == kUsable; }
  const MapFileEntryArray& GetEntries() const { return entries; }

  std::uint32_t levelCount = 5;       // header word 36 of the first used file
  std::int32_t firstTotal = 0;        // sum of header word 40 over the used files, each at most what its file can hold
  std::int32_t secondTotal = 0;       // sum of header word 336 over the used files, the same way
  std::uint32_t largestBlockSize = 0;  // largest header word 32 of the used files
  MapFileEntryArray entries;
  int state = kNotOpened;
};
