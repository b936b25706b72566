/*
 * Fetches a place's record and copies its names into strings of its own, so the getters do not
 * depend on the fetched bytes. Step is called until the fetch is done; a missing or invalid record
 * still ends the task, with no names added.
 */
#include "search/NameListReadTask.h"

#include "search/CityRecord.h"

void NameListReadTask::Start(std::uint32_t key, int fileIndex, const std::uint8_t* countryEntry, MapDataServer* server) {
  NavJob::Start(server);
  key_ = key;
  hasMain_ = false;
  main_.clear();
  others_.clear();
  // The low half of the key is the record and the high half the part: 0x00030012 means part 3 of
  // record 0x12.
  fetch_.Start(key & 0xFFFF, static_cast<std::uint32_t>(fileIndex), countryEntry, server);
}

void NameListReadTask::Step() {
  if (!IsStarted()) return;
  fetch_.Step();
  if (!fetch_.IsDone()) return;
  const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
  if (fetch_.GetRecord() != nullptr && record.IsValid()) {
    const NameList names =
        record.ReadFlags().partKeys ? record.GetNameList() : record.GetPartEntry(key_ >> 16).GetNameList();
    const char* main = names.First();
    if (main != nullptr) {
      hasMain_ = true;
      main_ = main;
      for (const char* n = names.Next(main); n != nullptr; n = names.Next(n)) others_.emplace_back(n);
    }
  }
  SetDone();
}

void NameListReadTask::Restart() {
  fetch_.Restart();
  SetStarted();
}
