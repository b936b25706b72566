/*
 * Fetches a record in two stages: RecordIndexLookup walks the country's index to the record's
 * location, then RecordPartsReader reads the main and trailing parts side by side. RecordFetchJob
 * chains the two and is done early when the lookup finds nothing. All three advance through
 * repeated Step calls, and Restart takes each back to its started state.
 */
#include "search/RecordFetchJob.h"

#include "engine/map/MapBytes.h"
#include "engine/map/MapCountryTable.h"

void RecordIndexLookup::Start(std::uint32_t recordId, std::uint32_t fileIndex, const std::uint8_t* countryEntry,
                              MapDataServer* server) {
  walk_.Cancel();
  NavJob::Start(server);
  // The lookup uses 16 bits and drops the higher ones, so 0x00030120 looks up 0x0120.
  recordId_ = recordId & 0xFFFF;
  fileIndex_ = fileIndex;
  countryEntry_ = countryEntry;
  found_ = false;
  location_ = RecordLocation();
}

void RecordIndexLookup::Step() {
  if (IsStarted()) {
    found_ = false;
    if (countryEntry_ == nullptr) {
      SetDone();
      return;
    }
    const std::uint32_t depth = ReadU32Le(countryEntry_ + MapCountryTable::kRecordIndexDepthAt);
    const std::uint32_t root = ReadU32Le(countryEntry_ + MapCountryTable::kRecordIndexRootAt);
    // Zero means that the walk has already ended, found or not; otherwise later steps carry it on.
    if (walk_.Begin(GetBlockCache(), fileIndex_, root, RecordIndexWalk::kNodeSize, depth, recordId_) == 0) {
      Finish();
    } else {
      SetWaiting();
    }
  } else if (IsWaiting() && walk_.Step() == 0) {
    Finish();
  }
}

void RecordIndexLookup::Finish() {
  if (walk_.IsFound()) {
    const std::uint8_t* e = walk_.GetEntry();
    RecordLocation l{ReadU32Le(e + 4), ReadU32Le(e + 8), ReadU32Le(e + 12), ReadU32Le(e + 16)};
    // An inconsistent location would make MainSize wrap below zero, so it counts as not found, as
    // does an empty record.
    if (l.IsConsistent() && l.total != 0) {
      location_ = l;
      found_ = true;
    }
  }
  SetDone();
}

void RecordIndexLookup::Restart() {
  walk_.Cancel();
  SetStarted();
}

void RecordPartsReader::Start(std::uint32_t fileIndex, const RecordLocation& l, MapDataServer* server) {
  NavJob::Start(server);
  main_.Start(BlockKey(fileIndex, l.offset, l.MainSize()), server);
  // With total 1000, middle 200 and trailing 100, the main part is the first 700 bytes and this
  // one starts 900 bytes in.
  trailing_.Start(BlockKey(fileIndex, l.offset + (l.total - l.trailing), l.trailing), server);
}

void RecordPartsReader::Step() {
  if (!main_.IsDone()) main_.Step();
  if (!trailing_.IsDone()) trailing_.Step();
  if (main_.IsDone() && trailing_.IsDone()) SetDone();
}

void RecordPartsReader::Restart() {
  main_.Restart();
  trailing_.Restart();
  third_.Restart();
  SetStarted();
}

void RecordFetchJob::Start(std::uint32_t recordId, std::uint32_t fileIndex, const std::uint8_t* countryEntry,
                           MapDataServer* server) {
  reader_.Restart();
  // Blocks of an earlier record go back before the new one is looked up.
  reader_.Start(0, RecordLocation(), server);
  NavJob::Start(server);
  fileIndex_ = static_cast<int>(fileIndex);
  lookup_.Start(recordId, fileIndex, countryEntry, server);
}

void RecordFetchJob::Step() {
  if (IsStarted()) {
    lookup_.Step();
    if (!lookup_.IsDone()) return;
    if (!lookup_.IsFound()) {
      SetDone();
      return;
    }
    reader_.Start(static_cast<std::uint32_t>(fileIndex_), lookup_.GetLocation(), GetBoundServer());
    // Control falls into the next test, so the reads get their first step in this same call.
    SetStep2();
  }
  if (IsStep2()) {
    reader_.Step();
    if (reader_.IsDone()) SetDone();
  }
}

void RecordFetchJob::Restart() {
  lookup_.Restart();
  reader_.Restart();
  SetStarted();
}
