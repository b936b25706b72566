/*
 * Climbs from an area to the place above it by following parent references between city records.
 * Start sets key_ and asks for the first record, and Step drives the fetch. A finished fetch goes
 * to TakeRecord, which reads names and moves key_ upwards, or to TryNextFile when the record is
 * missing; both either begin another fetch or end the task. key_, fileIndex_ and countryEntry_
 * together say what Fetch asks for.
 */
#include "search/AreaCityTask.h"

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "engine/mapserver/MapDataServer.h"
#include "search/CityRecord.h"

const std::uint8_t* FindFileCountry(MapDataServer* server, std::uint32_t fileIndex, std::uint8_t countryCode) {
  const MapFilesInfo* files = server != nullptr ? server->GetMapFiles() : nullptr;
  if (files == nullptr || !files->IsUsable()) return nullptr;
  const MapFileEntry* file = files->GetEntries().GetAt(fileIndex);
  if (file == nullptr || !file->IsOpen() || file->GetCountryTable() == nullptr) return nullptr;
  return MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), countryCode);
}

namespace {

std::uint32_t FileCount(MapDataServer* server) {
  const MapFilesInfo* files = server != nullptr ? server->GetMapFiles() : nullptr;
  return files != nullptr && files->IsUsable() ? files->GetEntries().GetCount() : 0;
}

}  // namespace

void AreaCityTask::Start(std::uint32_t key, std::uint8_t countryCode, std::uint32_t fileIndex, MapDataServer* server) {
  fetch_.Restart();
  NavJob::Start(server);
  cityName_.reset();
  areaName_.reset();
  otherNames_.clear();
  key_ = key;
  countryCode_ = countryCode;
  fileIndex_ = fileIndex;
  nextFile_ = 0;
  climbs_ = 0;
  fetches_ = 0;
  countryEntry_ = FindFileCountry(server, fileIndex, countryCode);
  // Record number 0 means no record. The country must exist in the starting file, even though
  // other files may be tried later.
  if (countryEntry_ == nullptr || (key & 0xFFFF) == 0) {
    SetDone();
    return;
  }
  Fetch();
}

void AreaCityTask::Fetch() {
  ++fetches_;
  fetch_.Start(key_ & 0xFFFF, fileIndex_, countryEntry_, GetBoundServer());
}

void AreaCityTask::Step() {
  if (!IsStarted()) return;
  fetch_.Step();
  // Fetches that finish at once are worked off in the same call; the state is checked again
  // because either branch can end the task.
  while (IsStarted() && fetch_.IsDone()) {
    if (fetch_.GetRecord() == nullptr) {
      TryNextFile();
    } else {
      TakeRecord();
    }
    if (IsStarted()) fetch_.Step();
  }
}

void AreaCityTask::TakeRecord() {
  const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
  auto takeCity = [this](const NameList& names) {
    const char* first = names.First();
    cityName_ = std::make_unique<std::string>(first != nullptr ? first : "");
    if (first != nullptr) {
      for (const char* n = names.Next(first); n != nullptr; n = names.Next(n)) otherNames_.emplace_back(n);
    }
    SetDone();
  };
  // A part of the same record needs no fetch: the climb goes on here until it leaves the record.
  for (;;) {
    if (!record.IsValid()) {
      SetDone();
      return;
    }
    if (record.ReadFlags().partKeys) {
      takeCity(record.GetNameList());
      return;
    }
    const CityPartEntry part = record.GetPartEntry(key_ >> 16);
    if (!part.IsValid()) {
      SetDone();
      return;
    }
    if (part.GetKind() == 2) {
      takeCity(part.GetNameList());
      return;
    }
    const char* name = part.GetNameList().First();
    // Replaced on each climb, so the last area passed below the place remains.
    areaName_ = std::make_unique<std::string>(name != nullptr ? name : "");
    const std::uint32_t next = part.GetParentRecord() | (static_cast<std::uint32_t>(part.GetParentPart()) << 16);
    // The 65th climb ends the task, as does a parent record of 0, which leaves an area name but no
    // city name.
    if (++climbs_ > kMaxClimb || part.GetParentRecord() == 0) {
      SetDone();
      return;
    }
    // Parent record 12, part 3 gives the key 0x0003000C; coming from 0x0005000C the low halves
    // agree and no fetch is needed.
    const bool sameRecord = (next & 0xFFFF) == (key_ & 0xFFFF);
    key_ = next;
    if (!sameRecord) {
      Fetch();
      return;
    }
  }
}

void AreaCityTask::TryNextFile() {
  const std::uint32_t count = FileCount(GetBoundServer());
  for (; nextFile_ < count; ++nextFile_) {
    if (nextFile_ == fileIndex_) continue;
    const std::uint8_t* entry = FindFileCountry(GetBoundServer(), nextFile_, countryCode_);
    if (entry == nullptr) continue;
    // The new file stays in use for later records. nextFile_ already points past it, so another
    // miss goes on from there and the search ends.
    fileIndex_ = nextFile_++;
    countryEntry_ = entry;
    Fetch();
    return;
  }
  nextFile_ = 0;
  SetDone();
}

void AreaCityTask::Restart() {
  fetch_.Restart();
  SetStarted();
}
