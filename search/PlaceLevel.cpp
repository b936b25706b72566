/*
 * Turns a page of matches into destination records by way of asynchronous reads. BuildItems starts
 * two reads for each match; RunOwnSteps steps them, starts a second pair for records made of part
 * keys, and hands the finished items to BuildRecords of the derived level. The remaining functions
 * are helpers for that level: they supply a base record, a position and a merged postcode.
 */
#include "search/PlaceLevel.h"

#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/NameCodec.h"
#include "search/CityRecord.h"
#include "search/NameIndex.h"

PlaceLevel::~PlaceLevel() = default;

std::string PlaceLevel::MergePostcodes(const std::vector<std::string>& postcodes) {
  if (postcodes.empty()) return {};
  std::string merged = postcodes.front();
  std::size_t common = merged.size();
  // The common length can only shrink: 17033, 17034 and 18001 bring it from 5 to 4 and then to 1,
  // giving 1xxxx. A shorter postcode limits it to its own length.
  for (const std::string& p : postcodes) {
    std::size_t i = 0;
    while (i < common && i < p.size() && p[i] == merged[i]) ++i;
    common = i;
  }
  for (std::size_t i = common; i < merged.size(); ++i) merged[i] = 'x';
  return merged;
}

std::string PlaceLevel::TitleCased(const char* name) { return TitleCasedName(name); }

// The pointers lead into the caller's vector and hold as long as that is not changed; BuildItems
// copies each match it uses.
std::vector<const SearchMatch*> PlaceLevel::PageSource(const std::vector<SearchMatch>& matches) {
  std::vector<const SearchMatch*> all;
  for (const SearchMatch& m : matches) all.push_back(&m);
  return all;
}

void PlaceLevel::BuildItems(const std::vector<SearchMatch>& matches, DestinationList* out, int first, int count) {
  items_.clear();
  out_ = out;
  const std::vector<const SearchMatch*> all = PageSource(matches);
  const int n = PageSize(static_cast<int>(all.size()), first, count);
  for (int i = first; i < first + n; ++i) {
    auto item = std::make_unique<PlaceItemReads>();
    item->match = *all[static_cast<std::size_t>(i)];
    const LeafEntry& e = item->match.hit.entry;
    item->record = e.single ? e.cityRecord : e.value;
    item->fetch.Start(item->record, item->match.fileIndex, item->match.countryRecord, GetServer());
    item->names.Start(item->record, item->match.fileIndex, item->match.countryRecord, GetServer());
    items_.push_back(std::move(item));
  }
  if (items_.empty() || out_ == nullptr) return;
  SetStep4();
}

void PlaceLevel::RunOwnSteps() {
  bool done = true;
  for (auto& item : items_) {
    for (NavJob* job : {static_cast<NavJob*>(&item->fetch), static_cast<NavJob*>(&item->names),
                        static_cast<NavJob*>(&item->keyedFetch), static_cast<NavJob*>(&item->keyedNames)}) {
      // The keyed jobs stay idle until state 4 starts them, so they must not count as unfinished.
      // A waiting job does not keep the others from being stepped.
      if (job->IsIdle() || job->IsDone()) continue;
      job->Step();
      done = done && job->IsDone();
    }
  }
  if (!done) return;
  if (IsStep4()) {
    // A record of part keys: the first place its keys name is read too.
    for (auto& item : items_) {
      const CityRecord record(item->fetch.GetRecord(), item->fetch.GetRecordSize());
      if (item->fetch.GetRecord() == nullptr || !record.IsValid() || !record.ReadFlags().partKeys ||
          record.GetPartCount() == 0) {
        continue;
      }
      item->keys = true;
      // The low 16 bits of a part key are the record number to read.
      item->keyedRecord = record.GetPartKey(0) & 0xFFFF;
      item->keyedFetch.Start(item->keyedRecord, item->match.fileIndex, item->match.countryRecord, GetServer());
      item->keyedNames.Start(item->keyedRecord, item->match.fileIndex, item->match.countryRecord, GetServer());
    }
    // State 5 follows even if no item has keys; the next call then finds nothing left to wait for
    // and builds the records.
    SetStep5();
    return;
  }
  BuildRecords(items_, *out_);
  items_.clear();
  FinishOperation();
}

// The caller owns the returned record. Without a context record for the country it keeps its
// default values. The fields below are set after the copy, which would overwrite them.
DestinationRecord* PlaceLevel::NewRecord(const SearchMatch& match) const {
  auto* record = new DestinationRecord;
  for (int i = 0; i < GetContext().GetCount(); ++i) {
    if (GetContext().GetAt(i)->countryCode == match.countryCode) {
      *record = *GetContext().GetAt(i);
      break;
    }
  }
  record->countryCode = match.countryCode;
  record->slot = match.fileIndex;
  record->geocodeType = 0;
  return record;
}

void PlaceLevel::SetPosition(DestinationRecord& r, std::int32_t x, std::int32_t y) {
  GeoCoord coord;
  coord.SetFromMapPoint(MapPoint(x, y));
  r.latitude = coord.latitude;
  r.longitude = coord.longitude;
}

void PlaceLevel::SetPartPosition(DestinationRecord& r, const CityRecord& record, std::uint32_t part) {
  const CityPartEntry entry = record.GetPartEntry(part);
  if (!entry.IsValid()) return;
  // A 0 in either coordinate counts as no point. An invalid entry leaves the record's position as
  // it was.
  if (entry.GetX() != 0 && entry.GetY() != 0) {
    SetPosition(r, entry.GetX(), entry.GetY());
    return;
  }
  const IntRect rect = entry.GetRect();
  // The sum is taken in 64 bits: edges 2000000000 and 2000000100 would overflow 32 bits, yet their
  // centre 2000000050 fits.
  SetPosition(r, static_cast<std::int32_t>((static_cast<std::int64_t>(rect.left) + rect.right) / 2),
              static_cast<std::int32_t>((static_cast<std::int64_t>(rect.top) + rect.bottom) / 2));
}
