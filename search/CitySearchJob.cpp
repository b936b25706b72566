/*
 * Turns one place key into route points with names, position and postcode. Without zipPoints it
 * reads the place's record, names the areas through areaWalk_ and areaJob_, and merges the
 * postcodes of the part table or part keys into one text. With zipPoints a ZipPointsTask first
 * collects points, and the area steps run once for each of them. Step goes straight on to the next
 * state when a stage ends, while current_ is filled and then passed to results_.
 */
#include "search/CitySearchJob.h"

#include <algorithm>
#include <cstring>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "routing/DestinationRecord.h"
#include "search/CityRecord.h"

namespace {
// A position with a zero coordinate counts as missing: the rectangle's centre stands in.
MapPoint PositionOf(std::int32_t x, std::int32_t y, const IntRect& rect) {
  // One zero is enough: x = 500, y = 0 gives the centre. The sums below are 64-bit because two
  // large 32-bit coordinates could overflow.
  if (x != 0 && y != 0) return MapPoint(x, y);
  const auto cx = static_cast<std::int32_t>((std::int64_t{rect.left} + rect.right) / 2);
  const auto cy = static_cast<std::int32_t>((std::int64_t{rect.top} + rect.bottom) / 2);
  return MapPoint(cx, cy);
}

void AddNames(const NameList& list, const char* main, std::vector<std::string>& out) {
  // main must be the pointer the list itself returned, as Next goes on from its address; null adds
  // nothing.
  for (const char* n = main != nullptr ? list.Next(main) : nullptr; n != nullptr; n = list.Next(n)) out.emplace_back(n);
}
}  // namespace

CitySearchJob::~CitySearchJob() {
  for (RoutePoint* point : results_) delete point;
  for (RoutePoint* point : zipPointList_) delete point;
}

RoutePoint* CitySearchJob::NewPoint(std::int16_t countryCode) {
  auto* point = new RoutePoint;
  point->slot = fileIndex_;
  point->countryCode = countryCode;
  // The low half of the key is the record number and the high half the part: 0x00020005 gives 5
  // and 2.
  point->cityClusterId = static_cast<std::int16_t>(key_ & 0xFFFF);
  point->cityAdminNumber = static_cast<std::int16_t>(key_ >> 16);
  return point;
}

void CitySearchJob::Start(DestinationRecord& destination, std::uint32_t key, std::uint16_t resolvedNumber,
                          const char* zip, bool zipPoints, int fileIndex, std::uint8_t countryCode,
                          MapDataServer* server) {
  NavJob::Start(server);
  key_ = key;
  resolvedNumber_ = resolvedNumber;
  fileIndex_ = fileIndex;
  countryCode_ = countryCode;
  std::snprintf(wantedZip_, sizeof wantedZip_, "%s", zip != nullptr ? zip : "");
  std::memset(mergedZip_, 0, sizeof mergedZip_);
  firstZip_ = true;
  names_.clear();
  partKeys_.clear();
  hasPartKeys_ = false;
  heldRecord_ = -1;
  zipPoints_ = false;
  pointIndex_ = 0;
  for (RoutePoint* point : zipPointList_) delete point;
  zipPointList_.clear();
  // NewPoint reads key_ and fileIndex_, so both must be set by now.
  current_.reset(NewPoint(destination.countryCode));

  const MapFilesInfo* files = GetMapFiles();
  const MapFileEntry* file =
      files != nullptr && files->IsUsable() ? files->GetEntries().GetAt(static_cast<std::uint32_t>(fileIndex)) : nullptr;
  countryEntry_ = file != nullptr && file->IsOpen() && file->GetCountryTable() != nullptr
                      ? MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), countryCode)
                      : nullptr;
  if (countryEntry_ == nullptr) {
    SetDone();
    return;
  }
  if (zipPoints) {
    destination.GetPoiTypeRanges().Add(PoiTypeRange::Of(kPostcodePoiType, kPostcodePoiType));
    if (tasks_ == nullptr) {
      SetDone();
      return;
    }
    zipTask_ = std::make_unique<ZipPointsTask>(*tasks_);
    // The task fills zipPointList_, but the points belong to this job, which deletes them in the
    // next Start or in the destructor.
    zipTask_->Start(wantedZip_, key, fileIndex, countryEntry_, server, &zipPointList_);
    SetStep2();
    return;
  }
  fetch_ = std::make_unique<RecordFetchJob>();
  fetch_->Start(key & 0xFFFF, static_cast<std::uint32_t>(fileIndex), countryEntry_, server);
}

void CitySearchJob::TakeZipPoint() {
  const RoutePoint* point = zipPointList_[pointIndex_];
  zipPoints_ = true;
  current_->SetZip(point->GetZip());
  current_->latitude = point->latitude;
  current_->longitude = point->longitude;
  areaJob_ = std::make_unique<CityRecordTask>();
  areaJob_->Start(resolvedNumber_, static_cast<std::uint32_t>(fileIndex_), countryEntry_, GetBoundServer());
  // Both jobs are started here, but areaJob_ gets its first Step after areaWalk_ is done.
  areaWalk_.Start(key_, fileIndex_, countryEntry_, GetBoundServer());
  SetStep3();
}

void CitySearchJob::Step() {
  if (IsStarted()) {
    if (fetch_ == nullptr) {
      SetDone();
      return;
    }
    fetch_->Step();
    if (!fetch_->IsDone()) return;
    ReadPlace();
    if (IsDone()) return;
  }
  if (IsStep2()) {
    zipTask_->Step();
    if (!zipTask_->IsDone()) return;
    // For later points the task is already done, and Step comes here again just to take the next
    // one. No points at all ends the job without a result.
    if (pointIndex_ >= zipPointList_.size()) {
      SetDone();
      return;
    }
    TakeZipPoint();
  }
  if (IsStep3()) {
    areaWalk_.Step();
    if (!areaWalk_.IsDone()) return;
    if (areaWalk_.GetUpperName() != nullptr) {
      if (areaWalk_.GetLowerName() != nullptr) current_->SetAltCityName(areaWalk_.GetLowerName());
      current_->SetMapCityText(areaWalk_.GetUpperName());
    }
    SetStep4();
  }
  if (IsStep4()) {
    if (areaJob_ != nullptr) {
      areaJob_->Step();
      if (!areaJob_->IsDone()) return;
      if (areaJob_->GetTopAreaName() != nullptr) current_->SetOrder1Area(areaJob_->GetTopAreaName());
      if (areaJob_->GetSecondAreaName() != nullptr) current_->SetAreaText2(areaJob_->GetSecondAreaName());
      // This must come before SetCity: a city name read from a record of part keys moves to the
      // map city text, if that is empty, before the main name from areaJob_ replaces it.
      if (*current_->GetCity() != 0 && *current_->GetMapCityText() == 0) current_->SetMapCityText(current_->GetCity());
      if (areaJob_->GetMainName() != nullptr) current_->SetCity(areaJob_->GetMainName());
      names_.insert(names_.end(), areaJob_->GetOtherNames().begin(), areaJob_->GetOtherNames().end());
    }
    names_.insert(names_.end(), areaWalk_.GetOtherNames().begin(), areaWalk_.GetOtherNames().end());
    // Without zipPoints the point goes to results_ before its postcode is known; Finish then
    // writes the merged text to the last result.
    results_.push_back(current_.release());
    if (zipPoints_) {
      if (++pointIndex_ < zipPointList_.size()) {
        current_.reset(NewPoint(results_.front()->countryCode));
        SetStep2();
      } else {
        SetDone();
      }
      return;
    }
    if (hasPartKeys_) {
      NextPartKey();
    } else {
      // The postcodes of the whole part table of the record in hand.
      zipFirst_ = 0;
      // The count comes from areaJob_ while the table is the one in fetch_; an index past that
      // table gives an invalid entry, which is skipped.
      zipEnd_ = areaJob_ != nullptr ? areaJob_->GetCount() : 0;
      heldRecord_ = static_cast<int>(key_ & 0xFFFF);
      MergePostcodes();
      Finish();
    }
  }
  while (IsStep7()) {
    fetch_->Step();
    if (!fetch_->IsDone()) return;
    if (fetch_->GetRecord() == nullptr) {
      // A part key whose record is missing is dropped.
      heldRecord_ = -1;
      // The -1 matches no record number, so the next key is fetched even if it names the same
      // record.
      partKeys_.pop_back();
      NextPartKey();
      continue;
    }
    MergePostcodes();
    partKeys_.pop_back();
    NextPartKey();
  }
}

void CitySearchJob::ReadPlace() {
  const CityRecord record(fetch_->GetRecord(), fetch_->GetRecordSize());
  if (fetch_->GetRecord() == nullptr || !record.IsValid()) {
    SetDone();
    return;
  }
  std::int32_t startRecord = resolvedNumber_;
  MapPoint position;
  if (record.ReadFlags().partKeys) {
    hasPartKeys_ = true;
    const std::uint32_t n = record.GetPartCount();
    bool oneRecord = true;
    for (std::uint32_t i = 0; i < n; ++i) {
      partKeys_.push_back(record.GetPartKey(i));
      if ((partKeys_[i] & 0xFFFF) != (partKeys_[0] & 0xFFFF)) oneRecord = false;
    }
    // The order goes by the part index in the high half first, then by record number.
    std::sort(partKeys_.begin(), partKeys_.end());
    for (std::uint32_t k : partKeys_) current_->sguIds.Add(k);
    position = PositionOf(record.GetX(), record.GetY(), record.GetRect());
    const NameList names = record.GetNameList();
    const char* main = names.First();
    current_->SetCity(main != nullptr ? main : "");
    AddNames(names, main, names_);
    // Keys that are all in record 5 give start record 5; keys in records 5 and 7 give -1, and then
    // no areaJob_ is made and the record's own name stays the city.
    startRecord = oneRecord && n > 0 ? static_cast<std::int32_t>(partKeys_[0] & 0xFFFF) : -1;
  } else {
    const CityPartEntry part = record.GetPartEntry(key_ >> 16);
    position = PositionOf(part.GetX(), part.GetY(), part.GetRect());
  }
  GeoCoord coord;
  coord.SetFromMapPoint(position);
  current_->latitude = coord.latitude;
  current_->longitude = coord.longitude;
  areaJob_.reset();
  if (startRecord >= 0) {
    areaJob_ = std::make_unique<CityRecordTask>();
    areaJob_->Start(static_cast<std::uint32_t>(startRecord), static_cast<std::uint32_t>(fileIndex_), countryEntry_,
                    GetBoundServer());
  }
  areaWalk_.Start(key_, fileIndex_, countryEntry_, GetBoundServer());
  SetStep3();
}

void CitySearchJob::NextPartKey() {
  while (!partKeys_.empty()) {
    // Keys are taken from the back. 0x00030005 asks for entry 3 of record 5, and if the next key
    // is in record 5 too, it uses the record in hand without a new fetch.
    const std::uint32_t last = partKeys_.back();
    zipFirst_ = last >> 16;
    zipEnd_ = zipFirst_ + 1;
    if (static_cast<int>(last & 0xFFFF) == heldRecord_) {
      MergePostcodes();
      partKeys_.pop_back();
      continue;
    }
    heldRecord_ = static_cast<int>(last & 0xFFFF);
    fetch_->Restart();
    fetch_->Start(last & 0xFFFF, static_cast<std::uint32_t>(fileIndex_), countryEntry_, GetBoundServer());
    SetStep7();
    return;
  }
  Finish();
}

void CitySearchJob::MergePostcodes() {
  const CityRecord record(fetch_->GetRecord(), fetch_->GetRecordSize());
  const PartTable table(record, fetch_->GetTrailing(), fetch_->GetTrailingSize());
  for (std::uint32_t i = zipFirst_; i < zipEnd_; ++i) {
    char text[PartTableEntry::kPostcodeCapacity] = {};
    if (!table.GetEntry(i).GetPostcode(text) || text[0] == 0) continue;
    // An exact match replaces what has been merged so far and skips the rest of this range.
    if (std::strcmp(text, wantedZip_) == 0) {
      std::snprintf(mergedZip_, sizeof mergedZip_, "%s", text);
      firstZip_ = false;
      return;
    }
    if (firstZip_) {
      std::snprintf(mergedZip_, sizeof mergedZip_, "%s", text);
      firstZip_ = false;
    }
    // Positions where the postcodes differ become "x"; the merged text keeps its length.
    for (std::size_t j = 0; j < sizeof mergedZip_ - 1 && mergedZip_[j] != 0 && text[j] != 0; ++j) {
      // 12345 and 12377 merge to 123xx; a further 1299 makes that 12xxx.
      if (text[j] != mergedZip_[j]) mergedZip_[j] = 'x';
    }
  }
}

void CitySearchJob::Finish() {
  // If firstZip_ is still set, no postcode was found and the point's own is left alone.
  if (!firstZip_ && !results_.empty()) results_.back()->SetZip(mergedZip_);
  SetDone();
}

void CitySearchJob::Restart() {
  if (zipTask_ != nullptr) zipTask_->Restart();
  areaWalk_.Restart();
  if (fetch_ != nullptr) fetch_->Restart();
  if (areaJob_ != nullptr) areaJob_->Restart();
  SetStarted();
}

// The caller now owns the points; results_ is left empty, so the destructor won't delete them.
std::vector<RoutePoint*> CitySearchJob::TakeResults() {
  std::vector<RoutePoint*> out;
  out.swap(results_);
  return out;
}
