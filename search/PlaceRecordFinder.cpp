/*
 * Tries the loaded map files in index order until one yields the wanted record. TryNextFile picks
 * a file and starts fetch_ on it, and Step drives that fetch, moving on when it ends empty. The
 * job is done with found_ set, or done without it once the files run out.
 */
#include "search/PlaceRecordFinder.h"

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "engine/mapserver/MapDataServer.h"

void PlaceRecordFinder::Start(std::uint8_t countryCode, std::uint32_t record, MapDataServer* server) {
  fetch_.Restart();
  NavJob::Start(server);
  countryCode_ = countryCode;
  record_ = record;
  nextFile_ = 0;
  file_ = 0;
  countryRecord_ = nullptr;
  found_ = false;
  if (!TryNextFile()) {
    SetDone();
    return;
  }
  Step();
}

bool PlaceRecordFinder::TryNextFile() {
  const MapFilesInfo* files = GetMapFiles();
  if (files == nullptr || !files->IsUsable()) return false;
  for (; nextFile_ < files->GetEntries().GetCount(); ++nextFile_) {
    const MapFileEntry* file = files->GetEntries().GetAt(nextFile_);
    if (file == nullptr || !file->IsOpen() || file->GetCountryTable() == nullptr) continue;
    const std::uint8_t* country =
        MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), countryCode_);
    if (country == nullptr) continue;
    // nextFile_ moves past the chosen file before the fetch starts, so a retry resumes behind it:
    // with file 1 chosen, file_ is 1 and the next try begins at 2.
    file_ = nextFile_++;
    countryRecord_ = country;
    fetch_.Start(record_, file_, country, GetBoundServer());
    SetStep2();
    return true;
  }
  return false;
}

void PlaceRecordFinder::Step() {
  while (IsStep2()) {
    fetch_.Step();
    if (!fetch_.IsDone()) return;
    if (fetch_.GetRecord() != nullptr) {
      found_ = true;
      SetDone();
      return;
    }
    if (!TryNextFile()) {
      countryRecord_ = nullptr;
      SetDone();
    }
  }
}

void PlaceRecordFinder::Restart() {
  fetch_.Restart();
  found_ = false;
  SetStarted();
}
