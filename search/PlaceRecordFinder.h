// Finds a place's record by its map country and record number in the loaded map files: the first
// usable file whose country table holds the country and whose copy of that country holds the
// record. The record (main part and part table) is read there and held while the finder lives.
// Owners step the finder until it is done and then ask IsFound.
#pragma once

#include <cstdint>

#include "engine/NavJob.h"
#include "search/RecordFetchJob.h"

class PlaceRecordFinder : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  // Binds the finder (state 1); the first file is tried at once.
  void Start(std::uint8_t countryCode, std::uint32_t record, MapDataServer* server);
  void Step() override;
  void Restart() override;

  bool IsFound() const { return found_; }
  std::uint32_t GetRecordNumber() const { return record_; }
  // After a find: the file, its entry of the country and the record's parts.
  std::uint32_t GetFileIndex() const { return file_; }
  const std::uint8_t* GetCountryRecord() const { return countryRecord_; }
  const RecordFetchJob& GetFetch() const { return fetch_; }

 private:
  // Starts the fetch in the next file that covers the country; false when none is left.
  bool TryNextFile();

  std::uint8_t countryCode_ = 0;
  std::uint32_t record_ = 0;
  std::uint32_t file_ = 0;
  std::uint32_t nextFile_ = 0;
  const std::uint8_t* countryRecord_ = nullptr;
  bool found_ = false;
  RecordFetchJob fetch_;
};
