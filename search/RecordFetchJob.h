// Reads one area record (a place, a part of one, or an area above them) of a map country by its
// 16-bit number: the country's record index (4000-byte nodes, leaves of {u32 number, location})
// gives the record's location, and its main and trailing parts are read through the block cache.
// Owners step the job until it is done and then test GetRecord (null: no such record).
//
// A country entry whose index depth is 0 or absurd ends the lookup at once as not found, without
// a read; so does a location whose middle and trailing sizes exceed its total size.
#pragma once

#include <cstdint>

#include "engine/NavJob.h"
#include "search/BlockReadJob.h"
#include "search/KeyedIndexWalk.h"

// Where a record lies: [offset, offset + total); the main part is its first total - middle -
// trailing bytes, the trailing part its last trailing bytes.
struct RecordLocation {
  std::uint32_t offset = 0;
  std::uint32_t total = 0;
  std::uint32_t middle = 0;
  std::uint32_t trailing = 0;

  bool IsConsistent() const { return std::uint64_t{middle} + trailing <= total; }
  std::uint32_t MainSize() const { return total - middle - trailing; }
};

// The walk of the record index (4000-byte nodes, 20-byte leaf entries).
class RecordIndexWalk : public KeyedIndexWalk {
 public:
  static constexpr std::uint32_t kNodeSize = 4000;
  static constexpr std::uint32_t kEntrySize = 20;
  RecordIndexWalk() : KeyedIndexWalk(kNodeSize, kEntrySize) {}
};

class RecordIndexLookup : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  // Binds the job (state 1); the walk begins at the first step.
  void Start(std::uint32_t recordId, std::uint32_t fileIndex, const std::uint8_t* countryEntry, MapDataServer* server);
  void Step() override;
  // Withdraws a pending node; state 1.
  void Restart() override;

  bool IsFound() const { return found_; }
  const RecordLocation& GetLocation() const { return location_; }
  std::uint32_t GetFileIndex() const { return fileIndex_; }
  std::uint32_t GetNodesRead() const { return walk_.GetNodesRead(); }

 private:
  void Finish();

  std::uint32_t recordId_ = 0;
  std::uint32_t fileIndex_ = 0;
  const std::uint8_t* countryEntry_ = nullptr;
  RecordLocation location_;
  bool found_ = false;
  RecordIndexWalk walk_;
};

// Reads the main and the trailing part of a located record.
class RecordPartsReader : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  void Start(std::uint32_t fileIndex, const RecordLocation& location, MapDataServer* server);
  void Step() override;
  void Restart() override;

  const BlockReadJob& GetMain() const { return main_; }
  const BlockReadJob& GetTrailing() const { return trailing_; }

 private:
  BlockReadJob main_;
  BlockReadJob trailing_;
  BlockReadJob third_;  // not read here; restarted with the others
};

class RecordFetchJob : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  // Binds the job (state 1) for the record of that country entry (the pointer that
  // MapCountryTable::FindByCode answers) in that file. Blocks held for an earlier record are given
  // back.
  void Start(std::uint32_t recordId, std::uint32_t fileIndex, const std::uint8_t* countryEntry, MapDataServer* server);
  void Step() override;
  void Restart() override;

  // The main part's bytes after state 12; null when the record was not found or not read.
  const std::uint8_t* GetRecord() const { return reader_.GetMain().GetData(); }
  std::uint32_t GetRecordSize() const { return reader_.GetMain().GetSize(); }
  // The trailing part (the part table), null when the record has none.
  const std::uint8_t* GetTrailing() const { return reader_.GetTrailing().GetData(); }
  std::uint32_t GetTrailingSize() const { return reader_.GetTrailing().GetSize(); }
  const RecordIndexLookup& GetLookup() const { return lookup_; }
  int GetFileIndex() const { return fileIndex_; }

 private:
  int fileIndex_ = -1;
  RecordPartsReader reader_;
  RecordIndexLookup lookup_;
};
