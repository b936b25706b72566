/*
 * Turns a candidate key, with the record number in its low 16 bits and the part number above them,
 * into the key of its place. One record read is enough: Step waits for it, then makes the whole
 * climb at once.
 */
#include "search/CityKeyFetchTask.h"

#include "search/CityRecord.h"

void CityKeyFetchTask::Start(std::uint32_t key, int fileIndex, const std::uint8_t* countryEntry, MapDataServer* server) {
  NavJob::Start(server);
  key_ = key;
  fileIndex_ = fileIndex;
  fetch_.Start(key & 0xFFFF, static_cast<std::uint32_t>(fileIndex), countryEntry, server);
}

void CityKeyFetchTask::Step() {
  if (!IsStarted()) return;
  fetch_.Step();
  if (!fetch_.IsDone()) return;
  const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
  if (fetch_.GetRecord() != nullptr && record.IsValid() && !record.ReadFlags().partKeys) {
    const std::uint16_t number = static_cast<std::uint16_t>(key_ & 0xFFFF);
    for (std::uint32_t climb = 0; climb < kMaxClimb; ++climb) {
      const CityPartEntry part = record.GetPartEntry(key_ >> 16);
      if (!part.IsValid() || part.GetKind() == 2 || part.GetParentRecord() != number) break;
      // Key 0x00050012, whose part 5 names part 2 of record 0x12 as its parent, becomes
      // 0x00020012.
      key_ = std::uint32_t{number} | (std::uint32_t{part.GetParentPart()} << 16);
    }
  }
  SetDone();
}

void CityKeyFetchTask::Restart() {
  fetch_.Restart();
  SetStarted();
}
