/*
 * Climbs from a place part through its parent references and gathers the names on the way. Step
 * climbs as far as the records at hand allow and returns while fetch_ is still reading the next
 * one. Names are copied into strings, so they do not depend on a record that a later fetch
 * replaces.
 */
#include "search/CityAreaWalkTask.h"

#include "search/CityRecord.h"

void CityAreaWalkTask::Start(std::uint32_t key, int fileIndex, const std::uint8_t* countryEntry, MapDataServer* server) {
  NavJob::Start(server);
  upper_.reset();
  lower_.reset();
  others_.clear();
  key_ = key;
  fileIndex_ = fileIndex;
  countryEntry_ = countryEntry;
  climbs_ = 0;
  held_ = static_cast<std::uint16_t>(key & 0xFFFF);
  fetch_.Start(held_, static_cast<std::uint32_t>(fileIndex), countryEntry, server);
}

void CityAreaWalkTask::Step() {
  if (!IsStarted()) return;
  fetch_.Step();
  while (fetch_.IsDone()) {
    const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
    if (fetch_.GetRecord() == nullptr || !record.IsValid() || record.ReadFlags().partKeys ||
        ++climbs_ > kMaxClimb) {
      break;
    }
    const CityPartEntry part = record.GetPartEntry(key_ >> 16);
    if (!part.IsValid() || part.GetKind() == 2) break;
    // The names shift down with each climb: areas A, B and C, met in that order, end with upper_ C
    // and lower_ B.
    if (upper_ != nullptr) lower_ = std::move(upper_);
    const NameList names = part.GetNameList();
    const char* main = names.First();
    upper_ = std::make_unique<std::string>(main != nullptr ? main : "");
    for (const char* other = main != nullptr ? names.Next(main) : nullptr; other != nullptr; other = names.Next(other)) {
      others_.emplace_back(other);
    }
    key_ = std::uint32_t{part.GetParentRecord()} | (std::uint32_t{part.GetParentPart()} << 16);
    // A parent in the same record needs no new read: fetch_ stays done and the loop climbs on
    // within this step.
    if (part.GetParentRecord() != held_) {
      held_ = part.GetParentRecord();
      fetch_.Restart();
      fetch_.Start(held_, static_cast<std::uint32_t>(fileIndex_), countryEntry_, GetBoundServer());
    }
    fetch_.Step();
  }
  if (fetch_.IsDone()) SetDone();
}

void CityAreaWalkTask::Restart() {
  fetch_.Restart();
  SetStarted();
}
