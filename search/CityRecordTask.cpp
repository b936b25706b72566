/*
 * Fetches one record at a time: the place's own record first, then those of the areas above it.
 * Step hands a finished fetch to ReadPlace in the started state and to Climb in state 2, and both
 * either start the next fetch or end the job. parentPart_ carries the position in the chain from
 * one fetch to the next, and recordNumber_ tells which record is in hand.
 */
#include "search/CityRecordTask.h"

#include "engine/map/MapCountryTable.h"
#include "search/CityRecord.h"

CityRecordTask::~CityRecordTask() = default;

void CityRecordTask::Start(std::uint32_t recordNumber, std::uint32_t fileIndex, const std::uint8_t* countryEntry,
                           MapDataServer* server) {
  NavJob::Start(server);
  top_.reset();
  second_.reset();
  main_.reset();
  others_.clear();
  count_ = 0;
  climbs_ = 0;
  fetches_ = 0;
  fileIndex_ = fileIndex;
  countryEntry_ = countryEntry;
  Fetch(recordNumber);
}

void CityRecordTask::Fetch(std::uint32_t record) {
  recordNumber_ = record;
  if (!fetch_) fetch_ = std::make_unique<RecordFetchJob>();
  ++fetches_;
  fetch_->Start(record, fileIndex_, countryEntry_, GetBoundServer());
}

void CityRecordTask::Step() {
  if (!fetch_ || (!IsStarted() && !IsStep2())) return;
  fetch_->Step();
  if (!fetch_->IsDone()) return;
  if (IsStarted()) {
    ReadPlace();
  } else {
    Climb();
  }
}

void CityRecordTask::ReadPlace() {
  const CityRecord record(fetch_->GetRecord(), fetch_->GetRecordSize());
  if (!record.IsValid()) {
    SetDone();
    return;
  }
  NameList names;
  if (record.ReadFlags().partKeys) {
    names = record.GetNameList();
    parentRecord_ = record.GetParentRecord();
    parentPart_ = record.GetParentPart();
    count_ = static_cast<std::uint16_t>(record.GetPartCount());
  } else {
    const CityPartEntry entry = record.GetPartEntry(0);
    if (!entry.IsValid()) {
      SetDone();
      return;
    }
    names = entry.GetNameList();
    parentRecord_ = entry.GetParentRecord();
    parentPart_ = entry.GetParentPart();
    count_ = entry.GetTableCount();
  }
  const bool noMainName =
      countryEntry_ != nullptr && (countryEntry_[MapCountryTable::kRecordFlagsAt] & MapCountryTable::kFlagNoMainName) != 0;
  if (noMainName) {
    // An empty name, unlike null, is still handed out as the main name; the names in the record
    // are then passed over, the other names included.
    main_ = std::make_unique<std::string>();
  } else if (const char* first = names.First()) {
    main_ = std::make_unique<std::string>(first);
    for (const char* n = names.Next(first); n != nullptr; n = names.Next(n)) others_.emplace_back(n);
  }
  // Record number 0 names no record.
  if (parentRecord_ == 0) {
    SetDone();
    return;
  }
  Fetch(parentRecord_);
  SetStep2();
}

void CityRecordTask::Climb() {
  for (;;) {
    const CityRecord record(fetch_->GetRecord(), fetch_->GetRecordSize());
    const CityPartEntry entry = record.GetPartEntry(parentPart_);
    // The limit is tested last, so just the areas that pass the kind test use it up; the 65th ends
    // the climb.
    if (!entry.IsValid() || entry.GetKind() == 0 || entry.GetKind() == 2 || ++climbs_ > kMaxClimb) {
      SetDone();
      return;
    }
    // For areas A, then B, then C on the way up, this leaves C as the top name and B as the
    // second.
    second_ = std::move(top_);
    const char* name = entry.GetNameList().First();
    top_ = std::make_unique<std::string>(name != nullptr ? name : "");
    const std::uint16_t nextRecord = entry.GetParentRecord();
    parentPart_ = entry.GetParentPart();
    if (nextRecord == 0) {
      SetDone();
      return;
    }
    // A parent in the record already in hand is read in the next turn of the loop, without a
    // fetch.
    if (nextRecord != recordNumber_) {
      Fetch(nextRecord);
      return;
    }
  }
}

void CityRecordTask::Restart() {
  if (fetch_) fetch_->Restart();
  fetch_.reset();
  SetStarted();
}
