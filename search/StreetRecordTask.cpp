/*
 * Runs three jobs side by side for one street (its name, its geometry and the walk over its areas)
 * and merges what they found into one route point when the last has ended. Start launches them and
 * takes the first step itself, so the task may already be done when Start returns; otherwise
 * further calls of Step carry it on.
 */
#include "search/StreetRecordTask.h"

#include "engine/GeoCoord.h"
#include "engine/map/MapCountryTable.h"

void StreetRecordTask::SetListener(NavJobCallback* listener, std::uintptr_t value) {
  name_.SetListener(listener, value);
  detail_.SetListener(listener, value);
}

void StreetRecordTask::Start(std::uint32_t streetCode, const PartTableEntry& streetEntry, int fileIndex,
                             const std::uint8_t* countryEntry, MapDataServer* server) {
  Restart();
  NavJob::Start(server);
  entry_ = streetEntry;
  code_ = streetCode;
  countryCode_ = countryEntry != nullptr ? countryEntry[MapCountryTable::kRecordCodeAt] : 0;
  name_.Start(streetCode, streetEntry, server);
  // A name job that ends at once with nothing ends the whole task: started_ stays false and the
  // other jobs are not begun.
  if (name_.IsDone() && name_.IsEmpty()) {
    SetDone();  // the reference holds no street
    return;
  }
  started_ = true;
  detail_.Start(streetCode, streetEntry, server);
  references_.Collect(streetCode, streetEntry);
  // Record number in the low half, part number in the high half: record 0x12 with part 3 gives
  // 0x00030012.
  const std::uint32_t key = streetEntry.GetCityRecord() | (std::uint32_t{streetEntry.GetPartNumber()} << 16);
  walk_.Start(key, fileIndex, countryEntry, server);
  Step();
}

void StreetRecordTask::Step() {
  if (IsDone() || !started_) return;
  if (!name_.IsDone()) name_.Step();
  if (!detail_.IsDone()) detail_.Step();
  if (!walk_.IsDone()) walk_.Step();
  if (!name_.IsDone() || !detail_.IsDone() || !walk_.IsDone()) {
    SetWaiting();
    return;
  }
  Finish();
}

void StreetRecordTask::Finish() {
  SetDone();
  if (name_.IsEmpty()) return;
  point_ = std::make_unique<RoutePoint>();
  point_->SetStreet(name_.GetName().CStr());
  GeoCoord middle;
  if (detail_.GetMidpoint(middle)) {
    point_->latitude = middle.latitude;
    point_->longitude = middle.longitude;
  }
  // The lower name counts only beside an upper one; alone it is dropped.
  if (walk_.GetUpperName() != nullptr) {
    if (walk_.GetLowerName() != nullptr) point_->SetAltCityName(walk_.GetLowerName());
    point_->SetMapCityText(walk_.GetUpperName());
  }
  char zip[PartTableEntry::kPostcodeCapacity] = {};
  if (entry_.GetPostcode(zip)) point_->SetZip(zip);
  point_->countryCode = countryCode_;
  for (const MapReference& r : references_.GetReferences()) point_->AddMapReference(r.a, r.b, r.c);
}

void StreetRecordTask::Restart() {
  name_.Restart();
  detail_.Restart();
  walk_.Restart();
  references_.Restart();
  point_.reset();
  started_ = false;
  SetStarted();
}
